// The race state machine, its fan-outs, the interface's direct writes and the start
// countdown, driven frame by frame in a headless race scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/shared/race_stats.h"
#include "support/race_fixture.h"

using racetest::RaceFixture;
using S = GameState::State;

namespace {

// The frame counts below assume a step of 1/60 s, so 4 * kFps is 240 frames or four seconds of
// game time, and frames(5) is 0.083 s.
constexpr int kFps = 60;

}  // namespace

// ------------------------------------------------------------------ setState

struct SetStateCase {
  const char* name;
  // The first two are written straight into GameState before the request is made, so a case can
  // start from any pair, including pairs a normal run would be slow to reach.
  S state, pre, request;
  S wantState, wantPre;
  // Compared with the whole recorded list, so an empty vector means that no recorded call at all
  // may happen during the request.
  std::vector<std::string> wantCalls;
};
// GoogleTest finds this through argument-dependent lookup and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const SetStateCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface is used rather than TestWithParam because RaceFixture already brings the
// ::testing::Test base, and a second one would make the class ambiguous.
class SetStateRules : public RaceFixture, public ::testing::WithParamInterface<SetStateCase> {};

TEST_P(SetStateRules, ComparesWithThePreviousStateAndRunsTheEntryAction) {
  const auto& c = GetParam();
  buildRace();
  // The three flags start at the opposite of what entering Play writes, so afterwards they tell
  // whether the entry action ran.
  carCtrl->isTimeToShift = true;
  carCtrl->isSpeedUp = false;
  carCtrl->isBrike = true;
  GameState::state = c.state;
  GameState::preState = c.pre;
  // Building the scene records calls of its own; they must go before the request for wantCalls to
  // match exactly.
  calls.clear();

  game->setState(c.request);

  EXPECT_EQ(GameState::state, c.wantState) << stateName(GameState::state);
  EXPECT_EQ(GameState::preState, c.wantPre) << stateName(GameState::preState);
  EXPECT_EQ(calls, c.wantCalls);
  // Two ways to expect the entry action. From Tutorial with pre Null, a Play request changes the
  // state, so the first holds. From Play with pre Crash, a Play request leaves the state as it is,
  // yet it still passes the check against preState and runs the action again; only the second
  // expression catches that.
  const bool enteredPlay = c.wantState == S::Play && c.state != c.wantState;
  const bool enteredPlayAgain = c.request == S::Play && c.pre != S::Play;
  if (enteredPlay || enteredPlayAgain) {
    EXPECT_FALSE(carCtrl->isTimeToShift);
    EXPECT_TRUE(carCtrl->isSpeedUp);
    EXPECT_FALSE(carCtrl->isBrike);
  } else {
    EXPECT_TRUE(carCtrl->isTimeToShift);
  }
}

// An accepted request moves the old state into preState; a refused one changes neither. The check
// looks at preState and not at state: with Play/Tutorial a Tutorial request is dropped, while with
// Play/Crash a Play request goes through and leaves Play in both.
INSTANTIATE_TEST_SUITE_P(
    Race, SetStateRules,
    ::testing::Values(
        SetStateCase{"CountdownEndsIntoPlay", S::Tutorial, S::Null, S::Play, S::Play, S::Tutorial, {}},
        SetStateCase{"RequestEqualToPreStateIsIgnored", S::Play, S::Tutorial, S::Tutorial, S::Play, S::Tutorial, {}},
        SetStateCase{"RequestForCurrentStateGoesThrough", S::Play, S::Crash, S::Play, S::Play, S::Play, {}},
        // Road, traffic and interface are absent here: their entry actions are skipped.
        SetStateCase{"RecoverTellsRoadThenTraffic", S::Crash, S::Play, S::Recover, S::Recover, S::Crash, {}},
        SetStateCase{"OverShowsGameOver", S::Crash, S::Play, S::Over, S::Over, S::Crash, {}},
        SetStateCase{"CrashAgainAfterOverIgnored", S::Over, S::Crash, S::Crash, S::Over, S::Crash, {}},
        SetStateCase{"TutorialHasNoEntryAction", S::Recover, S::Crash, S::Tutorial, S::Tutorial, S::Recover, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a GameController exists here, so each entry action meets a missing road, traffic, car and
// interface. At the last request the pair is Over/Recover; Tutorial differs from Recover, so it is
// accepted and Over moves into preState.
TEST_F(RaceFixture, EntryActionsOfAbsentControllersAreSkipped) {
  auto* gc = world().create("GameController")->addComponent<GameController>();
  eng->frame();
  for (S s : {S::Play, S::Crash, S::Recover, S::Over, S::Tutorial}) gc->setState(s);
  EXPECT_EQ(GameState::state, S::Tutorial);
  EXPECT_EQ(GameState::preState, S::Over);
}

TEST(GameStateNames, EveryStateHasItsName) {
  EXPECT_STREQ(stateName(S::Null), "Null");
  EXPECT_STREQ(stateName(S::Teaching), "Teaching");
  EXPECT_STREQ(stateName(S::Play), "Play");
  EXPECT_STREQ(stateName(S::Crash), "Crash");
  EXPECT_STREQ(stateName(S::Recover), "Recover");
  EXPECT_STREQ(stateName(S::Over), "Over");
  EXPECT_STREQ(stateName(S::Pause), "Pause");
  EXPECT_STREQ(stateName(S::UI), "UI");
  EXPECT_STREQ(stateName(S::Tutorial), "Tutorial");
  // A value without an enumerator must still give printable text, since the tests stream
  // stateName() into their failure messages.
  EXPECT_STREQ(stateName(static_cast<S>(42)), "Unknown");
}

// ------------------------------------------------------------------ play, retry, pools

TEST_F(RaceFixture, PlayResetsTheControllersInOrderOnceTheSceneHasStarted) {
  // The counter is static and may carry runs from earlier tests in the same process, so only the
  // difference counts.
  const int64_t runs = RaceStats::runs;
  buildRace();
  EXPECT_EQ(RaceStats::runs, runs + 1);
  EXPECT_EQ(GameController::instance, game);
  // The cast converts the pointer to its RaceFlow base explicitly, so the comparison is between
  // pointers of the type that the other side registers under.
  EXPECT_EQ(RaceFlow::instance, static_cast<RaceFlow*>(game));
  EXPECT_EQ(CarController::instance, carCtrl);
  EXPECT_EQ(GameState::state, S::Tutorial);
  ASSERT_NE(car(), nullptr);
  EXPECT_EQ(car()->gear(), 0);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 0.0f);
}

TEST_F(RaceFixture, RetryResetsTheRunThenRequestsTutorial) {
  buildRace();
  framesUntil(S::Play);
  frames(30);
  // Without a speed above zero here, the zero expected after retry() would prove nothing.
  ASSERT_GT(CarController::carSpeed, 0.0f);
  calls.clear();

  const int64_t runs = RaceStats::runs;
  game->retry();

  EXPECT_EQ(RaceStats::runs, runs + 1);
  // The interface reset wrote Tutorial; the request then goes through as preState was Play.
  EXPECT_EQ(GameState::state, S::Tutorial);
  // setState stores the state it leaves, and the reset had already made that Tutorial, so both
  // fields end up equal.
  EXPECT_EQ(GameState::preState, S::Tutorial);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 0.0f);
  EXPECT_FALSE(carCtrl->isRecoverOver);
}

// Follows cars through one full cycle: spawn, move under another parent, return as a group, spawn
// again. The pool must find its cars through listCurrent, because by then they no longer hang
// below the pool root.
TEST_F(RaceFixture, PlayerPoolSpawnsCarsInIndexOrderAndTakesThemBack) {
  buildPoolRoot();
  eng->frame();
  auto* ppc = PlayerPoolController::instance;
  ASSERT_NE(ppc, nullptr);
  ppc->retry();  // nothing spawned: nothing happens
  EXPECT_TRUE(ppc->listCurrent.empty());

  auto* holder = world().create("CarController");
  // Unsorted indices show that the argument picks the car, not the number of earlier spawns: the
  // first call must give Car3(Clone).
  for (int i : {3, 0, 7}) {
    engine::GameObject* o = ppc->InitEffect(i);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, "Car" + std::to_string(i) + "(Clone)");
    EXPECT_TRUE(o->activeInHierarchy());
    // Moves the car away from the pool, so that the parent check after the reset shows a real
    // return.
    o->setParent(holder);
  }
  // Index 7 is the last valid one. Indices outside the range give null and must not add an entry,
  // hence the size of 3 checked next.
  EXPECT_EQ(ppc->InitEffect(8), nullptr);
  EXPECT_EQ(ppc->InitEffect(-1), nullptr);
  ASSERT_EQ(ppc->listCurrent.size(), 3u);

  // A copy, since resetPlayer() empties listCurrent while the objects themselves live on in the
  // pool.
  std::vector<engine::GameObject*> spawned = ppc->listCurrent;
  AllSpawnPoolRoot::instance->resetPlayer();
  EXPECT_TRUE(ppc->listCurrent.empty());
  for (auto* o : spawned) {
    EXPECT_EQ(o->parent(), poolRoot);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_FALSE(ppc->playerSpawnPool->isSpawned(o));
  }
  // Reused, not rebuilt.
  EXPECT_EQ(ppc->InitEffect(3), spawned[0]);
}

// Pairs the stored choice with the car that must really appear; the two differ when the stored
// index is out of range.
struct EquippedCase {
  const char* name;
  int saved;
  int wantIndex;
};
void PrintTo(const EquippedCase& c, std::ostream* os) { *os << c.name << " (saved " << c.saved << ")"; }
class CarChoice : public RaceFixture, public ::testing::WithParamInterface<EquippedCase> {};

TEST_P(CarChoice, CarControllerDrivesTheSavedCar) {
  GameDate::EquippedCar = GetParam().saved;
  buildRace();
  EXPECT_EQ(carCtrl->carIndex, GetParam().wantIndex);
  ASSERT_NE(car(), nullptr);
  EXPECT_EQ(car()->gameObject().name, "Car" + std::to_string(GetParam().wantIndex) + "(Clone)");
  EXPECT_EQ(car()->gameObject().parent(), &carCtrl->gameObject());
  // In this scene a car has one life more than its index, so car 5 has 6. A wrong car under the
  // right name would show here.
  EXPECT_EQ(car()->blood, GetParam().wantIndex + 1);
  EXPECT_EQ(GameDate::EquippedCar, GetParam().saved);  // the saved value is left alone
}

// Both ends of the valid range, 0 and 7, are kept as they are, while 12 and -1 fall back to car 0
// instead of being clamped to the nearest end.
INSTANTIATE_TEST_SUITE_P(Race, CarChoice,
                         ::testing::Values(EquippedCase{"first", 0, 0}, EquippedCase{"sixth", 5, 5}, EquippedCase{"last", 7, 7},
                                           EquippedCase{"pastTheLastGivesTheFirst", 12, 0},
                                           EquippedCase{"negativeGivesTheFirst", -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds the controllers by hand because buildRace() would also bring the pool. The state machine
// must get through its countdown with currentCar null.
TEST_F(RaceFixture, CarControllerWithoutAPoolRunsWithoutACar) {
  game = world().create("GameController")->addComponent<GameController>();
  carCtrl = world().create("CarController")->addComponent<CarController>();
  world().create("UIController")->addComponent<testsupport::RecordingInterface>(&calls);
  // 300 frames are five seconds, one more than the countdown needs.
  frames(300);
  EXPECT_EQ(carCtrl->currentCar, nullptr);
  EXPECT_EQ(GameState::state, S::Play);
  frames(10);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 0.0f);
}

// ------------------------------------------------------------------ interface writes

TEST_F(RaceFixture, InterfaceResetSetsTutorialAndTimeScaleButKeepsPreState) {
  // Starts from a finished run with the clock stopped. The reset writes the state directly instead
  // of going through setState, which is why Crash stays in preState.
  GameState::state = S::Over;
  GameState::preState = S::Crash;
  engine::Time::timeScale = 0.0f;
  GameState::interfaceReset();
  EXPECT_EQ(GameState::state, S::Tutorial);
  EXPECT_EQ(GameState::preState, S::Crash);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}

struct PauseCase {
  S state;
  bool pauses;
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << stateName(c.state) << (c.pauses ? " (pauses)" : " (does not pause)"); }
class PauseAndResume : public RaceFixture, public ::testing::WithParamInterface<PauseCase> {};

// While paused, preState holds the state to return to: Crash/Tutorial becomes Pause/Crash, and
// resume() turns that into Crash again. The Tutorial seeded in preState is overwritten on the way,
// but a refused pause must leave it untouched.
TEST_P(PauseAndResume, ResumeReturnsToExactlyTheStateBeforeThePause) {
  const S before = GetParam().state;
  GameState::state = before;
  GameState::preState = S::Tutorial;
  EXPECT_EQ(GameState::pauseNow(), GetParam().pauses);
  if (!GetParam().pauses) {
    EXPECT_EQ(GameState::state, before);
    EXPECT_EQ(GameState::preState, S::Tutorial);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    return;
  }
  EXPECT_EQ(GameState::state, S::Pause);
  EXPECT_EQ(GameState::preState, before);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
  // A second pause landing meanwhile must not lose the state to return to.
  EXPECT_FALSE(GameState::pauseNow());
  GameState::resume();
  EXPECT_EQ(GameState::state, before);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}

// The state name serves as the test name, so each state may appear only once in this list;
// GoogleTest needs unique names.
INSTANTIATE_TEST_SUITE_P(Race, PauseAndResume,
                         ::testing::Values(PauseCase{S::Tutorial, true}, PauseCase{S::Play, true},
                                           PauseCase{S::Crash, true}, PauseCase{S::Recover, true},
                                           PauseCase{S::Over, false}),
                         [](const auto& info) { return std::string(stateName(info.param.state)); });

TEST_F(RaceFixture, PauseLandsAfterATenthOfASecondUnlessTheRunIsOverByThen) {
  buildRace();
  framesUntil(S::Play);
  game->requestPause();
  frames(5);  // 0.083 s
  EXPECT_EQ(GameState::state, S::Play);
  // Seven frames make 0.117 s, the first count here with a clear margin over the 0.1 s delay.
  frames(2);
  EXPECT_EQ(GameState::state, S::Pause);
  EXPECT_EQ(GameState::preState, S::Play);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);

  GameState::resume();
  game->requestPause();
  // Two frames are 0.033 s, so the second request is still waiting when the run ends.
  frames(2);
  game->gameOver();  // the crash timer ends the run while the pause is pending
  // Twelve frames in all, 0.2 s, take the request past its due time. A time scale of 1 shows that
  // it was dropped and did not merely leave the state alone.
  frames(10);
  EXPECT_EQ(GameState::state, S::Over);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(RaceFixture, LeavingFromThePauseClearsBothStatesAndStopsTheCarSteps) {
  buildRace();
  framesUntil(S::Play);
  frames(60);
  GameState::pauseNow();
  GameState::leaveFromPause();
  EXPECT_EQ(GameState::state, S::Null);
  EXPECT_EQ(GameState::preState, S::Null);
  const float v = CarController::carSpeed;
  const danqi::State flames = danqi::state;
  // Lets time pass again by hand. If the clock stood still, an unchanged speed would say nothing
  // about the Null state stopping the car's steps.
  engine::Time::timeScale = 1.0f;
  frames(30);
  EXPECT_FLOAT_EQ(CarController::carSpeed, v);
  EXPECT_EQ(danqi::state, flames);
}

// ------------------------------------------------------------------ countdown

TEST_F(RaceFixture, FourSecondsOfTutorialThenPlayAcceleratingInGearZero) {
  buildRace();
  ASSERT_EQ(GameState::state, S::Tutorial);
  // Taken after the build, so the frames spent on setting up the scene are not counted as
  // countdown.
  const double t0 = engine::Time::time();
  int tutorialFrames = framesUntil(S::Play);
  // The countdown of the run starts in the frame after play() reset the car.
  EXPECT_NEAR(engine::Time::time() - t0, 4.0, 1.5 / kFps);
  EXPECT_GE(tutorialFrames, 4 * kFps);
  // The "stop:6" call marks the end of a countdown; the later tests count it to tell how many
  // countdowns ran to their end.
  EXPECT_EQ(count("stop:6"), 1);
  EXPECT_FLOAT_EQ(CarController::carSpeed, 0.0f);

  // The request of the first Play frame is applied after it; the rule runs from the next.
  eng->frame();
  EXPECT_FLOAT_EQ(CarController::carSpeed, 0.0f);
  EXPECT_EQ(car()->carState.first, car()->State_SpeedUp.first);
  EXPECT_EQ(count("play:7"), 1);
  EXPECT_EQ(danqi::state, danqi::State::show);

  // The speed rises by 1.5 per second in this gear. Two intervals are measured to show that the
  // rise is linear and does not only hit the right value once.
  frames(kFps);
  const float oneSecond = CarController::carSpeed;
  frames(kFps);
  const float twoSeconds = CarController::carSpeed;
  EXPECT_NEAR(oneSecond, 1.5f, 1e-3f);
  EXPECT_NEAR(twoSeconds - oneSecond, 1.5f, 1e-3f);
  EXPECT_EQ(car()->gear(), 0);
  EXPECT_FLOAT_EQ(car()->baseSpeed(), 20.0f);
  EXPECT_FLOAT_EQ(car()->topSpeed(), 35.0f);
  EXPECT_EQ(count("play:7"), 1);
}

TEST_F(RaceFixture, PauseDuringTheCountdownFreezesItAndResumeContinuesWithTheTimeLeft) {
  buildRace();
  frames(2 * kFps);
  GameState::pauseNow();
  // Ten seconds, far more than the two left, so a countdown that ignored the time scale would have
  // finished by now.
  frames(10 * kFps);
  EXPECT_EQ(GameState::state, S::Pause);
  EXPECT_EQ(count("stop:6"), 0);

  GameState::resume();
  EXPECT_EQ(GameState::state, S::Tutorial);
  const int left = framesUntil(S::Play);
  EXPECT_NEAR(left, 2 * kFps, 2);
}

struct RestartCase {
  const char* name;
  bool pausedFirst;
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }
class RestartDuringCountdown : public RaceFixture, public ::testing::WithParamInterface<RestartCase> {};

// The first countdown has two seconds left at the restart. If it survived retry(), Play would come
// after about 120 frames instead of 240, or the end mark would be recorded twice.
TEST_P(RestartDuringCountdown, TheEarlierCountdownDoesNotEndTheNewOne) {
  buildRace();
  frames(2 * kFps);
  if (GetParam().pausedFirst) {
    GameState::pauseNow();
    frames(30);
  }
  game->retry();
  // From a pause the interface reset has set Tutorial already and the request is ignored.
  EXPECT_EQ(GameState::state, S::Tutorial);
  EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);

  const int n = framesUntil(S::Play);
  EXPECT_NEAR(n, 4 * kFps, 2);
  EXPECT_EQ(count("stop:6"), 1);
  EXPECT_FALSE(carCtrl->isRoutineRunning(CarController::kCountdownRoutine));
}

INSTANTIATE_TEST_SUITE_P(Race, RestartDuringCountdown,
                         ::testing::Values(RestartCase{"WhileCounting", false}, RestartCase{"FromAPause", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ recovery

// The crash and the put-back belong to the car's contact handling; the test makes the same
// writes: speed 0 at the crash, the speed states back to Null and Recover at the put-back.
static void crashAndPutBack(GameController* game, Car* car) {
  // Call it from Play. The order matters because of the preState check: Crash moves Play into
  // preState, and Recover then differs from it and is accepted.
  game->setState(S::Crash);
  CarController::carSpeed = 0.0f;
  car->carState = car->carPreState = car->carStateCache = car->State_Null;
  game->setState(S::Recover);
}

TEST_F(RaceFixture, RecoveryRegainsBaseSpeedThenPassesOneTutorialFrameWithoutACountdown) {
  buildRace();
  framesUntil(S::Play);
  frames(kFps);
  crashAndPutBack(game, car());
  calls.clear();

  std::vector<S> seen;
  // Two seconds cover the roughly 73 frames of recovery and leave enough for the Tutorial frame
  // and the return to Play.
  for (int i = 0; i < 2 * kFps; ++i) {
    eng->frame();
    seen.push_back(GameState::state);
  }
  const auto recoverFrames = std::count(seen.begin(), seen.end(), S::Recover);
  // 1.2 s to the base speed, then one more call to find it reached.
  EXPECT_NEAR(static_cast<double>(recoverFrames), 1.2 * kFps + 1, 1.0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), S::Tutorial), 1);
  EXPECT_EQ(seen.back(), S::Play);
  // This path shares the Tutorial state with the start of a run, so the missing sound and the idle
  // routine are what tell the two apart.
  EXPECT_EQ(count("play:6"), 0);
  EXPECT_FALSE(carCtrl->isRoutineRunning(CarController::kCountdownRoutine));
  EXPECT_GE(CarController::carSpeed, 20.0f);
}

TEST_F(RaceFixture, AShiftInterruptedByLeavingPlayKeepsItsBlendAndContinues) {
  buildRace();
  framesUntil(S::Play);
  carCtrl->shiftUp();
  frames(kFps / 2);
  // Half of a one-second shift from base speed 20 to 25, hence about 22.5.
  const float blended = car()->baseSpeed();
  EXPECT_NEAR(blended, 22.5f, 0.2f);
  EXPECT_TRUE(carCtrl->isTimeToShift);

  crashAndPutBack(game, car());
  framesUntil(S::Play);
  // Entering Play clears the shift flag, but the blended speed is kept and the gear has not moved,
  // so the next shift starts from about 22.5.
  EXPECT_FALSE(carCtrl->isTimeToShift);
  EXPECT_FLOAT_EQ(car()->baseSpeed(), blended);
  EXPECT_EQ(car()->gear(), 0);

  carCtrl->shiftUp();
  // Only the remaining half second is needed, with two spare frames. A shift started anew from 20
  // would still be short of 25 here.
  frames(kFps / 2 + 2);
  EXPECT_EQ(car()->gear(), 1);
  EXPECT_FALSE(carCtrl->isTimeToShift);
  EXPECT_FLOAT_EQ(car()->baseSpeed(), 25.0f);
  EXPECT_FLOAT_EQ(car()->topSpeed(), 40.0f);
  // The finished-step notice arrives once, because the interrupted shift never reached its end.
  EXPECT_EQ(count("ui.onShiftUp(1)"), 1);
}

TEST_F(RaceFixture, FlamesFollowTheSpeedRequestInPlayAndGoOutElsewhere) {
  buildRace();
  framesUntil(S::Play);
  eng->frame();
  EXPECT_EQ(danqi::state, danqi::State::show);
  carCtrl->isCarInDecelerate = true;  // the slow strip has put the flames out
  // Set by hand in place of the strip. The flag above must keep the next frame from lighting the
  // flames although the car still asks for speed.
  danqi::state = danqi::State::hide;
  eng->frame();
  EXPECT_EQ(danqi::state, danqi::State::hide);
  carCtrl->isCarInDecelerate = false;

  for (S s : {S::Crash, S::Over, S::Pause}) {
    // Written directly, past setState, so no entry action can put the flames out; the per-frame
    // step has to do it.
    GameState::state = s;
    danqi::state = danqi::State::show;
    const float v = CarController::carSpeed;
    eng->frame();
    EXPECT_EQ(danqi::state, danqi::State::hide) << stateName(s);
    EXPECT_FLOAT_EQ(CarController::carSpeed, v) << stateName(s);
  }
}
