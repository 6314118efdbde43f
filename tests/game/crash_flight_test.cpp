// The thrown wreck through the real physics: each kind of crash met for real (a traffic car
// ahead or beside, a road block, either rail), how high and how far the throw carries the
// car, that no contact ever gives the wreck energy after the throw, and that the wreck's
// centre stays in the picture of every framing, portrait and landscape, for the whole
// crash; and where the put-back car first shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/art/road_event_art.h"
#include "game/camera/camera_mode.h"
#include "game/scenes/pickup_data.h"
#include "game/scenes/race_rig.h"
#include "game/scenes/road_data.h"
#include "support/traffic_fixture.h"

using engine::Vec3;
using S = GameState::State;

namespace {

enum class Hit { TrafficAhead, TrafficLeft, TrafficRight, RoadBlock, RailLeft, RailRight };

// Where the throw may carry the wreck along the road and across it.
enum class Travel {
  Forward,      // thrown on along the road, never back behind where it crashed
  HeldByBlock,  // thrown at a solid block: it may fall back off it, never through it
  OffTheRail,   // pushed off the rail into the road, stopped before the other rail
};

struct FlightCase {
  const char* name;
  Hit hit;
  float speed;  // carSpeed when the contact comes; the top speed T is 60
  Travel travel;
};

void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.name; }

// One frame of the wreck after the throw.
struct Sample {
  Vec3 position;  // the car object's
  Vec3 centre;    // its centre of mass
  float energy;   // kinetic (moving and turning) plus height
};

constexpr int kCrashFrames = 150;   // the 2.5 s crash timer at 60 frames a second
constexpr int kHalfSecond = 30;
constexpr float kRail = 11.6f;      // |x| of the rails' inner faces
constexpr float kHalfCarWidth = 1.0f;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kBlockZ = 16.0f;    // where a traffic car or the road block waits ahead

class CrashFlight : public traffictest::TrafficFixture {
 protected:
  engine::Camera* camera = nullptr;
  float blockAt = 0.0f;  // the road block's depth when the car met it

  void startRace(int framing) {
    GameDate::EquippedCar = 0;
    GameDate::CameraMode = framing;
    camera = buildRaceRig(world(), false).camera->getComponent<engine::Camera>();
    scenes::buildRoadSides(world(), nullptr);
    buildFullRace();
    framesUntil(S::Play, 600);
    ASSERT_EQ(GameState::state, S::Play);
  }
  engine::Rigidbody* body() { return car()->gameObject().getComponent<engine::Rigidbody>(); }

  Sample sample() {
    engine::Rigidbody* b = body();
    const Vec3 v = b->velocity();
    const Vec3 w = glm::inverse(car()->transform().rotation()) * b->angularVelocity();
    const Vec3 inertia = b->inertiaTensor();
    const Vec3 centre = b->worldCenterOfMass();
    const float m = b->mass();
    const float energy = 0.5f * m * glm::dot(v, v) + 0.5f * glm::dot(inertia * w, w) - m * engine::Physics::gravity().y * centre.y;
    return {car()->transform().position(), centre, energy};
  }

  // Drives at the case's speed into what the case puts there, until the car is wrecked.
  // Returns false when no contact came.
  bool driveIntoIt(const FlightCase& k) {
    const float laneX = k.hit == Hit::RailLeft ? -7.8f : k.hit == Hit::RailRight ? 7.8f : 0.0f;
    car()->transform().setPosition(Vec3(laneX, 0.2f, 6.0f));
    engine::GameObject* block = nullptr;
    switch (k.hit) {
      case Hit::TrafficAhead: place(0, 2, kBlockZ, 1.0f); break;
      case Hit::TrafficLeft: place(0, 1, 6.0f, k.speed); break;
      case Hit::TrafficRight: place(0, 3, 6.0f, k.speed); break;
      case Hit::RoadBlock: {
        namespace ra = art::road_events;
        block = world().create("RoadBlock");
        block->tag = "Rock";
        block->layer = scenes::kRoadBlockLayer;
        block->transform().setPosition(Vec3(0.0f, 0.0f, kBlockZ));
        auto* box = block->addComponent<engine::BoxCollider>();
        box->setCenter(Vec3(0.0f, ra::kBlockHeight * 0.5f, 0.0f));
        box->setSize(Vec3(ra::kBlockWidth, ra::kBlockHeight, ra::kBlockDepth));
        break;
      }
      default: break;
    }
    // Sideways hits come from steering across: the car moves as its steering would move it.
    const float sideways = k.hit == Hit::TrafficLeft || k.hit == Hit::RailLeft ? -1.0f
                           : k.hit == Hit::TrafficRight || k.hit == Hit::RailRight ? 1.0f
                                                                                    : 0.0f;
    for (int n = 0; n < 600 && car()->isAlive; ++n) {
      CarController::carSpeed = k.speed;
      if (sideways != 0.0f) car()->transform().setPosition(car()->transform().position() + Vec3(sideways * 8.0f * kDt, 0, 0));
      if (block) block->transform().setPosition(block->transform().position() - Vec3(0, 0, k.speed * kDt));
      eng->frame();
    }
    if (block) blockAt = block->transform().position().z;
    return !car()->isAlive;
  }

  bool inView(const Vec3& p, int w, int h) {
    camera->setPixelSize(w, h);
    const Vec3 s = camera->worldToScreenPoint(p);
    return s.z > camera->nearClipPlane && s.x >= 0.0f && s.x <= static_cast<float>(w) && s.y >= 0.0f &&
           s.y <= static_cast<float>(h);
  }
};

class CrashFlightKinds : public CrashFlight, public ::testing::WithParamInterface<FlightCase> {};

}  // namespace

TEST_P(CrashFlightKinds, TheThrowRisesLandsGainsNoEnergyAndStaysInEveryFraming) {
  const FlightCase& k = GetParam();
  for (int framing = 0; framing < CameraMode::kModeCount; ++framing) {
    SCOPED_TRACE("framing " + std::to_string(framing));
    TearDown();
    SetUp();
    startRace(framing);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(driveIntoIt(k));
    ASSERT_EQ(GameState::state, S::Crash);
    const float r = car()->crashPreSpeed / 60.0f;

    std::vector<Sample> flight{sample()};
    for (int f = 1; f <= kCrashFrames && GameState::state == S::Crash; ++f) {
      eng->frame();
      if (GameState::state != S::Crash) break;
      flight.push_back(sample());
      if (getenv("DBG") && framing == 2 && (f < 20 || f % 10 == 0)) {
        auto v = body()->velocity(); auto w = body()->angularVelocity(); auto p = flight.back().centre;
        printf("%3d c=(%6.2f %6.2f %6.2f) v=(%6.2f %6.2f %6.2f) w=(%6.2f %6.2f %6.2f) E=%.2f\n", f, p.x, p.y, p.z, v.x, v.y, v.z, w.x, w.y, w.z, flight.back().energy);
      }
      const Vec3& c = flight.back().centre;
      for (auto [w, h] : {std::pair{720, 1280}, std::pair{960, 540}})
        EXPECT_TRUE(inView(c, w, h)) << "frame " << f << " at " << w << "x" << h << ": centre (" << c.x << ", " << c.y << ", "
                                     << c.z << ")";
    }
    ASSERT_GE(flight.size(), static_cast<size_t>(kCrashFrames)) << "the crash ended early";
    EXPECT_EQ(framesUntil(S::Over, 10), 0) << "one life: the run ends when the 2.5 s are over";

    // A box that lands sinks into the road for a step (up to 8 x 0.02) before it is put
    // back out, which raises it without slowing it: that much rise is allowed for.
    const float recovery = body()->mass() * 9.81f * 0.2f;
    float least = flight.front().energy;
    for (size_t f = 1; f < flight.size(); ++f) {
      EXPECT_LE(flight[f].energy, least + recovery) << "frame " << f;
      least = std::min(least, flight[f].energy);
    }

    const Sample& start = flight.front();
    const Sample& half = flight[kHalfSecond];
    const Sample& end = flight.back();
    for (const Sample& s : flight) {
      EXPECT_GE(s.position.y, -0.3f) << "through the road";
      EXPECT_LT(std::abs(s.centre.x), kRail) << "through a rail";
    }
    // It rises, and half a second later it is no higher than the throw itself carries it
    // at top speed (0.7 + 10 x 0.5 - 9.81 x 0.5^2 / 2, about 4.5): no launch.
    if (k.hit != Hit::RailRight) {  // that push points down
      EXPECT_GT(half.centre.y, start.centre.y);
    }
    EXPECT_LE(half.centre.y, 5.5f);
    EXPECT_LT(end.centre.y, 2.2f) << "it has landed";
    switch (k.travel) {
      case Travel::Forward: {
        EXPECT_GE(half.centre.z, start.centre.z - 0.1f) << "thrown backwards";
        EXPECT_GE(end.centre.z, start.centre.z - 0.1f) << "thrown backwards";
        const float forward = 5.0f * r + 2.0f;  // the throw's forward speed
        EXPECT_LE(end.centre.z - start.centre.z, forward * 2.5f) << "further than the throw carries it";
        break;
      }
      case Travel::HeldByBlock:
        for (const Sample& s : flight) EXPECT_LT(s.centre.z, blockAt) << "through the block";
        break;
      case Travel::OffTheRail:
        EXPECT_LT(std::abs(end.position.x), kRail - kHalfCarWidth + 0.3f);
        // Pushed down onto the road as well, the right-hand wreck slides and stops on its side.
        if (k.hit == Hit::RailRight) {
          EXPECT_GT(end.position.x, 0.0f);
        }
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, CrashFlightKinds,
    ::testing::Values(FlightCase{"HeadOnSlow", Hit::TrafficAhead, 12.0f, Travel::Forward},
                      FlightCase{"HeadOnAtTopSpeed", Hit::TrafficAhead, 60.0f, Travel::Forward},
                      FlightCase{"TrafficOnTheLeft", Hit::TrafficLeft, 40.0f, Travel::Forward},
                      FlightCase{"TrafficOnTheRight", Hit::TrafficRight, 40.0f, Travel::Forward},
                      FlightCase{"RoadBlock", Hit::RoadBlock, 40.0f, Travel::HeldByBlock},
                      FlightCase{"LeftRailSlow", Hit::RailLeft, 20.0f, Travel::OffTheRail},
                      FlightCase{"RightRailSlow", Hit::RailRight, 20.0f, Travel::OffTheRail},
                      FlightCase{"LeftRailAtTopSpeed", Hit::RailLeft, 60.0f, Travel::OffTheRail},
                      FlightCase{"RightRailAtTopSpeed", Hit::RailRight, 60.0f, Travel::OffTheRail}),
    [](const ::testing::TestParamInfo<FlightCase>& i) { return std::string(i.param.name); });

TEST_F(CrashFlight, ThePutBackCarShowsAtItsRestingPlaceNotUnderTheCamera) {
  GameDate::EquippedCar = 6;  // three lives
  GameDate::CameraMode = CameraMode::kDefaultMode;
  camera = buildRaceRig(world(), false).camera->getComponent<engine::Camera>();
  buildFullRace();
  framesUntil(S::Play, 600);
  engine::Collision c;
  c.gameObject = world().create("Thing");
  c.gameObject->tag = "AI";
  car()->onCollisionEnter(c);
  framesUntil(S::Recover, 200);
  ASSERT_EQ(GameState::state, S::Recover);
  const float cameraZ = camera->transform().position().z;
  int shown = 0;
  for (int f = 0; f < 90 && GameState::state != S::Play; ++f) {
    const float z = car()->transform().position().z;
    // Out of view behind or below the camera, or already near its resting depth of 6.
    EXPECT_TRUE(z < cameraZ - 1.0f || z > 4.0f) << "frame " << f << " z " << z;
    if (z > 4.0f) ++shown;
    eng->frame();
  }
  EXPECT_GT(shown, 50);
  EXPECT_NEAR(car()->transform().position().z, 6.0f, 0.05f);
}
