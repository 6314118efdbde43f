// Road events and the nitro: one event at a time, the lane it closes, where each lands,
// the boost that holds after the strip and the slowing that does not, the road block's
// models and warning, pause, and the flame controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/pool/pool.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "game/car/danqi_controller.h"
#include "game/road/road_ex.h"
#include "game/road/road_ex_dressing.h"
#include "game/shared/danqi.h"
#include "support/pickup_fixture.h"

using engine::GameObject;
using engine::Vec3;
using S = GameState::State;

namespace {

class RoadEvents : public pickuptest::PickupFixture {
 protected:
  Accelerate* boost = nullptr;
  Decelerate* slow = nullptr;
  RoadBlock* block = nullptr;

  void SetUp() override {
    PickupFixture::SetUp();
    GameObject* rc = world().create("RoadController");
    scenes::buildRoadPickupsAndEvents(world(), *rc);
    boost = rc->findDeep("AccelerateRoad")->getComponent<Accelerate>();
    slow = rc->findDeep("DecelerateRoad")->getComponent<Decelerate>();
    block = rc->findDeep("Rock")->getComponent<RoadBlock>();
    eng->frame();
  }
  float z(RoadEx* e) const { return e->transform().position().z; }
  // Puts the car at x (it keeps that x: no steering input reaches it).
  void carTo(float x) {
    Vec3 p = car()->transform().position();
    car()->transform().setPosition(Vec3(x, p.y, p.z));
  }
};

TEST_F(RoadEvents, OneEventAtATime) {
  ASSERT_TRUE(boost->show(Vec3(0, 0, 190), 1));
  EXPECT_FALSE(block->show(Vec3(0, 0, 190), 3));
  EXPECT_FALSE(boost->show(Vec3(0, 0, 190), 2));
  EXPECT_EQ(RoadEx::currentRoadEx, boost);
  EXPECT_STREQ(RoadEx::currentName(), "accelerate");
  EXPECT_FALSE(block->gameObject().activeSelf());
  EXPECT_EQ(LaneLimit::limitLane, 1);
  EXPECT_EQ(ui->warnings, 0);

  // Hiding an event that is not on the road changes nothing; the shown one reopens its lane.
  EXPECT_FALSE(block->hide());
  EXPECT_EQ(LaneLimit::limitLane, 1);
  EXPECT_TRUE(boost->hide());
  LaneLimit::limitLane = 4;
  EXPECT_FALSE(boost->hide());
  EXPECT_EQ(LaneLimit::limitLane, 4);  // the second hide wrote nothing
  LaneLimit::set(-1);
  EXPECT_EQ(RoadEx::currentRoadEx, nullptr);
  EXPECT_STREQ(RoadEx::currentName(), "none");
}

TEST_F(RoadEvents, StripsBeginAtTheStartInAnyLane) {
  std::set<int> lanes;
  for (int i = 0; i < 80; ++i) {
    RoadEx* e = i % 2 ? static_cast<RoadEx*>(slow) : boost;
    ASSERT_TRUE(e->show(Vec3(0, 0, 190), -1));
    lanes.insert(e->Ex_Pos);
    EXPECT_FLOAT_EQ(e->transform().position().x, (e->Ex_Pos - 2) * 3.9f);
    EXPECT_NEAR(z(e) - e->length * 0.5f, 190.0f, 1e-3f);
    EXPECT_EQ(LaneLimit::limitLane, e->Ex_Pos);
    e->hide();
  }
  EXPECT_NEAR(boost->length, 32.0f, 1e-3f);
  EXPECT_EQ(lanes, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(RoadEvents, RoadBlockShowsTheRowOfItsLaneAndWarns) {
  struct Case {
    int lane;
    const char* shown;
    float x;
  };
  for (Case k : {Case{0, "zuo", -7.8f}, Case{1, "center", -3.9f}, Case{3, "center", 3.9f}, Case{4, "you", 7.8f}}) {
    ASSERT_TRUE(block->show(Vec3(0, 0, 190), k.lane));
    EXPECT_EQ(block->blockIndex, k.lane);
    for (GameObject* row : block->blockList) {
      EXPECT_EQ(row->activeSelf(), row->name == k.shown) << k.lane << " " << row->name;
      EXPECT_EQ(row->tag, "Rock");
    }
    EXPECT_NEAR(block->gameObject().findDeep(k.shown)->transform().position().x, k.x, 1e-4f);
    EXPECT_NEAR(z(block), 190.0f + block->length * 0.5f, 1e-4f);
    EXPECT_STREQ(RoadEx::currentName(), "block");
    block->hide();
  }
  EXPECT_EQ(ui->warnings, 4);

  // It scrolls with the road and leaves once 10 behind.
  CarController::carSpeed = 60.0f;
  ASSERT_TRUE(block->show(Vec3(0, 0, -5), 0));
  for (int i = 0; i < 30 && block->isShow; ++i) eng->frame();
  EXPECT_FALSE(block->isShow);
  EXPECT_LT(z(block) + block->length * 0.5f, -10.0f + 60.0f * 0.04f);
}

TEST_F(RoadEvents, PauseStopsTheEventsButNotTheArrows) {
  CarController::carSpeed = 40.0f;
  ASSERT_TRUE(boost->show(Vec3(0, 0, 190), 0));
  eng->frame();
  GameState::state = S::Pause;
  const float bz = z(boost), offset = boost->accMat->mainTextureOffset.y;
  for (int i = 0; i < 20; ++i) eng->frame();
  EXPECT_EQ(z(boost), bz);
  EXPECT_NEAR(boost->accMat->mainTextureOffset.y, offset - 20 * 0.005f, 1e-4f);
  boost->hide();
  GameState::state = S::Tutorial;
  ASSERT_TRUE(block->show(Vec3(0, 0, 190), 4));
  eng->frame();
  GameState::state = S::Pause;
  const float kz = z(block);
  for (int i = 0; i < 20; ++i) eng->frame();
  EXPECT_EQ(z(block), kz);
}

TEST_F(RoadEvents, BoostHoldsUntilTheStripIsGone) {
  GameState::state = S::Play;
  CarController::carSpeed = 35.0f;
  Car* c = car();
  const float carZ = car()->transform().position().z;
  ASSERT_TRUE(boost->show(Vec3(0, 0, carZ - 1.0f), 2));
  eng->frame();
  eng->frame();
  EXPECT_EQ(c->carState.first, c->State_ExtremeSpeedUp.first);
  EXPECT_TRUE(carCtrl->isCarInAccelerate);
  EXPECT_TRUE(boost->flagIsCarIn);
  const float v0 = CarController::carSpeed;
  // The boost rule: 2.5 times the span from base to top + 25 per second, capped there.
  eng->frame();
  const float dt = 1.0f / 60.0f;
  EXPECT_NEAR(CarController::carSpeed, std::min(v0 + 2.5f * dt * (c->extremeHighSpeed - c->currentBaseSpeed), c->extremeHighSpeed), 1e-3f);
  EXPECT_FLOAT_EQ(c->extremeHighSpeed, c->currentTopSpeed + 25.0f);

  carTo(7.8f);  // off the strip, sideways
  for (int i = 0; i < 20; ++i) eng->frame();
  EXPECT_FALSE(boost->isCarIn());
  EXPECT_EQ(c->carState.first, c->State_ExtremeSpeedUp.first);
  EXPECT_GT(CarController::carSpeed, v0);
  EXPECT_LE(CarController::carSpeed, c->extremeHighSpeed);

  for (int i = 0; i < 120 && boost->isShow; ++i) eng->frame();
  EXPECT_FALSE(boost->isShow);
  EXPECT_FALSE(carCtrl->isCarInAccelerate);
  EXPECT_EQ(danqi::state, danqi::State::show);
  eng->frame();
  eng->frame();
  EXPECT_EQ(c->carState.first, c->State_SpeedUp.first);
}

TEST_F(RoadEvents, SlowingHoldsOnlyOnTheStrip) {
  GameState::state = S::Play;
  CarController::carSpeed = 40.0f;
  Car* c = car();
  const float carZ = car()->transform().position().z;
  ASSERT_TRUE(slow->show(Vec3(0, 0, carZ - 1.0f), 2));
  eng->frame();
  eng->frame();
  EXPECT_EQ(c->carState.first, c->State_ExtremeSlowDown.first);
  EXPECT_TRUE(carCtrl->isCarInDecelerate);
  EXPECT_TRUE(c->stopLight->activeSelf());
  EXPECT_LT(CarController::carSpeed, 40.0f);
  // The slow rule: 2.5 times the span from the base (its floor) to the top per second.
  const float v0 = CarController::carSpeed;
  eng->frame();
  EXPECT_NEAR(CarController::carSpeed,
              std::max(v0 - 2.5f / 60.0f * (c->currentTopSpeed - c->extremeLowSpeed), c->extremeLowSpeed), 1e-3f);

  carTo(-7.8f);
  eng->frame();
  EXPECT_FALSE(carCtrl->isCarInDecelerate);
  EXPECT_FALSE(c->stopLight->activeSelf());
  eng->frame();
  EXPECT_EQ(c->carState.first, c->State_SpeedUp.first);
  EXPECT_TRUE(slow->isShow);  // the strip itself stays until it has passed
}

TEST_F(RoadEvents, ARunResetWithTheCarOnAStripLetsTheCarGo) {
  // Taken off the road by the reset, a strip must not keep the flames out (slow) or the
  // boost flag up into the next run.
  GameState::state = S::Play;
  CarController::carSpeed = 40.0f;
  const float carZ = car()->transform().position().z;
  for (Accelerate* strip : {static_cast<Accelerate*>(slow), boost}) {
    ASSERT_TRUE(strip->show(Vec3(0, 0, carZ - 1.0f), 2));
    eng->frame();
    ASSERT_TRUE(strip->flagIsCarIn);
    EXPECT_TRUE(strip->hide());
    EXPECT_FALSE(strip->flagIsCarIn);
    EXPECT_FALSE(carCtrl->isCarInDecelerate);
    EXPECT_FALSE(carCtrl->isCarInAccelerate);
    EXPECT_FALSE(car()->stopLight->activeSelf());
    eng->frame();
    EXPECT_EQ(danqi::state, danqi::State::show);  // the car controller lights the flames again
  }
}

TEST_F(RoadEvents, PatchesStayWithinTheirPoolAndARunResetClearsTheRoad) {
  // The car stands (a game-over window left open): a patch every 5 s, none scrolls away.
  CarController::carSpeed = 0.0f;
  auto* patches = RoadBad::instance->pool;
  const size_t prepared = patches->instanceCount();
  for (int i = 0; i < 60 * 40; ++i) eng->frame();
  EXPECT_EQ(patches->spawnedCount(), prepared);
  EXPECT_EQ(patches->instanceCount(), prepared);
  for (GameObject* p : patches->spawned(0)) {
    const Vec3 at = p->transform().localPosition();
    EXPECT_FLOAT_EQ(at.y, 0.08f);
    EXPECT_GE(at.z, 40.0f);
    EXPECT_LT(at.z, 100.0f);
    EXPECT_LE(std::fabs(at.x), 8.0f);
  }
  auto* lights = RoadEffect::instance->pool;
  EXPECT_GT(lights->spawnedCount(), 0u);
  RoadBad::instance->retry();
  RoadEffect::instance->retry();
  EXPECT_EQ(patches->spawnedCount(), 0u);
  EXPECT_EQ(lights->spawnedCount(), 0u);
  // At speed they scroll off and go back by themselves.
  CarController::carSpeed = 60.0f;
  for (int i = 0; i < 60 * 12; ++i) eng->frame();
  EXPECT_LE(patches->spawnedCount(), 1u);
}

// ------------------------------------------------------------------ nitro

class Nitro : public testsupport::EngineTest {
 protected:
  GameObject* car = nullptr;
  GameObject* fire = nullptr;
  GameObject* acc = nullptr;
  DanqiController* ctrl = nullptr;
  engine::ParticleSystem* emitters[4] = {};

  void SetUp() override {
    danqi::state = danqi::preState = danqi::State::Null;
    car = world().create("Car3(Clone)");
    GameObject* holder = world().create("danqiController", car);
    fire = world().create("danqi", holder);
    int k = 0;
    for (const char* side : {"left", "right"}) {
      GameObject* s = world().create(side, fire);
      for (const char* n : {"01", "02"}) emitters[k++] = world().create(n, s)->addComponent<engine::ParticleSystem>();
    }
    acc = world().create("AccEffect", holder);
    ctrl = holder->addComponent<DanqiController>();
    fire->addComponent<danqiScaleChange>();
    frames(1);
  }
  void TearDown() override { danqi::state = danqi::preState = danqi::State::Null; }
};

TEST_F(Nitro, AppliesOnlyChangesAfterTheFrame) {
  EXPECT_FALSE(fire->activeSelf());
  EXPECT_FALSE(acc->activeSelf());
  danqi::state = danqi::State::show;
  frames(1);
  EXPECT_TRUE(fire->activeSelf());
  EXPECT_EQ(danqi::preState, danqi::State::show);
  // Not a change: a fire switched off by hand stays off.
  fire->setActive(false);
  danqi::state = danqi::State::show;
  frames(1);
  EXPECT_FALSE(fire->activeSelf());
  for (auto* e : emitters) e->startSize = 2.0f;
  danqi::state = danqi::State::hide;
  frames(1);
  for (auto* e : emitters) EXPECT_FLOAT_EQ(e->startSize, 0.6f);

  ctrl->ShowAcc();
  EXPECT_TRUE(acc->activeSelf());
  ctrl->reset();
  EXPECT_EQ(danqi::state, danqi::State::hide);
  EXPECT_FALSE(acc->activeSelf());
}

TEST_F(Nitro, FlamesPulseByCarName) {
  struct Case {
    const char* name;
    int depth;
  };
  for (Case k : {Case{"Car1(Clone)", 1}, Case{"Car4(Clone)", 1}, Case{"Car5(Clone)", 2}, Case{"Car7(Clone)", 2},
                 Case{"Car8(Clone)", 0}, Case{"Car1", 0}})
    EXPECT_EQ(danqiScaleChange::judgeScaleFor(k.name), k.depth) << k.name;

  // Car3 pulses down to 0.6 or so and back to about 1.05, its root staying put.
  danqi::state = danqi::State::show;
  frames(2);  // lit after the first frame, started in the second
  auto* pulse = fire->getComponent<danqiScaleChange>();
  ASSERT_EQ(pulse->fuzhu_JudgeScale, 1);
  const float root = fire->transform().localPosition().z + fire->transform().localScale().z;
  float lo = 1.0f, hi = 1.0f;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    lo = std::min(lo, fire->transform().localScale().z);
    hi = std::max(hi, fire->transform().localScale().z);
    EXPECT_NEAR(fire->transform().localPosition().z + fire->transform().localScale().z, root, 1e-4f);
  }
  // 0.6 in exact steps of 0.05; float steps may stop one short, at 0.65.
  EXPECT_GE(lo, 0.6f - 1e-3f);
  EXPECT_LE(lo, 0.65f + 1e-3f);
  EXPECT_NEAR(hi, 1.05f, 0.011f);
}

}  // namespace
