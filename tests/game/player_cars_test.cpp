// The eight player-car models: every part the car's logic looks up, wheels that spin in
// place on the road, a collider that wraps the body, eight different looks, a small
// draw-call cost in the race; and the hall's showcase that shows only the driven car.
// With an OpenGL context the showcase and the race view are drawn too (set
// HIGHWAY_ART_DIR to keep the pictures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/gl_context.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/player_cars.h"
#include "game/camera/camera_mode.h"
#include "game/data/game_date.h"
#include "game/scenes/race_rig.h"
#include "game/ui/hall/ui_car_controller.h"
#include "support/gl_test_context.h"

namespace {

using engine::GameObject;
using engine::MeshRenderer;
using engine::Vec3;
using engine::Vec4;

constexpr float kRoadY = -0.2f;  // the road under a car model, in its frame

struct Headless : ::testing::Test {
  void SetUp() override {
    GameDate::resetProcessState();
    eng = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(60, 960, 540));
  }
  void TearDown() override {
    eng.reset();
    GameDate::resetProcessState();
    engine::Time::resetAll();
  }
  engine::World& world() { return eng->world(); }
  std::unique_ptr<engine::Engine> eng;
};

using PlayerCars = Headless;

// The parts the car, its contacts and its accessories find by name.
const char* const kLookedUp[] = {"veh_wheel_fl", "veh_wheel_fr", "veh_wheel_b", "Wheel_Back_L", "Wheel_Back_R",
                                 "lights_stop", "lights_headlights", "veh_shadow", "danqiController", "InitPoint_Front",
                                 "magnetEffect", "carRepair", "danqi", "AccEffect", "cheshen"};
// Parts that only their controllers show.
const char* const kStartHidden[] = {"lights_stop", "lights_headlights", "magnetEffect", "carRepair", "danqi", "AccEffect"};

TEST_F(PlayerCars, EveryCarHasEveryPartItsLogicLooksUp) {
  for (int i = 0; i < kPlayerCarModels; ++i) {
    SCOPED_TRACE(playerCarName(i));
    GameObject* car = buildPlayerCar(world(), i, nullptr);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name, "Car" + std::to_string(i + 1));
    for (const char* part : kLookedUp) EXPECT_NE(car->findDeep(part), nullptr) << part;
    for (const char* part : kStartHidden) {
      GameObject* o = car->findDeep(part);
      ASSERT_NE(o, nullptr) << part;
      EXPECT_FALSE(o->activeSelf()) << part;
    }
    EXPECT_TRUE(car->findDeep("veh_shadow")->activeSelf());
    // Renderers where the logic takes a material or hides a renderer.
    for (const char* part : {"lights_headlights", "veh_shadow", "cheshen", "lights_stop"})
      EXPECT_NE(car->findDeep(part)->getComponent<MeshRenderer>(), nullptr) << part;
    for (const char* part : {"protect_shell", "protect_flow", "protect_flash"}) {
      GameObject* o = car->findDeep("carRepair")->findDeep(part);
      ASSERT_NE(o, nullptr) << part;
      EXPECT_NE(o->getComponent<MeshRenderer>(), nullptr) << part;
    }
    // The flame pulse reads the car's name two levels above the flames.
    GameObject* fire = car->findDeep("danqi");
    ASSERT_NE(fire->parent(), nullptr);
    EXPECT_EQ(fire->parent()->parent(), car);
    for (const char* path : {"left/01", "left/02", "right/01", "right/02"}) {
      GameObject* e = fire->child(path);
      ASSERT_NE(e, nullptr) << path;
      auto* ps = e->getComponent<engine::ParticleSystem>();
      ASSERT_NE(ps, nullptr) << path;
      EXPECT_FLOAT_EQ(ps->startSize, 0.6f);
    }
  }
}

TEST_F(PlayerCars, NamesFollowTheCarTableAndOtherIndicesBuildNothing) {
  const char* want[] = {"Dreamer", "Wildfire", "Firebird", "Meteor", "Slayer", "Nebula", "Lightning", "Poison"};
  for (int i = 0; i < kPlayerCarModels; ++i) EXPECT_STREQ(playerCarName(i), want[i]);
  for (int bad : {-1, 8, 100}) {
    EXPECT_STREQ(playerCarName(bad), "");
    EXPECT_EQ(buildPlayerCar(world(), bad, nullptr), nullptr);
  }
  EXPECT_EQ(world().objectCount(), 0u);
}

// Wheels turn about their own centres and sit on the road, so rolling and steering never
// lift or sink them; the brake marks start on the road under the rear tyres.
TEST_F(PlayerCars, WheelsSpinInPlaceOnTheRoad) {
  for (int i = 0; i < kPlayerCarModels; ++i) {
    SCOPED_TRACE(playerCarName(i));
    GameObject* car = buildPlayerCar(world(), i, nullptr);
    eng->frame();
    GameObject* axle = car->findDeep("veh_wheel_b");
    std::vector<MeshRenderer*> rear;
    axle->getComponentsInChildren(rear);
    ASSERT_EQ(rear.size(), 2u);
    std::vector<MeshRenderer*> wheels = {car->findDeep("veh_wheel_fl")->getComponent<MeshRenderer>(),
                                         car->findDeep("veh_wheel_fr")->getComponent<MeshRenderer>(), rear[0], rear[1]};
    std::vector<Vec3> centres;
    for (auto* w : wheels) {
      ASSERT_NE(w, nullptr);
      const auto b = w->bounds();
      EXPECT_NEAR(b.min.y, kRoadY, 0.01f);
      EXPECT_NEAR(glm::distance(b.center(), w->transform().position()), 0.0f, 0.02f);
      centres.push_back(b.center());
    }
    // Left wheels on the left.
    EXPECT_LT(centres[0].x, 0.0f);
    EXPECT_GT(centres[1].x, 0.0f);
    // Rolled a quarter turn (the front wheels also steered), as the car turns them: none moves.
    for (auto* o : {car->findDeep("veh_wheel_fl"), car->findDeep("veh_wheel_fr")})
      o->transform().setLocalRotation(engine::eulerDegrees(90.0f, 25.0f, 0.0f));
    axle->transform().setLocalRotation(engine::eulerDegrees(90.0f, 0.0f, 0.0f));
    for (size_t k = 0; k < wheels.size(); ++k)
      EXPECT_NEAR(glm::distance(wheels[k]->bounds().center(), centres[k]), 0.0f, 0.02f) << "wheel " << k;
    for (const char* side : {"Wheel_Back_L", "Wheel_Back_R"}) {
      const Vec3 p = car->findDeep(side)->transform().position();
      EXPECT_NEAR(p.y, kRoadY, 0.05f) << side;
      EXPECT_NEAR(p.z, centres[2].z, 0.01f) << side;
    }
    EXPECT_LT(car->findDeep("Wheel_Back_L")->transform().position().x, 0.0f);
    EXPECT_GT(car->findDeep("Wheel_Back_R")->transform().position().x, 0.0f);
    world().destroy(car);
    eng->frame();
  }
}

// The collider stands on the road and wraps the body closely: contacts happen where the
// car is seen.
TEST_F(PlayerCars, ColliderWrapsTheBodyOnTheRoad) {
  for (int i = 0; i < kPlayerCarModels; ++i) {
    SCOPED_TRACE(playerCarName(i));
    GameObject* car = buildPlayerCar(world(), i, nullptr);
    const PlayerCarCollider c = playerCarCollider(i);
    EXPECT_FLOAT_EQ(c.size.x, 2.0f);
    EXPECT_FLOAT_EQ(c.size.z, 4.2f);
    EXPECT_NEAR(c.center.y - c.size.y * 0.5f, kRoadY, 1e-5f);
    const auto body = car->findDeep("cheshen")->getComponent<MeshRenderer>()->bounds();
    const Vec3 lo = c.center - c.size * 0.5f, hi = c.center + c.size * 0.5f;
    EXPECT_GE(body.min.x, lo.x - 0.05f);
    EXPECT_LE(body.max.x, hi.x + 0.05f);
    // Bumpers, bars and the spare wheel may stand a little proud of the box.
    EXPECT_GE(body.min.z, lo.z - 0.15f);
    EXPECT_LE(body.max.z, hi.z + 0.15f);
    EXPECT_GE(body.size().z, 3.8f);  // and no car is much shorter than its box
    EXPECT_NEAR(body.max.y, hi.y, 0.01f);
    EXPECT_GE(body.min.y, kRoadY);
  }
}

TEST_F(PlayerCars, HeadLightsLieOnTheRoadFromTheNoseAndFadeAhead) {
  for (int i = 0; i < kPlayerCarModels; ++i) {
    SCOPED_TRACE(playerCarName(i));
    GameObject* car = buildPlayerCar(world(), i, nullptr);
    const auto& mesh = *car->findDeep("lights_headlights")->getComponent<MeshRenderer>()->mesh;
    const auto body = car->findDeep("cheshen")->getComponent<MeshRenderer>()->bounds();
    float nearest = 1e9f, farthest = -1e9f;
    for (const auto& v : mesh.vertices) {
      EXPECT_NEAR(v.position.y, kRoadY, 0.05f) << "on the road";
      nearest = std::min(nearest, v.position.z);
      farthest = std::max(farthest, v.position.z);
    }
    // The pools leave the road under the car's nose, not somewhere over the roof.
    EXPECT_GT(nearest, body.max.z - 0.6f);
    EXPECT_LT(nearest, body.max.z + 0.3f);
    // The brightest light is in the first few units ahead of the lamps; the far end is dark.
    float brightestZ = 0.0f, brightest = -1.0f, atFarEnd = 0.0f;
    for (const auto& v : mesh.vertices) {
      if (v.color.r > brightest) {
        brightest = v.color.r;
        brightestZ = v.position.z;
      }
      if (v.position.z > farthest - 1e-3f) atFarEnd = std::max(atFarEnd, v.color.r);
    }
    EXPECT_LT(brightestZ - nearest, 3.0f);
    EXPECT_GT(farthest - nearest, 10.0f);
    EXPECT_LT(atFarEnd, 0.02f);
  }
}

// Mean colour of a body's lit surfaces, weighted by area: what the car looks like at a glance.
Vec3 meanColour(const engine::Mesh& m) {
  const auto sm = m.subMesh(0);
  Vec3 sum(0.0f);
  float area = 0.0f;
  for (uint32_t k = sm.indexStart; k + 2 < sm.indexStart + sm.indexCount; k += 3) {
    const auto& a = m.vertices[m.indices[k]];
    const auto& b = m.vertices[m.indices[k + 1]];
    const auto& c = m.vertices[m.indices[k + 2]];
    const float s = glm::length(glm::cross(b.position - a.position, c.position - a.position)) * 0.5f;
    sum += Vec3(a.color) * s;
    area += s;
  }
  return sum / area;
}

TEST_F(PlayerCars, EightDifferentLooks) {
  std::vector<Vec3> colours, sizes;
  for (int i = 0; i < kPlayerCarModels; ++i) {
    GameObject* car = buildPlayerCar(world(), i, nullptr);
    auto* body = car->findDeep("cheshen")->getComponent<MeshRenderer>();
    ASSERT_EQ(body->mesh->subMeshCount(), 2);  // lit surfaces and lamp lenses
    std::string why;
    EXPECT_TRUE(body->mesh->validate(&why)) << why;
    colours.push_back(meanColour(*body->mesh));
    sizes.push_back(body->bounds().size());
  }
  for (int i = 0; i < kPlayerCarModels; ++i)
    for (int j = i + 1; j < kPlayerCarModels; ++j) {
      const float dc = glm::distance(colours[i], colours[j]);
      const float ds = glm::distance(sizes[i], sizes[j]);
      EXPECT_TRUE(dc > 0.1f || ds > 0.25f) << playerCarName(i) << " and " << playerCarName(j) << " look alike";
    }
}

// The whole race has 150 draws a frame; the player's car with its flames burning takes few.
TEST_F(PlayerCars, ARaceCarWithFlamesCostsFewDraws) {
  auto* nr = new engine::NullRenderer();
  eng->setRenderer(std::unique_ptr<engine::RenderService>(nr));
  buildRaceRig(world());
  eng->frame();
  const uint32_t rigOnly = nr->drawCallsLastFrame();
  GameObject* car = buildPlayerCar(world(), 7, nullptr);
  car->transform().setPosition(Vec3(0, 0.2f, 6));
  car->findDeep("danqi")->setActive(true);
  for (int f = 0; f < 10; ++f) eng->frame();
  const uint32_t withCar = nr->drawCallsLastFrame() - rigOnly;
  // Body (2 sub-meshes), the four wheels in one batch, shadow, flame mesh, four emitters.
  EXPECT_LE(withCar, 9u);
  EXPECT_GE(withCar, 4u);
}

// ------------------------------------------------------------------ the hall's showcase

using Showcase = Headless;

TEST_F(Showcase, ShowsOnlyTheDrivenCar) {
  struct Case {
    int equipped, shown;
  };
  for (Case c : {Case{0, 0}, Case{3, 3}, Case{7, 7}, Case{8, 0}, Case{-2, 0}}) {
    SCOPED_TRACE(c.equipped);
    GameDate::EquippedCar = c.equipped;
    GameObject* root = buildHallShowcase(world(), nullptr);
    eng->frame();
    auto* ctl = UI_CarController::instance;
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl, root->getComponent<UI_CarController>());
    for (int i = 0; i < UI_CarController::kCarCount; ++i) {
      ASSERT_NE(ctl->carsList[i], nullptr);
      EXPECT_EQ(ctl->carsList[i]->name, "Car" + std::to_string(i + 1));
      EXPECT_NE(ctl->carsList[i]->findDeep("cheshen"), nullptr);
      EXPECT_EQ(ctl->carsList[i]->activeSelf(), i == c.shown) << "car " << i;
    }
    world().destroy(root);
    eng->frame();
    EXPECT_EQ(UI_CarController::instance, nullptr);
  }
}

TEST_F(Showcase, TurntableTurnsSlowlyOnUnscaledTime) {
  buildHallShowcase(world(), nullptr);
  eng->frame();
  GameObject* table = UI_CarController::instance->turntable;
  ASSERT_NE(table, nullptr);
  const Vec3 f0 = table->transform().forward();
  engine::Time::timeScale = 0.0f;  // a paused race left behind must not stop the show
  for (int i = 0; i < 60; ++i) eng->frame();
  const Vec3 f1 = table->transform().forward();
  const float turned = std::acos(std::clamp(glm::dot(f0, f1), -1.0f, 1.0f)) * engine::kRad2Deg;
  EXPECT_NEAR(turned, UI_CarController::kTurnDegreesPerSecond, 0.5f);
}

// ------------------------------------------------------------------ pictures

class Pictures : public testsupport::WithGlContext<Headless> {
 public:
  void SetUp() override {
    if (!hasGl()) GTEST_SKIP() << noGlReason();
    Headless::SetUp();
    std::string why;
    auto r = engine::GlRenderer::create(&why);
    ASSERT_TRUE(r) << why;
    eng->setRenderer(std::move(r));
  }
  void TearDown() override {
    if (hasGl()) Headless::TearDown();
  }
  // Draws a frame and keeps it as a picture when asked to.
  std::vector<uint8_t> shoot(const std::string& name) {
    eng->frame();
    testsupport::Frame f = testsupport::readFrame(kWidth, kHeight);
    testsupport::keepFrame("HIGHWAY_ART_DIR", name + ".png", kWidth, kHeight);
    return std::move(f.rgba);
  }
  // Share of pixels in a box (top-left origin) that differ from the colour at `ref`.
  static float coverage(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1, Vec4 background) {
    int hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
        const Vec3 c(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
        hit += glm::distance(c, Vec3(background)) > 0.12f;
        ++all;
      }
    return static_cast<float>(hit) / static_cast<float>(all);
  }
};

TEST_F(Pictures, ShowcaseShowsEachCarInTheMiddleOfTheScreen) {
  buildHallShowcase(world(), nullptr);
  eng->frame();
  auto* ctl = UI_CarController::instance;
  ASSERT_NE(ctl, nullptr);
  // The car's centre lands where the car-choice window leaves room for it.
  auto* cam = world().find("ShowcaseCamera")->getComponent<engine::Camera>();
  const Vec3 s = cam->worldToScreenPoint(ctl->carsList[0]->transform().position() + Vec3(0, 0.35f, 0));
  EXPECT_NEAR(s.x, 480.0f, 1.0f);
  EXPECT_NEAR(540.0f - s.y, 540.0f * kShowcaseCarScreenY, 4.0f);
  std::vector<std::vector<uint8_t>> shots;
  for (int i = 0; i < kPlayerCarModels; ++i) {
    ctl->showOnly(i);
    shots.push_back(shoot(std::string("showcase_") + playerCarName(i)));
  }
  // Without a car the middle shows the pedestal and floor only.
  for (auto* c : ctl->carsList) c->setActive(false);
  const auto empty = shoot("showcase_empty");
  for (int i = 0; i < kPlayerCarModels; ++i) {
    int changed = 0, all = 0;
    for (int y = 110; y < 240; ++y)
      for (int x = 380; x < 580; ++x) {
        const size_t k = (static_cast<size_t>(y) * kWidth + x) * 4;
        changed += std::abs(shots[i][k] - empty[k]) + std::abs(shots[i][k + 1] - empty[k + 1]) +
                       std::abs(shots[i][k + 2] - empty[k + 2]) > 30;
        ++all;
      }
    EXPECT_GT(static_cast<float>(changed) / all, 0.2f) << playerCarName(i);
  }
}

TEST_F(Pictures, RaceViewShowsTheCarAheadOfTheCamera) {
  GameDate::CameraMode = 2;
  RaceRig rig = buildRaceRig(world());
  GameObject* car = buildPlayerCar(world(), 0, nullptr);
  car->transform().setPosition(Vec3(0, 0.2f, 6));
  eng->frame();
  auto* cam = rig.camera->getComponent<engine::Camera>();
  const Vec3 s = cam->worldToScreenPoint(Vec3(0, 0.6f, 6));
  // The car is centred and in the lower half of the screen, the road ahead above it.
  EXPECT_NEAR(s.x, 480.0f, 2.0f);
  EXPECT_GT(s.y, 100.0f);
  EXPECT_LT(s.y, 270.0f);
  for (int i = 0; i < kPlayerCarModels; ++i) {
    world().destroy(car);
    car = buildPlayerCar(world(), i, nullptr);
    car->transform().setPosition(Vec3(0, 0.2f, 6));
    car->findDeep("danqi")->setActive(true);
    if (i == 2) car->findDeep("lights_stop")->setActive(true);
    if (i == 5) CameraMode::instance->ShowSpeedEffect();
    if (i == 6) car->findDeep("carRepair")->setActive(true);
    if (i == 3) car->findDeep("magnetEffect")->setActive(true);
    if (i == 4) car->findDeep("lights_headlights")->setActive(true);
    shoot(std::string("race_") + playerCarName(i));
    CameraMode::instance->HideSpeedEffect();
  }
  // The two other framings look down on the same car from higher up.
  for (int m : {0, 1}) {
    GameDate::CameraMode = m;
    CameraMode::instance->resetCam();
    const Vec3 p = cam->worldToScreenPoint(Vec3(0, 0.6f, 6));
    EXPECT_NEAR(p.x, 480.0f, 2.0f);
    EXPECT_GT(p.y, 100.0f);
    EXPECT_LT(p.y, 270.0f);
    shoot("race_framing" + std::to_string(m));
  }
}

}  // namespace
