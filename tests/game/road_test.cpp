// The recycled road pieces: placement, recycling, leaving, the tunnel's entrance and exit,
// and how the after-frame step reacts to the race state.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/road_meshes.h"
#include "game/car/car_controller.h"
#include "game/road/road.h"
#include "game/shared/game_state.h"
#include "support/engine_fixture.h"
#include "support/race_fixture.h"
#include "support/road_statics.h"

using S = GameState::State;
using engine::GameObject;
using engine::Vec3;

namespace {

class RoadPieces : public ::testing::Test {
 protected:
  std::unique_ptr<engine::Engine> eng;

  void SetUp() override {
    racetest::resetRaceStatics();
    eng = testsupport::makeEngine();
    GameState::state = S::Play;
  }
  void TearDown() override {
    eng.reset();
    racetest::resetRaceStatics();
    engine::Time::resetAll();
  }

  template <class T>
  T* makePiece(const char* name, const char* const (&parts)[4], bool withModels) {
    GameObject* o = eng->world().create(name);
    for (const char* p : parts) eng->world().create(p, o);
    if (withModels) {
      eng->world().create("RuKou", o)->setActive(false);
      eng->world().create("ChuKou", o)->setActive(false);
    }
    T* piece = o->addComponent<T>();
    CarController::carSpeed = 0.0f;
    eng->frame();
    return piece;
  }
  Road* makeRoad() {
    static const char* const parts[4] = {"SeaRoadPart_01", "SeaRoadPart_02", "SeaRoadPart_03", "SeaRoadPart_04"};
    return makePiece<Road>("Road", parts, false);
  }
  Tunnel* makeTunnel() {
    static const char* const parts[4] = {"Tunnel_01", "Tunnel_02", "Tunnel_03", "Tunnel_04"};
    return makePiece<Tunnel>("Tunnel", parts, true);
  }

  // Drives `units` at one unit per frame (speed 60 at 60 frames per second).
  void drive(float units, float perFrame = 1.0f) {
    CarController::carSpeed = perFrame * 60.0f;
    const int n = static_cast<int>(units / perFrame + 0.5f);
    for (int i = 0; i < n; ++i) eng->frame();
  }
  static float z(const GameObject* o) { return o->transform().position().z; }
};

}  // namespace

// ------------------------------------------------------------------ Road

TEST_F(RoadPieces, ShownAtFiftyThePartsLieEndToEndAndTheFirstRecycleComesAfterOneHundredUnits) {
  Road* road = makeRoad();
  road->show(Vec3(0, 0, 50));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(z(road->roadParts[i]), 50.0f + 100.0f * i) << i;
  EXPECT_TRUE(road->isShow);

  drive(99);
  EXPECT_EQ(road->currentPartIndex, 0);
  EXPECT_NEAR(z(road->roadParts[0]), -49.0f, 1e-3f);

  drive(2);  // 101 units: part 0 has passed and is one part beyond part 3 again
  EXPECT_EQ(road->currentPartIndex, 1);
  EXPECT_NEAR(z(road->roadParts[0]), 349.0f, 1e-3f);
  EXPECT_NEAR(z(road->roadParts[1]), 49.0f, 1e-3f);
}

TEST_F(RoadPieces, RecyclingRunsRoundTheRingForever) {
  Road* road = makeRoad();
  road->show(Vec3(0, 0, 50));
  drive(1000, 10.0f);
  // Ten parts have passed: the ring has turned two and a half times and the parts still
  // cover the 400 units ahead without gaps.
  EXPECT_EQ(road->currentPartIndex, 10 % 4);
  for (int k = 0; k < 4; ++k) {
    const int i = (road->currentPartIndex + k) % 4;
    EXPECT_NEAR(z(road->roadParts[i]), 50.0f + 100.0f * k, 1e-2f) << k;
  }
  EXPECT_NEAR(road->getLastAndNextPartPos().z, 450.0f, 1e-2f);
}

TEST_F(RoadPieces, PauseHoldsTheRoadButStillRecyclesAPassedPartAndUiFreezesEverything) {
  Road* road = makeRoad();
  road->show(Vec3(0, 0, 50));
  // One frame of 250 units leaves parts 0 and 1 behind; a frame recycles only one.
  drive(250, 250.0f);
  EXPECT_EQ(road->currentPartIndex, 1);
  const float parentZ = z(&road->gameObject());

  GameState::state = S::UI;
  drive(10, 10.0f);
  EXPECT_EQ(road->currentPartIndex, 1);
  EXPECT_FLOAT_EQ(z(&road->gameObject()), parentZ);

  GameState::state = S::Pause;
  drive(10, 10.0f);
  EXPECT_FLOAT_EQ(z(&road->gameObject()), parentZ);
  EXPECT_EQ(road->currentPartIndex, 2);  // part 1 recycled without moving
  EXPECT_NEAR(z(road->roadParts[1]), 550.0f - 250.0f, 1e-3f);
}

TEST_F(RoadPieces, TheRoadKeepsMovingInEveryOtherState) {
  for (S s : {S::Crash, S::Over, S::Recover, S::Tutorial, S::Null}) {
    Road* road = makeRoad();
    road->show(Vec3(0, 0, 50));
    GameState::state = s;
    drive(20);
    EXPECT_NEAR(z(road->roadParts[0]), 30.0f, 1e-3f) << stateName(s);
    eng->world().destroy(&road->gameObject());
  }
}

TEST_F(RoadPieces, AfterHideTheRoadStopsRecyclingAndLeavesWhenTheFixedFarthestPartHasPassed) {
  Road* road = makeRoad();
  road->show(Vec3(0, 0, 50));
  drive(150);  // part 0 recycled to 450 - 150 = 300; the farthest part is now part 0
  ASSERT_EQ(road->currentPartIndex, 1);
  road->hide();
  EXPECT_TRUE(road->isNeedHide);

  drive(349);  // part 0 at -49: parts 1..3 have passed but nothing was recycled
  EXPECT_EQ(road->currentPartIndex, 1);
  EXPECT_TRUE(road->gameObject().activeSelf());
  EXPECT_TRUE(road->isShow);
  EXPECT_NEAR(z(road->roadParts[1]), 150.0f - 499.0f, 1e-2f);

  drive(2);
  EXPECT_FALSE(road->gameObject().activeSelf());
  EXPECT_FALSE(road->isShow);
}

TEST_F(RoadPieces, ShowAgainRestartsAPieceThatIsLeavingOrGone) {
  Road* road = makeRoad();
  road->show(Vec3(0, 0, 50));
  drive(250);
  road->hide();
  drive(400);
  ASSERT_FALSE(road->gameObject().activeSelf());

  road->show(Vec3(0, 0, 1234));
  EXPECT_TRUE(road->gameObject().activeSelf());
  EXPECT_TRUE(road->isShow);
  EXPECT_FALSE(road->isNeedHide);
  EXPECT_EQ(road->currentPartIndex, 0);
  EXPECT_FLOAT_EQ(z(&road->gameObject()), 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(z(road->roadParts[i]), 1234.0f + 100.0f * i);
}

// ------------------------------------------------------------------ Tunnel

TEST_F(RoadPieces, TheTunnelModelsFollowTheirCourseFromEntranceToExit) {
  Tunnel* t = makeTunnel();
  GameObject* part0 = t->roadParts[0];

  // Shown: entrance and exit placed over parts 0 and 3, neither shown.
  t->show(Vec3(0, 0, 350));
  EXPECT_FALSE(t->rukou->activeSelf());
  EXPECT_FALSE(t->chukou->activeSelf());
  EXPECT_FLOAT_EQ(z(t->rukou), 350.0f);
  EXPECT_FLOAT_EQ(z(t->chukou), 650.0f);

  // The entrance stands in for part 0 and moves with it.
  t->showRukou();
  EXPECT_TRUE(t->rukou->activeSelf());
  EXPECT_FALSE(part0->activeSelf());
  drive(100);
  EXPECT_NEAR(z(t->rukou), 250.0f, 1e-3f);
  EXPECT_NEAR(z(t->rukou), z(part0), 1e-3f);

  // Part 0 passes: the entrance goes, part 0 comes back and is recycled.
  drive(301);
  EXPECT_FALSE(t->showRuKou);
  EXPECT_FALSE(t->rukou->activeSelf());
  EXPECT_TRUE(part0->activeSelf());
  EXPECT_EQ(t->currentPartIndex, 1);
  EXPECT_NEAR(z(part0), 349.0f, 1e-2f);

  // More recycling; then the exit stands in for the farthest part.
  drive(250);  // 651 units: parts 0..2 recycled
  ASSERT_EQ(t->currentPartIndex, 3);
  t->showChukou();
  EXPECT_EQ(t->showChuKouIndex, 2);
  GameObject* exitPart = t->roadParts[2];
  EXPECT_FALSE(exitPart->activeSelf());
  EXPECT_TRUE(t->chukou->activeSelf());
  t->hide();
  drive(10);
  EXPECT_NEAR(z(t->chukou), z(exitPart), 1e-3f);

  // The exit part passes: exit hidden, its part restored, the tunnel gone.
  const float left = z(exitPart) + 50.0f;
  drive(left + 1.0f);
  EXPECT_FALSE(t->gameObject().activeSelf());
  EXPECT_FALSE(t->isShow);
  EXPECT_FALSE(t->showChuKou);
  EXPECT_FALSE(t->chukou->activeSelf());
  EXPECT_TRUE(exitPart->activeSelf());
  EXPECT_EQ(t->currentPartIndex, 3);
}

TEST_F(RoadPieces, PartZeroPassingWithoutAnEntranceStillRecyclesNormally) {
  Tunnel* t = makeTunnel();
  t->show(Vec3(0, 0, 50));
  drive(101);
  EXPECT_EQ(t->currentPartIndex, 1);
  EXPECT_TRUE(t->roadParts[0]->activeSelf());
  EXPECT_FALSE(t->rukou->activeSelf());
}

TEST_F(RoadPieces, ThePausedTunnelLeavesItsModelsWhereTheyWere) {
  Tunnel* t = makeTunnel();
  t->show(Vec3(0, 0, 350));
  t->showRukou();
  drive(50);
  GameState::state = S::Pause;
  // A model moved by hand stays put: the models follow their parts only when the road moves.
  t->rukou->transform().setPosition(Vec3(0, 0, 1000));
  drive(10);
  EXPECT_FLOAT_EQ(z(t->rukou), 1000.0f);
  GameState::state = S::Play;
  drive(1);
  EXPECT_NEAR(z(t->rukou), z(t->roadParts[0]), 1e-3f);
}

// ------------------------------------------------------------------ the road's scene data

#include <cstdlib>
#include <filesystem>

#include "engine/core/json.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/gl_context.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/road/road_controller.h"
#include "game/road/scenery.h"
#include "game/scenes/road_data.h"
#include "support/gl_test_context.h"

namespace {

// The race scene's road and world on a headless engine, with a camera behind the car and
// the sun; drawn when a GL context can be had.
class RoadScene : public testsupport::WithGlContext<::testing::Test> {
 protected:
  std::unique_ptr<engine::Engine> eng;
  scenes::RoadObjects road;
  engine::Camera* cam = nullptr;

  void SetUp() override {
    racetest::resetRaceStatics();
    engine::RenderSettings::reset();
    eng = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(60, 540, 960));
    engine::World& w = eng->world();
    GameObject* c = w.create("Main Camera");
    c->tag = "MainCamera";
    cam = c->addComponent<engine::Camera>();
    c->transform().setPosition(Vec3(0, 5.5f, -5.0f));
    c->transform().setEulerAngles(Vec3(10, 0, 0));
    GameObject* sun = w.create("Sun");
    sun->transform().setEulerAngles(Vec3(45, 35, 0));
    sun->addComponent<engine::Light>();
    road = scenes::buildRoad(w, nullptr);
    GameState::state = S::Tutorial;
    eng->frame();
    road.controller->play();
    GameState::state = S::Play;
  }
  void TearDown() override {
    eng.reset();
    testsupport::resetRoadStatics();
  }

  bool canDraw() {
    if (!hasGl()) return false;
    if (!eng->renderer()) {
      auto r = engine::GlRenderer::create();
      if (!r) return false;
      eng->setRenderer(std::move(r));
    }
    return true;
  }
  void drive(float units, float perFrame = 1.0f) {
    CarController::carSpeed = perFrame * 60.0f;
    const int n = static_cast<int>(units / perFrame + 0.5f);
    for (int i = 0; i < n; ++i) eng->frame();
  }
  // Mean brightness of the frame's middle band, where the road and the tunnel are.
  static float roadBrightness(const std::vector<uint8_t>& px) {
    double sum = 0.0;
    size_t n = 0;
    for (int y = 500; y < 900; y += 4)
      for (int x = 100; x < 440; x += 4) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * 540 + x) * 4];
        sum += (p[0] + p[1] + p[2]) / (3.0 * 255.0);
        ++n;
      }
    return static_cast<float>(sum / static_cast<double>(n));
  }
  // Saves the frame when HIGHWAY_SHOTS names a folder (to look at the road by eye).
  static void keep(const char* name) { testsupport::keepFrame("HIGHWAY_SHOTS", name, kWidth, kHeight); }
};

}  // namespace

TEST_F(RoadScene, TheControllerFindsItsPiecesAndTheRoadMaterials) {
  ASSERT_NE(RoadController::instance, nullptr);
  RoadController* rc = road.controller;
  EXPECT_EQ(rc->currentRoad, road.road);
  EXPECT_EQ(rc->tunnel(), road.tunnel);
  EXPECT_EQ(rc->tunnelObject, &road.tunnel->gameObject());
  ASSERT_EQ(rc->roadMats.size(), 2u);
  for (engine::Material* m : rc->roadMats) ASSERT_NE(m, nullptr);
  for (GameObject* p : road.road->roadParts) {
    ASSERT_NE(p, nullptr);
    auto* r = p->getComponent<engine::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sharedMaterial(), rc->roadMats[0]);
    // Every part is 100 long with its origin at its centre.
    EXPECT_NEAR(r->mesh->bounds().min.z, -50.0f, 1e-3f) << p->name;
    EXPECT_NEAR(r->mesh->bounds().max.z, 50.0f, 1e-3f) << p->name;
  }
  for (GameObject* p : road.tunnel->roadParts) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getComponent<engine::MeshRenderer>()->sharedMaterial(), rc->roadMats[1]);
  }
  ASSERT_NE(road.tunnel->rukou, nullptr);
  ASSERT_NE(road.tunnel->chukou, nullptr);
  // A run starts on the open road with the tunnel put away.
  EXPECT_FALSE(road.tunnel->gameObject().activeSelf());
}

TEST_F(RoadScene, TheRoadEdgesAreWhatTheCarsContactsExpect) {
  struct Edge {
    const char* name;
    const char* tag;
    bool trigger;
    float inner, outer;  // |x| of the volume's faces
  };
  const Edge edges[] = {{"LimitSide_L", "LimitSide", true, 9.75f, 11.6f},
                        {"LimitSide_R", "LimitSide", true, 9.75f, 11.6f},
                        {"Side_L", "Side", false, 11.6f, 12.6f},
                        {"Side_R", "Side", false, 11.6f, 12.6f}};
  for (const Edge& e : edges) {
    GameObject* o = road.controllerObject->findDeep(e.name);
    ASSERT_NE(o, nullptr) << e.name;
    EXPECT_EQ(o->tag, e.tag);
    EXPECT_EQ(o->layer, scenes::kRoadSideLayer);
    // Never a layer the shield or the grace period switches off.
    EXPECT_NE(o->layer, 9);
    EXPECT_NE(o->layer, 10);
    auto* box = o->getComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isTrigger(), e.trigger) << e.name;
    const Vec3 c = box->worldCenter(), s = box->worldSize();
    EXPECT_NEAR(std::fabs(c.x) - s.x * 0.5f, e.inner, 1e-3f) << e.name;
    EXPECT_NEAR(std::fabs(c.x) + s.x * 0.5f, e.outer, 1e-3f) << e.name;
    // Beside the car wherever it is held, put back or thrown.
    EXPECT_LE(c.z - s.z * 0.5f, -10.0f);
    EXPECT_GE(c.z + s.z * 0.5f, 40.0f);
    EXPECT_LE(c.y - s.y * 0.5f, 0.0f);
    // The volumes stand still while the road scrolls.
  }
  const Vec3 before = road.controllerObject->findDeep("Side_L")->transform().position();
  drive(150, 10.0f);
  EXPECT_EQ(road.controllerObject->findDeep("Side_L")->transform().position(), before);
}

namespace {
// Records the contacts of a car-shaped body the way the player car's contact code sees them.
class ContactLog : public engine::Component {
 public:
  std::vector<std::string> events;
  void onTriggerEnter(GameObject& o) override { events.push_back("enter:" + o.tag); }
  void onTriggerExit(GameObject& o) override { events.push_back("exit:" + o.tag); }
  void onCollisionEnter(const engine::Collision& c) override { events.push_back("hit:" + c.gameObject->tag); }
};
}  // namespace

TEST_F(RoadScene, ACarDriftingRightFirstWarnsOnTheShoulderThenCrashesIntoTheSide) {
  eng->setPhysics(std::make_unique<engine::BulletPhysics>());
  // As the player car: layer 8, a solid 2 x 1.2 x 4.4 box, a body without gravity held at
  // its height and pitch, moved by writing its position.
  GameObject* car = eng->world().create("Car");
  car->tag = "Player";
  car->layer = 8;
  car->transform().setPosition(Vec3(7.8f, 0.2f, 6.0f));
  car->addComponent<engine::BoxCollider>()->setSize(Vec3(2.0f, 1.2f, 4.4f));
  auto* body = car->addComponent<engine::Rigidbody>();
  body->setUseGravity(false);
  body->setConstraints(engine::FreezePositionY | engine::FreezeRotationX);
  auto* log = car->addComponent<ContactLog>();
  CarController::carSpeed = 30.0f;

  auto driveTo = [&](float x) {
    for (int i = 0; i < 6; ++i) {
      car->transform().setPosition(Vec3(x, 0.2f, 6.0f));
      eng->frame();
    }
  };
  driveTo(8.6f);  // the right lane's outer edge: still inside the paved road
  EXPECT_TRUE(log->events.empty());
  driveTo(9.2f);  // over the edge line
  ASSERT_EQ(log->events.size(), 1u);
  EXPECT_EQ(log->events[0], "enter:LimitSide");
  driveTo(10.0f);  // on the shoulder: the warning lasts, no crash yet
  EXPECT_EQ(log->events.size(), 1u);
  driveTo(10.7f);  // the car's side touches the rail
  ASSERT_GE(log->events.size(), 2u);
  EXPECT_EQ(log->events[1], "hit:Side");
  driveTo(8.0f);  // back on the road
  EXPECT_EQ(log->events.back(), "exit:LimitSide");
}

TEST_F(RoadScene, TheSceneryMergesIntoOneMeshPerGroupAndOneSkinForTheFlock) {
  GameObject* coast = road.scenery->findDeep("FarCoast");
  ASSERT_NE(coast, nullptr);
  auto* merged = coast->getComponent<engine::MeshRenderer>();
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->mesh->subMeshCount(), 5);
  EXPECT_EQ(merged->materials.size(), 5u);
  for (GameObject* ch : coast->children()) EXPECT_FALSE(ch->activeSelf()) << ch->name;

  GameObject* flock = road.scenery->findDeep("Flock");
  ASSERT_NE(flock, nullptr);
  auto* skin = flock->getComponent<engine::SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->mesh->subMeshCount(), 1);
  EXPECT_EQ(skin->bones.size(), 7u * 3u);
  EXPECT_EQ(skin->mesh->bindPoses.size(), 7u * 3u);
  EXPECT_EQ(skin->materials.size(), 1u);
  eng->frame();  // the source skins are freed at the end of the frame they were merged in
  std::vector<engine::SkinnedMeshRenderer*> all;
  road.scenery->getComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), 1u);

  // The wings beat: a wing bone turns from frame to frame.
  GameObject* wing = flock->findDeep("WingL");
  ASSERT_NE(wing, nullptr);
  const engine::Quat q0 = wing->transform().localRotation();
  drive(10);
  EXPECT_GT(std::fabs(glm::dot(q0, wing->transform().localRotation()) - 1.0f), 1e-5f);
}

namespace {
// The colour of the road's asphalt at depth z in sub-mesh `sub` of a part's model: of the
// vertices on the road's top (y = 0) at the paved edge, the darkest (the shoulder or the
// walkway beside it is lighter).
std::optional<engine::Vec4> asphaltAt(const engine::MeshRenderer& r, int sub, float z) {
  const engine::SubMesh sm = r.mesh->subMesh(sub);
  std::optional<engine::Vec4> darkest;
  for (uint32_t k = 0; k < sm.indexCount; ++k) {
    const engine::Vertex& v = r.mesh->vertices[r.mesh->indices[sm.indexStart + k]];
    if (std::fabs(v.position.y) < 1e-4f && std::fabs(v.position.x + art::road::kPavedHalfWidth) < 1e-3f &&
        std::fabs(v.position.z - z) < 1e-3f && (!darkest || v.color.r < darkest->r))
      darkest = v.color;
  }
  return darkest;
}
}  // namespace

TEST_F(RoadScene, TheTunnelsRoadIsTheOpenRoadsSurfaceWhereTheyMeetDarkAtTheMouthBrightAtTheExit) {
  RoadController* rc = road.controller;
  auto* open = road.road->roadParts[0]->getComponent<engine::MeshRenderer>();
  auto* rukou = road.tunnel->rukou->getComponent<engine::MeshRenderer>();
  auto* chukou = road.tunnel->chukou->getComponent<engine::MeshRenderer>();
  auto* plain = road.tunnel->roadParts[0]->getComponent<engine::MeshRenderer>();
  constexpr int kRoadSubMesh = 3;
  for (auto* r : {rukou, chukou, plain}) {
    ASSERT_EQ(r->materials.size(), 4u) << r->gameObject().name;
    EXPECT_EQ(r->materials[kRoadSubMesh].get(), rc->roadMats[0]) << "drawn as the open road: " << r->gameObject().name;
  }
  const auto outside = asphaltAt(*open, 0, 50.0f);
  const auto mouth = asphaltAt(*rukou, kRoadSubMesh, -50.0f);
  const auto shadow = asphaltAt(*rukou, kRoadSubMesh, -40.0f);
  const auto inside = asphaltAt(*plain, kRoadSubMesh, 0.0f);
  const auto nearExit = asphaltAt(*chukou, kRoadSubMesh, 45.0f);
  const auto exit = asphaltAt(*chukou, kRoadSubMesh, 50.0f);
  ASSERT_TRUE(outside && mouth && shadow && inside && nearExit && exit);
  // No colour step where the tunnel's road meets the open road, at either end.
  EXPECT_EQ(*mouth, *outside);
  EXPECT_EQ(*exit, *outside);
  // Inside darker than the open road; in the portal's shadow darker still; brighter again
  // as the exit comes near.
  EXPECT_LT(inside->r, outside->r);
  EXPECT_LT(shadow->r, inside->r * 0.6f);
  EXPECT_GT(nearExit->r, inside->r);
}

TEST_F(RoadScene, OpenRoadTunnelAndExitAsTheCameraSeesThem) {
  if (!canDraw()) GTEST_SKIP() << "no OpenGL context";
  drive(1.0f);
  const auto openRoad = engine::readFramebuffer(540, 960);
  keep("road_open.png");
  EXPECT_LE(eng->renderer()->drawCallsLastFrame(), 60u);

  drive(650, 10.0f);  // the tunnel's entrance ahead
  keep("road_entrance.png");
  drive(350, 1.0f);  // inside at a real speed: the light has faded down
  ASSERT_TRUE(road.controller->isInTunnel);
  const auto inside = engine::readFramebuffer(540, 960);
  keep("road_tunnel.png");
  EXPECT_LT(roadBrightness(inside), roadBrightness(openRoad) * 0.8f) << "the tunnel is darker than the open road";
  EXPECT_LE(eng->renderer()->drawCallsLastFrame(), 60u);

  drive(420, 10.0f);  // the exit in sight
  keep("road_exit.png");
  drive(350, 1.0f);  // out on the next stretch, the light back up
  ASSERT_FALSE(road.controller->isInTunnel);
  keep("road_after.png");
  EXPECT_FLOAT_EQ(road.controller->lightValue, 1.0f);
}

// ------------------------------------------------------------------ scenery components

#include "engine/render/mesh_builders.h"

namespace {
class Scenery : public ::testing::Test {
 protected:
  std::unique_ptr<engine::Engine> eng;
  void SetUp() override {
    racetest::resetRaceStatics();
    eng = testsupport::makeEngine();
  }
  void TearDown() override {
    eng.reset();
    racetest::resetRaceStatics();
    engine::Time::resetAll();
  }
  engine::MeshRenderer* model(GameObject* parent, const char* name, const Vec3& pos, const engine::Vec4& colour) {
    GameObject* o = eng->world().create(name, parent);
    o->transform().setLocalPosition(pos);
    auto* r = o->addComponent<engine::MeshRenderer>();
    r->mesh = engine::meshes::box(Vec3(1.0f));
    r->materials.push_back(std::make_shared<engine::Material>(name, colour));
    return r;
  }
};
}  // namespace

TEST_F(Scenery, CombineSceneModelMergesThreeMeshesIntoThreeSubMeshesWhereThePartsWere) {
  GameObject* root = eng->world().create("Hills");
  root->transform().setPosition(Vec3(100, 0, 0));
  root->transform().setEulerAngles(Vec3(0, 90, 0));
  engine::MeshRenderer* parts[3] = {model(root, "A", Vec3(0, 0, 0), {1, 0, 0, 1}),
                                    model(root, "B", Vec3(0, 5, 0), {0, 1, 0, 1}),
                                    model(root, "C", Vec3(3, 0, 0), {0, 0, 1, 1})};
  // A renderer with nothing to draw takes no part (its material would shift the others).
  eng->world().create("Empty", root)->addComponent<engine::MeshRenderer>();
  Vec3 where[3];
  for (int i = 0; i < 3; ++i) where[i] = parts[i]->bounds().center();
  root->addComponent<CombineSceneModel>();
  eng->frame();

  auto* merged = root->getComponent<engine::MeshRenderer>();
  ASSERT_NE(merged, nullptr);
  ASSERT_EQ(merged->mesh->subMeshCount(), 3);
  ASSERT_EQ(merged->materials.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(parts[i]->gameObject().activeSelf());
    EXPECT_EQ(merged->materials[static_cast<size_t>(i)], parts[i]->materials[0]) << "sub-mesh k drawn with material k";
    // Sub-mesh i, drawn at the root's transform, lies where part i was.
    const engine::SubMesh sm = merged->mesh->subMesh(i);
    engine::Bounds b;
    for (uint32_t k = 0; k < sm.indexCount; ++k)
      b.encapsulate(root->transform().transformPoint(merged->mesh->vertices[merged->mesh->indices[sm.indexStart + k]].position));
    EXPECT_NEAR(glm::length(b.center() - where[i]), 0.0f, 1e-3f) << i;
  }
  EXPECT_TRUE(root->activeSelf());
}

TEST_F(Scenery, TheSkyDriftsAFixedStepPerPhysicsStepWithoutBound) {
  GameObject* sky = eng->world().create("Sky");
  auto* r = sky->addComponent<engine::MeshRenderer>();
  r->mesh = engine::meshes::box();
  auto shared = std::make_shared<engine::Material>("Sky");
  r->materials.push_back(shared);
  auto* s = sky->addComponent<skyRotate>();
  eng->frame();
  ASSERT_NE(s->accMat, nullptr);
  EXPECT_NE(s->accMat, shared.get()) << "the sky drifts its own copy";
  // 3000 physics steps of 0.02 s in one minute at 60 frames per second.
  for (int i = 0; i < 3600; ++i) eng->frame();
  EXPECT_NEAR(s->initValueOffsetX, 0.0005f * 3000, 0.0005f * 2);
  EXPECT_GT(s->accMat->mainTextureOffset.x, 1.0f);
  EXPECT_EQ(s->accMat->mainTextureOffset.y, 0.0f);
  EXPECT_EQ(shared->mainTextureOffset, engine::Vec2(0.0f));
}

TEST_F(Scenery, RotateAroundStartsTiltedAndTurnsFiftyDegreesASecondAboutItsOwnUp) {
  GameObject* o = eng->world().create("Pivot");
  o->addComponent<RotateAround>();
  eng->frame();  // start, then the first after-frame turn of 50/60 degrees
  const engine::Quat start = engine::eulerDegrees(15, 210, 5);
  const Vec3 up = start * Vec3(0, 1, 0);
  for (int i = 0; i < 59; ++i) eng->frame();
  // One second: 50 degrees about the tilted up axis, which itself stays put.
  const engine::Quat q = o->transform().rotation();
  EXPECT_NEAR(glm::length(q * Vec3(0, 1, 0) - up), 0.0f, 1e-4f);
  const float turned = glm::degrees(glm::angle(glm::inverse(start) * q));
  EXPECT_NEAR(turned, 50.0f, 0.05f);
}
