// The player car's speed model: prioritised speed states gathered in a frame and applied
// after it, the speed rules, the gear table with its extra shifts, the recovery, the
// moving averages and the reset.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/race_fixture.h"

using racetest::RaceFixture;
using S = GameState::State;

namespace {

// Length of one frame in seconds. The speed rules are rates per second, so a single frame's
// expected change is the rate times this.
constexpr float kDt = 1.0f / 60.0f;

// Makes speed requests during the frame, as the car controller and the road strips do.
class Requester : public engine::Component {
 public:
  // Runs on every update until it is set to nullptr, so a test that fills it must also empty it.
  std::function<void()> each;
  void update() override {
    if (each) each();
  }
};

// One car on its own in Play, no controllers: the tests make every request themselves.
class CarAlone : public RaceFixture {
 protected:
  Car* car = nullptr;
  Requester* req = nullptr;

  // Sets Play before the car exists, then runs one frame and empties the log, so the exact call
  // lists compared later hold only what the test body caused.
  void SetUp() override {
    RaceFixture::SetUp();
    GameState::state = S::Play;
    car = racetest::buildCar(world(), nullptr, "Car0(Clone)", CarTuning{})->getComponent<Car>();
    req = world().create("Requester")->addComponent<Requester>();
    ui = world().create("UIController")->addComponent<testsupport::RecordingInterface>(&calls);
    eng->frame();
    calls.clear();
  }
  // Runs frames in which the requester makes the given requests, in order, every frame.
  void requestEachFrame(std::vector<Pair> states, int n = 1) {
    // Requests go out in list order within one update, which lets a test choose which of two
    // rivals comes first.
    req->each = [this, states] {
      for (auto s : states) car->setCarState(s);
    };
    frames(n);
    // Later frames then make no request. The state applied last stays in force, which is how the
    // speed tests keep climbing or braking over many frames.
    req->each = nullptr;
  }
};

}  // namespace

// ------------------------------------------------------------------ defaults and reset

TEST_F(CarAlone, CarZeroKeepsEveryDefaultAndStartsAtRestInGearZero) {
  const std::vector<std::pair<int, int>> gears = {{20, 35}, {25, 40}, {30, 45}, {30, 50}, {35, 55}, {35, 60}};
  // Asserted, not expected, because the loop below indexes both tables by this size.
  ASSERT_EQ(car->gearSpeedPairs.size(), gears.size());
  for (size_t i = 0; i < gears.size(); ++i) {
    EXPECT_EQ(car->gearSpeedPairs[i].first, gears[i].first);
    EXPECT_EQ(car->gearSpeedPairs[i].second, gears[i].second);
  }
  EXPECT_EQ(car->blood, 1);
  EXPECT_EQ(car->originBlood, 1);
  EXPECT_FLOAT_EQ(car->speedUpSensitivity, 0.1f);
  EXPECT_FLOAT_EQ(car->deceleration, 0.5f);
  EXPECT_FLOAT_EQ(car->sensitivity, 20.0f);
  EXPECT_EQ(car->gear(), 0);
  EXPECT_FLOAT_EQ(car->baseSpeed(), 20.0f);
  EXPECT_FLOAT_EQ(car->topSpeed(), 35.0f);
  EXPECT_FLOAT_EQ(car->extremeLowSpeed, 20.0f);
  // The boost target is the gear's top plus 25: 35 + 25 = 60 in gear 0.
  EXPECT_FLOAT_EQ(car->extremeHighSpeed, 60.0f);
  EXPECT_FLOAT_EQ(car->birthPos, 6.0f);
  EXPECT_EQ(car->transform().position(), engine::Vec3(0.0f, 0.2f, 6.0f));
  EXPECT_NE(car->wheel_L, nullptr);
  EXPECT_NE(car->initPoint_front, nullptr);
}

// Two pairs are fewer than the six gears, so applyTuning ignores that table only; the lives from
// the same tuning still arrive.
TEST_F(CarAlone, TuningWithTooFewGearsKeepsTheDefaultTable) {
  CarTuning t;
  t.gearSpeedPairs = {{10, 20}, {20, 30}};
  t.blood = 3;
  Car probe;
  probe.applyTuning(t);
  EXPECT_EQ(probe.gearSpeedPairs.size(), 6u);
  EXPECT_EQ(probe.blood, 3);
}

// Every value is first moved off its default, so each check below can pass only if reset() wrote
// it. The exception is the headlights, which are merely found off.
TEST_F(CarAlone, ResetRestoresLivesGearSpeedAndPose) {
  car->blood = 0;
  car->gearIndex = 4;
  car->shiftUpExIndex = 3;
  car->currentBaseSpeed = 35;
  car->steeringAngle = 0.7f;
  car->recover_Zoffset = -10;
  // The slot and the running sum are changed together, as they must agree: one sample of 40 gives
  // a sum of 40.
  car->gravityQueue[2] = 40;
  car->preAllOfGravities = 40;
  car->carState = car->State_ExtremeSpeedUp;
  car->transform().setPosition(engine::Vec3(5, 3, 1));
  car->transform().setRotation(engine::eulerDegrees(0, 30, 0));
  car->stopLight->setActive(true);
  car->shadow->setActive(false);
  CarController::carSpeed = 44;

  car->reset();

  EXPECT_EQ(car->blood, 1);
  EXPECT_EQ(car->gear(), 0);
  EXPECT_EQ(car->shiftUpExIndex, 0);
  EXPECT_FLOAT_EQ(car->baseSpeed(), 20.0f);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 0.0f);
  EXPECT_FLOAT_EQ(car->steeringAngle, 0.0f);
  EXPECT_FLOAT_EQ(car->recover_Zoffset, 0.0f);
  EXPECT_EQ(car->preAllOfGravities, 0);
  EXPECT_EQ(car->gravityQueue[2], 0);
  // -1 is none of the ids the requests in these tests apply (0, 1, 4, 5 and 6), so no speed state
  // is left active.
  EXPECT_EQ(car->carState.first, -1);
  EXPECT_EQ(car->transform().position(), engine::Vec3(0.0f, 0.2f, 6.0f));
  EXPECT_EQ(car->transform().rotation(), engine::identityQuat());
  EXPECT_FALSE(car->stopLight->activeSelf());
  EXPECT_TRUE(car->shadow->activeSelf());
  EXPECT_FALSE(car->lights_headlights->activeSelf());
}

// The last argument of buildCar leaves the parts out, so each call here must cope with null
// wheels. The spin still falls by 1.5 a frame, 10 - 3 x 1.5 = 5.5, and reset() leaves that value
// alone.
TEST_F(RaceFixture, ACarWithoutItsPartsStillDrivesResetsAndSpinsDown) {
  GameState::state = S::Play;
  auto* bare = racetest::buildCar(world(), nullptr, "Bare", CarTuning{}, false)->getComponent<Car>();
  eng->frame();
  EXPECT_EQ(bare->wheel_L, nullptr);
  bare->steering(engine::Vec3(1, 0, 0));
  bare->steeringBtnClick(true, false, false);
  GameState::state = S::Crash;
  bare->crashPreSpeed = 10;
  frames(3);
  bare->reset();
  EXPECT_FLOAT_EQ(bare->crashPreSpeed, 5.5f);
}

TEST_F(CarAlone, WheelsSpinDownAfterACrash) {
  GameState::state = S::Crash;
  car->crashPreSpeed = 4.0f;
  frames(2);  // 2.5, then 1 degree
  EXPECT_FLOAT_EQ(car->crashPreSpeed, 1.0f);
  frames(1);  // still above 0 when read: one last step to -0.5
  EXPECT_FLOAT_EQ(car->crashPreSpeed, -0.5f);
  // Read at -0.5, the spin is no longer above 0, so it is set to 0 and the wheel does not turn.
  // That is why the angle below adds up three steps, not four.
  frames(1);
  EXPECT_FLOAT_EQ(car->crashPreSpeed, 0.0f);
  const engine::Vec3 e = car->wheel_L->transform().localEulerAngles();
  EXPECT_NEAR(e.x, 3.0f, 1e-3f);  // 2.5 + 1 - 0.5
}

// ------------------------------------------------------------------ speed states

struct PriorityCase {
  const char* name;
  std::vector<int> requests;  // indices into the car's six states
  // The state's id, not its index: index 3 has id 4, while indices 1 and 2 have ids 0 and 1.
  int wantId;
};
// GoogleTest finds this by argument lookup and prints the case's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const PriorityCase& c, std::ostream* os) { *os << c.name; }

class SpeedStatePriority : public CarAlone, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(SpeedStatePriority, TheFramesWinningRequestIsAppliedAfterTheFrame) {
  // The order here gives the case indices their meaning, so a state added in the middle shifts
  // every case after it.
  const Pair states[] = {car->State_Null, car->State_SpeedUp, car->State_SlowDown, car->State_ExtremeSpeedUp,
                         car->State_ExtremeSlowDown, car->State_Brake};
  std::vector<Pair> reqs;
  for (int i : GetParam().requests) reqs.push_back(states[i]);
  requestEachFrame(reqs);
  EXPECT_EQ(car->carState.first, GetParam().wantId);
}

// A request replaces the pending one only if its priority is strictly higher. In {3, 5, 4} the
// boost is pending, the brake replaces it and the slow strip is dropped, leaving id 6. The names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Car, SpeedStatePriority,
    ::testing::Values(PriorityCase{"BoostBeatsControllerRequestedAfter", {1, 3}, 4},
                      PriorityCase{"BoostBeatsControllerRequestedBefore", {3, 1}, 4},
                      PriorityCase{"BoostThenSlowStripFirstWins", {3, 4}, 4},
                      PriorityCase{"SlowStripThenBoostFirstWins", {4, 3}, 5},
                      PriorityCase{"EqualPriorityFirstWins", {2, 1}, 1},
                      PriorityCase{"BrakeBeatsAll", {3, 5, 4}, 6},
                      PriorityCase{"LowerAfterHigherDropped", {5, 1}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The boost outranks SpeedUp only inside its own frame. In the next frame the lower request wins,
// and the boost's id 4 moves to carPreState.
TEST_F(CarAlone, ARequestOfAnEarlierFrameDoesNotOutrankTheNextFrame) {
  requestEachFrame({car->State_ExtremeSpeedUp});
  requestEachFrame({car->State_SpeedUp});
  EXPECT_EQ(car->carState.first, 0);
  EXPECT_EQ(car->carPreState.first, 4);
}

TEST_F(CarAlone, PrioritiesHoldAfterHoursOfGameTime) {
  // 10800 seconds on the game clock; the boost must still beat a SpeedUp requested after it in the
  // same frame.
  engine::Time::scaledTime = 3.0 * 3600.0;
  requestEachFrame({car->State_ExtremeSpeedUp, car->State_SpeedUp});
  EXPECT_EQ(car->carState.first, 4);
}

// What is played depends on the state left as well as the one entered, so the steps form a chain
// and cannot be reordered without changing the expected lists.
TEST_F(CarAlone, EntryActionsTellTheInterfaceAndSoundAndArePausedSilently) {
  requestEachFrame({car->State_SpeedUp});
  EXPECT_EQ(calls, (std::vector<std::string>{"play:7"}));
  calls.clear();
  requestEachFrame({car->State_ExtremeSpeedUp});
  EXPECT_EQ(calls, (std::vector<std::string>{"ui.onAccelerateRoadEnter", "stopAll", "play:8"}));
  EXPECT_FALSE(car->isExtremeSpeedUpToSlowOver);
  calls.clear();
  requestEachFrame({car->State_ExtremeSlowDown});
  EXPECT_EQ(calls, (std::vector<std::string>{"stopAll", "play:9", "ui.onAccelerateRoadExit", "stop:8", "play:27"}));
  calls.clear();
  requestEachFrame({car->State_SpeedUp});
  // The first SpeedUp gave play:7 alone. Coming from the slow strip, it also stops sound 9, which
  // that strip started, and plays 27.
  EXPECT_EQ(calls, (std::vector<std::string>{"play:7", "stop:9", "play:27"}));
  calls.clear();

  // Requested in the last Play frame, applied as the pause lands: no sound, no notice.
  req->each = [this] {
    car->setCarState(car->State_ExtremeSpeedUp);
    GameState::state = S::Pause;
  };
  frames(1);
  req->each = nullptr;
  // The pause silences the entry actions only; the state itself still changes.
  EXPECT_EQ(car->carState.first, 4);
  EXPECT_TRUE(calls.empty());
}

// The brake acts in the very frame it is requested, 31 to 20, where the slow strip needs many
// frames.
TEST_F(CarAlone, BrakeSetsTheBaseSpeed) {
  CarController::carSpeed = 31;
  requestEachFrame({car->State_Brake});
  EXPECT_FLOAT_EQ(CarController::carSpeed, 20.0f);
}

// ------------------------------------------------------------------ speed rules

TEST_F(CarAlone, SpeedUpClimbsAtATenthOfTheGearSpanAndHoldsTheTop) {
  // The state is applied after this frame, so the frame itself adds no speed and the 60 that
  // follow give the whole 0.1 x (35 - 20) = 1.5.
  requestEachFrame({car->State_SpeedUp});
  ASSERT_EQ(car->carState.first, 0);
  frames(60);
  EXPECT_NEAR(CarController::carSpeed, 1.5f, 1e-4f);
  // One frame adds 0.025, which would reach 35.015, so the result shows the clamp at the top.
  CarController::carSpeed = 34.99f;
  frames(1);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 35.0f);
  frames(10);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 35.0f);
}

TEST_F(CarAlone, BoostClosesOnTopPlus25ThenEasesBackToTheTop) {
  CarController::carSpeed = 35;
  requestEachFrame({car->State_ExtremeSpeedUp});
  frames(1);
  // 2.5 x (60 - 20) per second
  EXPECT_NEAR(CarController::carSpeed, 35.0f + 100.0f * kDt, 1e-3f);
  // At 100 per second the gap of 25 closes in 15 frames; the rest show that the speed holds at 60.
  frames(60);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 60.0f);

  requestEachFrame({car->State_SpeedUp});
  frames(60);
  // falls at 0.1 x (35 - 20) = 1.5 per second while above the top
  EXPECT_NEAR(CarController::carSpeed, 60.0f - 1.5f, 0.05f);
  // Only 0.01 above the top, less than the 0.025 one frame takes off, so the speed passes under it
  // to 34.985 instead of stopping there.
  CarController::carSpeed = 35.01f;
  frames(1);
  EXPECT_NEAR(CarController::carSpeed, 35.01f - 1.5f * kDt, 1e-4f);
  frames(1);  // below the top: climbs again and is then held
  frames(5);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 35.0f);
}

TEST_F(CarAlone, SlowStripBrakesToTheBaseSpeed) {
  CarController::carSpeed = 35;
  requestEachFrame({car->State_ExtremeSlowDown});
  frames(1);
  // 2.5 x (35 - 20) per second
  EXPECT_NEAR(CarController::carSpeed, 35.0f - 37.5f * kDt, 1e-3f);
  // The gap of 15 closes at 0.625 a frame, so 24 frames in all are enough and the others show it
  // does not fall below the base.
  frames(30);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 20.0f);
}

// Uses the full race because the car controller makes the request here: with isSpeedUp off it asks
// for SlowDown, id 1, and isBrike decides whether that state takes off speed.
TEST_F(RaceFixture, SlowDownActsOnlyWhileTheControllerAsksToBrake) {
  buildRace();
  GameState::state = S::Play;
  carCtrl->isSpeedUp = false;
  CarController::carSpeed = 30;
  frames(3);
  ASSERT_EQ(car()->carState.first, 1);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 30.0f);  // isBrike is false: the speed stays
  carCtrl->isBrike = true;
  frames(1);
  EXPECT_NEAR(CarController::carSpeed, 30.0f - 0.5f * 15.0f * kDt, 1e-3f);
  // 0.5 x 15 = 7.5 per second is 0.125 a frame, so the fall of 10 takes 80 frames and the base
  // then holds.
  frames(120);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 20.0f);
  EXPECT_EQ(danqi::state, danqi::State::hide);
}

// ------------------------------------------------------------------ gears

TEST_F(CarAlone, GearStepsBlendOverOneSecondAndTheLastGearTakesNineExtraShifts) {
  struct Want {
    // A limit of 1 marks a step that completes in its first call. Those are the two whose base
    // does not change, 30 to 30 and 35 to 35.
    int gear, base, top, frames;  // frames: calls until complete, at most
  };
  const std::vector<Want> wants = {
      {1, 25, 40, 62}, {2, 30, 45, 62}, {3, 30, 50, 1}, {4, 35, 55, 62}, {5, 35, 60, 1},
      {5, 37, 62, 62}, {5, 39, 64, 62}, {5, 41, 66, 62}, {5, 43, 68, 62}, {5, 45, 70, 62},
      {5, 47, 72, 62}, {5, 49, 74, 62}, {5, 51, 76, 62}, {5, 53, 78, 62},
  };
  for (size_t i = 0; i < wants.size(); ++i) {
    const float lowBefore = car->extremeLowSpeed;
    // Counts shiftUp() calls, the completing one included, and hides the fixture's log of the same
    // name.
    int calls = 1;
    // shiftUp() advances the blend by one frame and returns true once done, so a caller must
    // repeat it every frame until then.
    while (!car->shiftUp()) {
      EXPECT_FLOAT_EQ(car->extremeLowSpeed, lowBefore) << "only a completed step moves the strip targets";
      eng->frame();
      ++calls;
      ASSERT_LE(calls, wants[i].frames) << "step " << i;
    }
    if (wants[i].frames > 1) {
      // The lower bound catches a blend that jumps: at 60 frames a second it has to last about one
      // second.
      EXPECT_GE(calls, 59) << "step " << i;
    }
    EXPECT_EQ(car->gear(), wants[i].gear) << "step " << i;
    EXPECT_FLOAT_EQ(car->baseSpeed(), static_cast<float>(wants[i].base)) << "step " << i;
    EXPECT_FLOAT_EQ(car->topSpeed(), static_cast<float>(wants[i].top)) << "step " << i;
    EXPECT_FLOAT_EQ(car->extremeLowSpeed, static_cast<float>(wants[i].base));
    EXPECT_FLOAT_EQ(car->extremeHighSpeed, static_cast<float>(wants[i].top + 25));
  }
  // Each extra shift adds 2 to base and top while the gear stays 5, so nine of them take 35/60 to
  // 53/78.
  EXPECT_EQ(car->shiftUpExIndex, 9);
  // All extra shifts done: complete at once, nothing changes.
  EXPECT_TRUE(car->shiftUp());
  EXPECT_FLOAT_EQ(car->baseSpeed(), 53.0f);
  EXPECT_FLOAT_EQ(car->topSpeed(), 78.0f);
  EXPECT_EQ(car->shiftUpExIndex, 9);
}

// ------------------------------------------------------------------ recovery

TEST_F(CarAlone, RecoverSpeedReachesTheBaseFromStandstillIn1Point2Seconds) {
  GameState::state = S::Recover;
  CarController::carSpeed = 0.0f;
  int n = 0;
  // The climb is 20 / 1.2, about 16.7 per second. The limit of 200 ends the loop if the base is
  // never reached.
  while (!car->recoverSpeed(1.2f) && n < 200) {
    eng->frame();
    ++n;
  }
  // 72 frames raise it to the base; the call after finds it there.
  EXPECT_NEAR(n, 73, 1);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 20.0f);

  CarController::carSpeed = 27.0f;  // above the base: set to it at once
  EXPECT_TRUE(car->recoverSpeed(1.2f));
  EXPECT_FLOAT_EQ(CarController::carSpeed, 20.0f);
}

// ------------------------------------------------------------------ moving averages

template <class A>
void checkAverage(void (*insert)(float)) {
  // The sums are static and outlive a test, so they start from a cleared ring.
  A::clear();
  for (int i = 1; i <= 30; ++i) insert(static_cast<float>(i));
  EXPECT_FLOAT_EQ(A::preAllOfTime, 465.0f);
  // The factor is 1/30, giving an average of 15.5; after 30 samples the index has wrapped to 0.
  EXPECT_FLOAT_EQ(A::average, 465.0f * 0.033333335f);
  EXPECT_EQ(A::timeQueueIndex, 0);
  insert(100.0f);  // overwrites the oldest sample, 1
  // The overwritten sample leaves the running sum as the new one enters: 465 - 1 + 100 = 564.
  EXPECT_FLOAT_EQ(A::preAllOfTime, 564.0f);
  EXPECT_EQ(A::timeQueueIndex, 1);
  EXPECT_FLOAT_EQ(A::timeQueue[0], 100.0f);
  A::clear();
  EXPECT_FLOAT_EQ(A::preAllOfTime, 0.0f);
  EXPECT_FLOAT_EQ(A::average, 0.0f);
  EXPECT_EQ(A::timeQueueIndex, 0);
  // The slots must be cleared with the sum, or a later insert would subtract the old 100 from a
  // sum that no longer contains it.
  EXPECT_FLOAT_EQ(A::timeQueue[0], 0.0f);
}

TEST(MovingAverages, RingOfThirtyWithARunningSum) {
  checkAverage<MySmoothDeltaTime>(&MySmoothDeltaTime::insertDeltaTime);
  checkAverage<CarSpeedAverage>(&CarSpeedAverage::insertDeltaSpeed);
}

// Both averages are given a sample first, so the zeros prove that building the race cleared them.
// The second sample does the same for the controller's reset.
TEST_F(RaceFixture, TheAveragesAreClearedAtRaceStartAndOnEveryCarReset) {
  MySmoothDeltaTime::insertDeltaTime(1.0f);
  CarSpeedAverage::insertDeltaSpeed(5.0f);
  buildRace();
  EXPECT_FLOAT_EQ(MySmoothDeltaTime::average, 0.0f);
  EXPECT_FLOAT_EQ(CarSpeedAverage::average, 0.0f);
  CarSpeedAverage::insertDeltaSpeed(5.0f);
  carCtrl->reset();
  EXPECT_FLOAT_EQ(CarSpeedAverage::preAllOfTime, 0.0f);
}
