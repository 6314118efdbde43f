// The recycled road pieces: placement, recycling, leaving, the tunnel's entrance and exit,
// and how the after-frame step reacts to the race state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/race/car_controller.h"
#include "game/race/game_state.h"
#include "game/road/road.h"
#include "support/race_fixture.h"

using S = GameState::State;
using engine::GameObject;
using engine::Vec3;

namespace {

class RoadPieces : public ::testing::Test {
 protected:
  std::unique_ptr<engine::Engine> eng;

  void SetUp() override {
    racetest::resetRaceStatics();
    eng = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(60));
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
