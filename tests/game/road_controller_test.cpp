// The road controller: driven distance by state, the course of open stretches and
// tunnels with the level rise and the gear steps, the light fades and head lights, the
// coin, road-event and fog schedules, and the run reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/platform.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/pickups/gold_creater.h"
#include "game/pickups/pool_controllers.h"
#include "game/road/road.h"
#include "game/road/road_controller.h"
#include "game/road/road_ex.h"
#include "game/road/road_traffic.h"
#include "game/shared/game_state.h"
#include "game/shared/race_interface.h"
#include "support/engine_fixture.h"
#include "support/race_fixture.h"
#include "support/recording_doubles.h"
#include "support/road_statics.h"

using S = GameState::State;
using engine::GameObject;
using engine::Vec3;
using engine::Vec4;

namespace {

struct ShownEvent {
  int index;
  int lane;
  float z;
};

// What reaches the stand-ins below, in order.
struct RoadLog {
  std::vector<std::string> calls;
  std::vector<ShownEvent> shown;
  std::vector<int> goldTypes;
  int laneAnswer = -1;  // what the traffic registry answers for a road event's lane
};

// Stand-ins that record what the road controller asks of the coins, the magnets, the road
// events, the traffic registry and the interface.
class RecordingGolds : public GoldCreater {
 public:
  explicit RecordingGolds(RoadLog* log) : log_(log) {}
  void start() override { registerInstance(); }
  void createGold(int type, const Vec3& p) override {
    EXPECT_EQ(p, Vec3(0, 0, 200));
    log_->goldTypes.push_back(type);
    log_->calls.push_back("createGold");
  }
  void destroyAllGolds() override { log_->calls.push_back("destroyAllGolds"); }

 private:
  RoadLog* log_;
};

class RecordingMagnets : public MagnetPoolController {
 public:
  explicit RecordingMagnets(RoadLog* log) : log_(log) {}
  void awake() override { registerInstance(); }
  GameObject* InitEffect(float z) override {
    EXPECT_FLOAT_EQ(z, 170.0f);
    log_->calls.push_back("InitMagnet");
    return nullptr;
  }

 private:
  RoadLog* log_;
};

class RecordingRoadEx : public RoadEx {
 public:
  RecordingRoadEx(RoadLog* log, int index) : RoadEx(static_cast<RoadEx_Type>(index)), log_(log), index_(index) {}
  bool show(const Vec3& p, int lane) override {
    log_->shown.push_back({index_, lane, p.z});
    return true;
  }
  bool hide() override {
    log_->calls.push_back("hideRoadEx" + std::to_string(index_));
    return true;
  }

 private:
  RoadLog* log_;
  int index_;
};

class RecordingTraffic : public engine::Component, public RoadTraffic {
 public:
  explicit RecordingTraffic(RoadLog* log) : log_(log) {}
  void awake() override { RoadTraffic::instance = this; }
  int isCanCreateBlock() override { return log_->laneAnswer; }
  void ShowAiHeadLight() override { log_->calls.push_back("ShowAiHeadLight"); }
  void HideAiHeadLight() override { log_->calls.push_back("HideAiHeadLight"); }
  void onSwitchRoad() override { log_->calls.push_back("onSwitchRoad"); }

 private:
  RoadLog* log_;
};

class RecordingInterface : public testsupport::RecordingInterface {
 public:
  explicit RecordingInterface(RoadLog* log) : testsupport::RecordingInterface(nullptr), log_(log) {}
  void PlaySpeedUpAnimation() override { log_->calls.push_back("PlaySpeedUpAnimation"); }
  void showFog() override { log_->calls.push_back("showFog"); }
  void hideFog() override { log_->calls.push_back("hideFog"); }
  void hideMagnet() override { log_->calls.push_back("hideMagnet"); }

 private:
  RoadLog* log_;
};

class RoadCtrl : public ::testing::Test, public RoadLog {
 protected:
  std::unique_ptr<engine::Engine> eng;
  RoadController* rc = nullptr;
  Road* road = nullptr;
  Tunnel* tunnel = nullptr;
  CarController* carCtrl = nullptr;
  GameObject* headLights = nullptr;

  static inline const Vec4 kSceneAmbient{0.5f, 0.4f, 0.3f, 1.0f};
  engine::Material roadMat{"SeaRoad"}, tunnelMat{"Tunnel"};
  // The light now: the road material's colour, checked against the ambient light.
  Vec4 light() const {
    const Vec4 expectAmbient(Vec3(rc->fullAmbientLight) * roadMat.color.r, 1.0f);
    EXPECT_EQ(engine::RenderSettings::ambientLight, expectAmbient);
    EXPECT_EQ(tunnelMat.color, roadMat.color);
    return roadMat.color;
  }

  int count(const std::string& s) const {
    int n = 0;
    for (auto& c : calls) n += c == s;
    return n;
  }

  void SetUp() override {
    racetest::resetRaceStatics();
    RoadController::currentLevel = 0;
    eng = testsupport::makeEngine();
    engine::World& w = eng->world();

    // The player car sits on an object that never runs, so the test owns carSpeed; the
    // controller is the instance the road reaches.
    GameObject* cc = w.create("CarController");
    cc->setActive(false);
    carCtrl = cc->addComponent<CarController>();
    CarController::instance = carCtrl;
    GameObject* car = w.create("Car0(Clone)", cc);
    headLights = w.create("lights_headlights", car);
    headLights->setActive(false);
    carCtrl->currentCar = car->addComponent<Car>();
    carCtrl->currentCar->lights_headlights = headLights;

    GameObject* root = w.create("RoadController");
    GameObject* r = w.create("Road", root);
    for (const char* p : {"SeaRoadPart_01", "SeaRoadPart_02", "SeaRoadPart_03", "SeaRoadPart_04"}) w.create(p, r);
    road = r->addComponent<Road>();
    GameObject* t = w.create("Tunnel", root);
    for (const char* p : {"Tunnel_01", "Tunnel_02", "Tunnel_03", "Tunnel_04", "RuKou", "ChuKou"}) w.create(p, t);
    tunnel = t->addComponent<Tunnel>();
    rc = root->addComponent<RoadController>();
    rc->roadMats = {&roadMat, &tunnelMat};
    // The scene's own ambient, as its lighting rig sets it when the scene is built.
    engine::RenderSettings::ambientLight = kSceneAmbient;

    // The road events below the controller, by their names in roadxList order.
    const char* exNames[] = {"AccelerateRoad", "DecelerateRoad", "Rock"};
    for (int i = 0; i < RoadController::kRoadExCount; ++i)
      w.create(exNames[i], root)->addComponent<RecordingRoadEx>(static_cast<RoadLog*>(this), i);
    w.create("GoldCreater", root)->addComponent<RecordingGolds>(this);
    w.create("MagnetPool")->addComponent<RecordingMagnets>(this);
    w.create("AIController")->addComponent<RecordingTraffic>(this);
    w.create("UIController")->addComponent<RecordingInterface>(this);

    GameState::state = S::Tutorial;
    eng->frame();  // starts everything
    ASSERT_EQ(RoadController::instance, rc);
    rc->play();  // the race controller's play
    GameState::state = S::Play;
  }
  void TearDown() override {
    eng.reset();
    testsupport::resetRoadStatics();
  }

  // Drives `units` at `perFrame` units per frame (60 frames per second).
  void drive(float units, float perFrame = 1.0f) {
    CarController::carSpeed = perFrame * 60.0f;
    const int n = static_cast<int>(units / perFrame + 0.5f);
    for (int i = 0; i < n; ++i) eng->frame();
  }
  // Drives until the predicate holds (at most `limit` units); the distance driven.
  template <class P>
  float driveUntil(P pred, float perFrame = 1.0f, float limit = 200000.0f) {
    CarController::carSpeed = perFrame * 60.0f;
    float d = 0.0f;
    while (!pred() && d < limit) {
      eng->frame();
      d += perFrame;
    }
    return d;
  }
  static float z(const GameObject* o) { return o->transform().position().z; }
};

}  // namespace

// ------------------------------------------------------------------ reset and distance

TEST_F(RoadCtrl, PlayResetsTheRunOnOpenRoadAtLevelZero) {
  EXPECT_EQ(RoadController::currentLevel, 0);
  EXPECT_FLOAT_EQ(rc->distance, 0.0f);
  EXPECT_FLOAT_EQ(rc->currentLevelNeedDistance, 900.0f);
  EXPECT_FLOAT_EQ(rc->tunnelLength, 780.0f);
  EXPECT_FLOAT_EQ(rc->distanceToCountGold, 200.0f);
  EXPECT_FLOAT_EQ(rc->distanceToCountRoadEx, 150.0f);
  EXPECT_FLOAT_EQ(rc->distanceToCountFog, 1200.0f);
  EXPECT_EQ(rc->currentRoad, road);
  EXPECT_FALSE(tunnel->gameObject().activeSelf());
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(z(road->roadParts[i]), 50.0f + 100.0f * i);
  EXPECT_EQ(light(), Vec4(1, 1, 1, 1));
  for (const char* c : {"hideRoadEx0", "hideRoadEx1", "hideRoadEx2", "hideFog", "hideMagnet", "destroyAllGolds"})
    EXPECT_EQ(count(c), 1) << c;
}

TEST_F(RoadCtrl, DistanceGrowsByStateAndTheSchedulesRunOnlyInPlay) {
  struct Case {
    S state;
    bool distanceGrows;
  };
  const Case cases[] = {{S::Play, true},    {S::Tutorial, true}, {S::Pause, true},   {S::Over, true},
                        {S::Crash, false},  {S::Recover, false}, {S::Teaching, false}, {S::UI, false},
                        {S::Null, false}};
  for (const Case& c : cases) {
    rc->retry();
    GameState::state = c.state;
    drive(120);
    EXPECT_NEAR(rc->distance, c.distanceGrows ? 120.0f : 0.0f, 1e-2f) << stateName(c.state);
    const bool play = c.state == S::Play;
    EXPECT_NEAR(rc->normalRoadMoveFlag, play ? 120.0f : 0.0f, 1e-2f) << stateName(c.state);
    EXPECT_NEAR(rc->distanceToCountGold, play ? 80.0f : 200.0f, 1e-2f) << stateName(c.state);
  }
}

TEST_F(RoadCtrl, AtStandstillNoScheduleAdvances) {
  CarController::carSpeed = 0.0f;
  for (int i = 0; i < 600; ++i) eng->frame();
  EXPECT_FLOAT_EQ(rc->distanceToCountGold, 200.0f);
  EXPECT_FLOAT_EQ(rc->distanceToCountRoadEx, 150.0f);
  EXPECT_FLOAT_EQ(rc->distanceToCountFog, 1200.0f);
  EXPECT_TRUE(goldTypes.empty());
  EXPECT_FLOAT_EQ(rc->showFogTimeFlag, 15.0f);
  EXPECT_FLOAT_EQ(rc->distance, 0.0f);
}

// ------------------------------------------------------------------ the course

TEST_F(RoadCtrl, TheCourseFollowsTheTableAndTheLevelStopsAtFiveWhileStretchesGrow) {
  struct Leg {
    float open;
    int level;
    float tunnel;
  };
  const Leg expected[] = {{900, 0, 780},    {2300, 1, 1280},  {4200, 2, 1780},  {6600, 3, 2280},  {9500, 4, 2780},
                          {12900, 5, 3280}, {16800, 5, 3280}, {21200, 5, 3280}, {26100, 5, 3280}};
  const float step = 10.0f;
  for (const Leg& leg : expected) {
    const int level = RoadController::currentLevel;
    const float open = driveUntil([&] { return rc->isInTunnel; }, step);
    EXPECT_NEAR(open, leg.open, step) << "open stretch at level " << leg.level;
    EXPECT_EQ(level, leg.level);
    EXPECT_EQ(rc->currentRoad, tunnel);

    carCtrl->isTimeToShift = false;
    const int switches = count("onSwitchRoad");
    const float inside = driveUntil([&] { return !rc->isInTunnel; }, step);
    EXPECT_NEAR(inside, leg.tunnel, step) << "tunnel after level " << leg.level;
    EXPECT_TRUE(carCtrl->isTimeToShift) << "a gear step at each exit";
    EXPECT_EQ(count("onSwitchRoad"), switches + 1);
    // With one road object the same road comes back after every tunnel.
    EXPECT_EQ(rc->currentRoad, road);
    EXPECT_TRUE(road->gameObject().activeSelf());
  }
  EXPECT_EQ(RoadController::currentLevel, 5);
  EXPECT_EQ(count("PlaySpeedUpAnimation"), 9);
}

TEST_F(RoadCtrl, TheFirstCycleStepByStep) {
  // Open road: tunnel placed beyond the road with its entrance at 600.
  drive(599);
  EXPECT_FALSE(tunnel->gameObject().activeSelf());
  drive(1);
  ASSERT_TRUE(tunnel->gameObject().activeSelf());
  EXPECT_EQ(rc->currentRoad, tunnel);
  EXPECT_TRUE(tunnel->showRuKou);
  EXPECT_TRUE(road->isNeedHide);
  // The tunnel begins exactly where the open road ends.
  const float farthestRoadZ = z(road->roadParts[(road->currentPartIndex + 3) % 4]);
  EXPECT_NEAR(z(tunnel->roadParts[0]), farthestRoadZ + 100.0f, 1e-2f);
  EXPECT_NEAR(z(tunnel->roadParts[0]), 900.0f - 600.0f + 50.0f, 1e-2f);

  // Head lights, tunnel flag and the fade down at 800.
  drive(199);
  EXPECT_FALSE(headLights->activeSelf());
  EXPECT_FALSE(rc->flagInTunnel);
  drive(1);
  EXPECT_TRUE(headLights->activeSelf());
  EXPECT_TRUE(rc->flagInTunnel);
  EXPECT_TRUE(rc->flagLightToLow);
  EXPECT_EQ(count("ShowAiHeadLight"), 1);

  // From the next frame on the light steps down 0.003 a frame to 0.7 and stays there.
  drive(99);
  EXPECT_NEAR(rc->lightValue, 1.0f - 0.003f * 99, 1e-4f);
  EXPECT_FALSE(rc->isInTunnel);
  drive(1);
  EXPECT_TRUE(rc->isInTunnel);  // 900
  EXPECT_FALSE(road->gameObject().activeSelf()) << "the open road has passed and gone";
  drive(50);
  EXPECT_FLOAT_EQ(rc->lightValue, 0.7f);
  EXPECT_FALSE(rc->flagLightToLow);
  EXPECT_EQ(light(), Vec4(0.7f, 0.7f, 0.7f, 1.0f));

  // In the tunnel: at 780 - 300 the exit shows, the open road is placed, the level rises.
  drive(429);
  EXPECT_EQ(RoadController::currentLevel, 0);
  EXPECT_FALSE(tunnel->showChuKou);
  drive(1);
  EXPECT_EQ(RoadController::currentLevel, 1);
  EXPECT_TRUE(tunnel->showChuKou);
  EXPECT_TRUE(tunnel->isNeedHide);
  EXPECT_EQ(rc->currentRoad, road);
  EXPECT_TRUE(road->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(rc->currentLevelNeedDistance, 2300.0f);
  const float farthestTunnelZ = z(tunnel->roadParts[tunnel->showChuKouIndex]);
  EXPECT_NEAR(z(road->roadParts[0]), farthestTunnelZ + 100.0f, 1e-2f);
  EXPECT_NEAR(z(tunnel->chukou), farthestTunnelZ, 1e-2f);

  // At 780 - 50 the lights go off and the light fades back up 0.01 a frame.
  drive(249);
  EXPECT_TRUE(headLights->activeSelf());
  drive(1);
  EXPECT_FALSE(headLights->activeSelf());
  EXPECT_FALSE(rc->flagInTunnel);
  EXPECT_TRUE(rc->flagLightToHight);
  EXPECT_EQ(count("HideAiHeadLight"), 1);
  drive(10);
  EXPECT_NEAR(rc->lightValue, 0.8f, 1e-3f);

  // At 780 the car is out: a gear step, the banner, the traffic told.
  carCtrl->isTimeToShift = false;
  drive(39);
  EXPECT_TRUE(rc->isInTunnel);
  EXPECT_FALSE(carCtrl->isTimeToShift);
  drive(1);
  EXPECT_FALSE(rc->isInTunnel);
  EXPECT_TRUE(carCtrl->isTimeToShift);
  EXPECT_FLOAT_EQ(rc->tunnelLength, 1280.0f);
  drive(30);
  EXPECT_FLOAT_EQ(rc->lightValue, 1.0f);
  EXPECT_EQ(light(), Vec4(1, 1, 1, 1));
}

TEST_F(RoadCtrl, TheSchedulesRestartAtTheNewLevelWhenItRises) {
  rc->distanceToInitGold = {200, 230, 200, 200, 200, 200};
  driveUntil([&] { return RoadController::currentLevel == 1; }, 10.0f);
  EXPECT_FLOAT_EQ(rc->distanceToCountGold, 230.0f);
  EXPECT_FLOAT_EQ(rc->distanceToCountRoadEx, 170.0f);
  EXPECT_FLOAT_EQ(rc->distanceToCountFog, 1200.0f);
  EXPECT_FLOAT_EQ(rc->showFogTimeFlag, 15.0f);
  // The next coin pattern is due 230 units on.
  const size_t before = goldTypes.size();
  drive(220, 10.0f);
  EXPECT_EQ(goldTypes.size(), before);
  drive(20, 10.0f);
  EXPECT_EQ(goldTypes.size(), before + 1);
}

TEST_F(RoadCtrl, RetryInTheMiddleOfATunnelRestoresLightHidesTheTunnelAndPutsTheRoadBackAtFifty) {
  driveUntil([&] { return tunnel->showChuKou; });  // deep in the first tunnel, exit shown
  ASSERT_TRUE(rc->isInTunnel);
  ASSERT_LT(rc->lightValue, 0.8f);
  rc->retry();

  EXPECT_FLOAT_EQ(rc->lightValue, 1.0f);
  EXPECT_EQ(light(), Vec4(1, 1, 1, 1));
  EXPECT_FALSE(rc->flagLightToLow);
  EXPECT_FALSE(rc->isInTunnel);
  EXPECT_FALSE(rc->flagInTunnel);
  EXPECT_EQ(RoadController::currentLevel, 0);
  EXPECT_FALSE(tunnel->gameObject().activeSelf());
  EXPECT_FALSE(tunnel->showRuKou);
  EXPECT_FALSE(tunnel->showChuKou);
  EXPECT_FALSE(tunnel->rukou->activeSelf());
  EXPECT_FALSE(tunnel->chukou->activeSelf());
  for (auto* p : tunnel->roadParts) EXPECT_TRUE(p->activeSelf());
  EXPECT_EQ(rc->currentRoad, road);
  EXPECT_TRUE(road->gameObject().activeSelf());
  EXPECT_FALSE(road->isNeedHide);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(z(road->roadParts[i]), 50.0f + 100.0f * i);

  // And the new run follows the same course again.
  const float open = driveUntil([&] { return rc->isInTunnel; }, 10.0f);
  EXPECT_NEAR(open, 900.0f, 10.0f);
}

TEST_F(RoadCtrl, PauseResumeAndRecoveryLeaveTheRunAlone) {
  drive(450);
  const float d = rc->distance, g = rc->distanceToCountGold;
  rc->pause();
  rc->resume();
  rc->onRecoverEnter();
  EXPECT_FLOAT_EQ(rc->distance, d);
  EXPECT_FLOAT_EQ(rc->distanceToCountGold, g);
}

// ------------------------------------------------------------------ schedules

TEST_F(RoadCtrl, ACoinPatternIsDueEveryTwoHundredUnitsWithAnOccasionalMagnet) {
  rc->magnetProbability = {1, 1, 1, 1, 1, 1};
  // A pattern is due once the countdown drops below zero, that is with the frame after
  // 200 units; what the frame drove beyond that is not carried over.
  drive(199, 1.0f);
  EXPECT_EQ(goldTypes.size(), 0u);
  drive(3, 1.0f);
  EXPECT_EQ(goldTypes.size(), 1u);
  drive(400, 1.0f);
  EXPECT_EQ(goldTypes.size(), 2u);
  drive(2, 1.0f);
  EXPECT_EQ(goldTypes.size(), 3u);
  EXPECT_EQ(count("InitMagnet"), 3);
  for (int t : goldTypes) EXPECT_TRUE(t >= 0 && t <= 5) << t;

  rc->magnetProbability = {0, 0, 0, 0, 0, 0};
  drive(203, 1.0f);
  EXPECT_EQ(goldTypes.size(), 4u);
  EXPECT_EQ(count("InitMagnet"), 3);
}

TEST_F(RoadCtrl, CoinPatternTypesCoverAllSix) {
  rc->distanceToInitGold = {10, 10, 10, 10, 10, 10};
  drive(880, 1.0f);
  std::vector<int> seen(6, 0);
  for (int t : goldTypes) seen[static_cast<size_t>(t)]++;
  for (int t = 0; t < 6; ++t) EXPECT_GT(seen[static_cast<size_t>(t)], 0) << t;
}

TEST_F(RoadCtrl, AFailedRoadEventRollStillRestartsAtFullSpacing) {
  rc->roadExProbability = {0, 0, 0, 0, 0, 0};
  drive(151);
  EXPECT_TRUE(shown.empty());
  EXPECT_NEAR(rc->distanceToCountRoadEx, 150.0f, 1e-3f);
  drive(150);
  EXPECT_NEAR(rc->distanceToCountRoadEx, 0.0f, 1e-3f);
  drive(1);
  EXPECT_TRUE(shown.empty());
  EXPECT_NEAR(rc->distanceToCountRoadEx, 150.0f, 1e-3f);
}

TEST_F(RoadCtrl, TheRoadBlockNeedsASideLaneFromTheTraffic) {
  rc->roadExProbability = {1, 1, 1, 1, 1, 1};
  rc->distanceToInitRoadEx = {5, 5, 5, 5, 5, 5};
  for (int lane : {-1, 0, 1, 2, 3, 4}) {
    laneAnswer = lane;
    shown.clear();
    drive(600, 1.0f);  // about a hundred rolls, all before the tunnel
    ASSERT_FALSE(shown.empty());
    std::vector<int> seen(3, 0);
    for (const ShownEvent& e : shown) {
      EXPECT_EQ(e.lane, lane);
      EXPECT_FLOAT_EQ(e.z, 190.0f);
      seen[static_cast<size_t>(e.index)]++;
    }
    const bool blockAllowed = lane != -1 && lane != 2;
    EXPECT_GT(seen[0], 0) << lane;
    EXPECT_GT(seen[1], 0) << lane;
    EXPECT_EQ(seen[2] > 0, blockAllowed) << lane;
    rc->retry();
  }
}

TEST_F(RoadCtrl, OneFogRollPerCountdownThenFifteenSecondsWithout) {
  rc->fogProbability = {1, 1, 1, 1, 1, 1};
  rc->distanceToInitFog = {100, 100, 100, 100, 100, 100};
  rc->retry();
  drive(100);
  EXPECT_EQ(count("showFog"), 0);
  drive(2);
  EXPECT_EQ(count("showFog"), 1);
  // 15 seconds (900 frames) of play without rolls, then a new 100-unit countdown.
  drive(890);
  EXPECT_EQ(count("showFog"), 1);
  EXPECT_LT(rc->showFogTimeFlag, 15.0f);
  drive(20);
  EXPECT_FLOAT_EQ(rc->showFogTimeFlag, 15.0f);
  EXPECT_GT(rc->distanceToCountFog, 80.0f);
  EXPECT_EQ(count("showFog"), 1);
  drive(100);
  EXPECT_EQ(count("showFog"), 2);
}

TEST_F(RoadCtrl, AtLevelsZeroAndOneTheFogWindowShowsNothingButStillBlocksRolls) {
  rc->distanceToInitFog = {100, 100, 100, 100, 100, 100};
  rc->retry();
  drive(110);
  EXPECT_EQ(count("showFog"), 0);
  EXPECT_LT(rc->distanceToCountFog, 0.0f);
  EXPECT_LT(rc->showFogTimeFlag, 15.0f);
  // The window is running: raising the chance now changes nothing until it closes.
  rc->fogProbability = {1, 1, 1, 1, 1, 1};
  drive(600);
  EXPECT_EQ(count("showFog"), 0);
}

// ------------------------------------------------------------------ wiring

TEST_F(RoadCtrl, WithNothingElseOnTheRoadTheCourseRunsAsBefore) {
  for (engine::Component* c : std::vector<engine::Component*>{GoldCreater::instance, MagnetPoolController::instance,
                                                              dynamic_cast<engine::Component*>(RoadTraffic::instance),
                                                              dynamic_cast<engine::Component*>(RaceInterface::instance)})
    eng->world().destroy(&c->gameObject());
  for (int i = 0; i < RoadController::kRoadExCount; ++i) eng->world().destroy(&RoadController::roadExAt(i)->gameObject());
  eng->frame();
  const float open = driveUntil([&] { return rc->isInTunnel; }, 10.0f);
  EXPECT_NEAR(open, 900.0f, 10.0f);
  const float inside = driveUntil([&] { return !rc->isInTunnel; }, 10.0f);
  EXPECT_NEAR(inside, 780.0f, 10.0f);
}

TEST_F(RoadCtrl, TheScenesOwnAmbientIsTheFullLightAtEveryReset) {
  EXPECT_EQ(rc->fullAmbientLight, kSceneAmbient);
  EXPECT_EQ(engine::RenderSettings::ambientLight, kSceneAmbient);
  driveUntil([&] { return rc->isInTunnel; });
  ASSERT_LT(rc->lightValue, 0.8f);
  rc->retry();
  EXPECT_EQ(engine::RenderSettings::ambientLight, kSceneAmbient);
}

TEST_F(RoadCtrl, LeavingTheSceneInATunnelLeavesTheNextScenesAmbient) {
  driveUntil([&] { return rc->isInTunnel; });
  ASSERT_LT(rc->lightValue, 0.8f);
  // The next scene was built (and set its own ambient) before this one goes.
  const Vec4 next(0.6f, 0.6f, 0.7f, 1.0f);
  engine::RenderSettings::ambientLight = next;
  eng->world().destroy(&rc->gameObject());
  eng->frame();
  EXPECT_EQ(RoadController::instance, nullptr);
  EXPECT_EQ(engine::RenderSettings::ambientLight, next);
}

// ------------------------------------------------------------------ in the race

#include "game/scenes/race_rig.h"
#include "game/scenes/road_data.h"

namespace {
class RoadInRace : public racetest::RaceFixture {
 protected:
  void SetUp() override {
    RaceFixture::SetUp();
    RoadController::currentLevel = 0;
    buildPoolRoot();
    buildRaceRig(world(), false);
    road = scenes::buildRoad(world(), nullptr);
    // No road events: the car drives with no input, and a road block would wreck it.
    road.controller->roadExProbability = {0, 0, 0, 0, 0, 0};
    buildRace();
  }
  void TearDown() override {
    RaceFixture::TearDown();
    engine::RenderSettings::reset();
  }
  scenes::RoadObjects road;
};
}  // namespace

TEST_F(RoadInRace, FiveMinutesWithNoInputDriveThreeTunnelsOnCourseEachExitAGearStep) {
  struct Crossing {
    float distance;
    bool enters;
  };
  struct GearChange {
    float distance;
    int gear;
  };
  std::vector<Crossing> crossings;
  std::vector<GearChange> gears;
  bool inTunnel = false;
  int lastGear = car()->gearIndex;
  for (int f = 0; f < 300 * 60; ++f) {
    eng->frame();
    RoadController* rc = RoadController::instance;
    ASSERT_NE(rc, nullptr);
    if (rc->isInTunnel != inTunnel) {
      inTunnel = rc->isInTunnel;
      crossings.push_back({rc->distance, inTunnel});
    }
    if (car()->gearIndex != lastGear) {
      lastGear = car()->gearIndex;
      gears.push_back({rc->distance, lastGear});
    }
  }
  // Entries and exits at the course's distances: 900 + 780, then 2300 + 1280, 4200 + 1780.
  // The run's distance is a float sum of about a unit a frame, so it drifts by a few
  // hundredths of a percent from the per-stretch counters.
  const float expected[] = {900, 1680, 3980, 5260, 9460, 11240};
  ASSERT_GE(crossings.size(), 6u) << "three tunnels in five minutes";
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(crossings[i].enters, i % 2 == 0) << i;
    EXPECT_NEAR(crossings[i].distance, expected[i], 1.0f + expected[i] * 5e-4f) << i;
  }
  // One gear up after each exit, before the next tunnel, and at no other time.
  ASSERT_GE(gears.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(gears[k].gear, static_cast<int>(k + 1));
    EXPECT_GE(gears[k].distance, crossings[2 * k + 1].distance) << k;
    if (crossings.size() > 2 * k + 2) {
      EXPECT_LT(gears[k].distance, crossings[2 * k + 2].distance) << k;
    }
  }
  EXPECT_EQ(gears.size(), crossings.size() / 2);
}

TEST_F(RoadInRace, TheRigsAmbientLightsTheRaceDimsInTheTunnelAndStaysBehindWithIt) {
  EXPECT_EQ(engine::RenderSettings::ambientLight, kRaceAmbientLight) << "after the run's reset";
  RoadController* rc = RoadController::instance;
  ASSERT_NE(rc, nullptr);
  for (int f = 0; f < 120 * 60 && !(rc->isInTunnel && rc->lightValue <= RoadController::kTunnelLight); ++f)
    eng->frame();
  ASSERT_TRUE(rc->isInTunnel);
  const Vec4 dimmed(Vec3(kRaceAmbientLight) * RoadController::kTunnelLight, 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(engine::RenderSettings::ambientLight[i], dimmed[i], 1e-5f) << i;

  // Leaving for a scene that lights itself: its ambient, set while it was being built,
  // is the one it shows.
  const Vec4 hallAmbient(0.5f, 0.52f, 0.6f, 1.0f);
  world().registerScene("Scene_Next", [&](engine::SceneBuild& b) {
    b.step([&](engine::World&) { engine::RenderSettings::ambientLight = hallAmbient; });
  });
  world().loadSceneAsync("Scene_Next");
  for (int f = 0; f < 20 && world().activeScene() != "Scene_Next"; ++f) eng->frame();
  ASSERT_EQ(world().activeScene(), "Scene_Next");
  eng->frame();
  EXPECT_EQ(RoadController::instance, nullptr);
  EXPECT_EQ(engine::RenderSettings::ambientLight, hallAmbient);
}
