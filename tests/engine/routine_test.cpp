// Timed routines: waits in scaled and real time, frame and end-of-frame waits, stopping,
// ownership by the component, repeating calls, and the recycling frame allocator.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "support/alloc_counter.h"
#include "support/engine_fixture.h"

using namespace engine;
using testsupport::HookLog;

namespace {

// A bare component whose routines the tests write inline.
struct Host : Component {};

// Sets a flag when the routine's frame is destroyed, finished or not.
struct FrameGuard {
  bool* gone;
  ~FrameGuard() { *gone = true; }
};

Routine waitThenLog(double s, HookLog* log, std::string what) {
  co_await wait_seconds(s);
  log->push_back(what + "@" + std::to_string(Time::frameCount()));
}

Routine realWaitThenLog(double s, HookLog* log) {
  co_await wait_seconds_realtime(s);
  log->push_back("real@" + std::to_string(Time::frameCount()));
}

Routine everyFrame(HookLog* log, std::string what, bool* gone) {
  FrameGuard g{gone};
  for (;;) {
    co_await next_frame();
    log->push_back(what + "@" + std::to_string(Time::frameCount()));
  }
}

Routine everyEndOfFrame(HookLog* log) {
  for (;;) {
    co_await wait_end_of_frame();
    log->push_back("endOfFrame");
  }
}

class RecordingRenderer : public RenderService {
 public:
  explicit RecordingRenderer(HookLog* log) : log_(log) {}
  void drawFrame(World&, int, int) override { log_->push_back("draw"); }
  uint32_t drawCallsLastFrame() const override { return 0; }
 private:
  HookLog* log_;
};

class RoutineTest : public testsupport::EngineTest {
 protected:
  Host* host = world().create("host")->addComponent<Host>();
};

TEST_F(RoutineTest, ScaledWaitStandsStillAtTimeScaleZeroAndResumesWithTheTimeLeft) {
  host->startRoutine(waitThenLog(1.0, &log, "scaled"), "w");
  host->startRoutine(realWaitThenLog(1.0, &log));
  frames(30);  // 0.5 s of game time
  Time::timeScale = 0.0f;
  frames(100);
  EXPECT_EQ(log, (HookLog{"real@60"}));
  EXPECT_TRUE(host->isRoutineRunning("w"));
  Time::timeScale = 1.0f;
  frames(29);
  EXPECT_EQ(log.size(), 1u);
  frames(1);
  EXPECT_EQ(log, (HookLog{"real@60", "scaled@160"}));
  EXPECT_FALSE(host->isRoutineRunning("w"));
}

TEST_F(RoutineTest, RoutineRunsAtOnceUpToItsFirstWaitThenEveryFrame) {
  bool gone = false;
  // Captureless: a coroutine lambda's captures die with the closure, its parameters do not.
  host->startRoutine([](HookLog* log) -> Routine {
    log->push_back("body");
    co_await next_frame();
    log->push_back("after@" + std::to_string(Time::frameCount()));
    co_await next_frame();
    log->push_back("after@" + std::to_string(Time::frameCount()));
  }(&log));
  EXPECT_EQ(log, (HookLog{"body"}));
  host->startRoutine(everyFrame(&log, "tick", &gone), "tick");
  frames(3);
  EXPECT_EQ(log, (HookLog{"body", "after@1", "tick@1", "after@2", "tick@2", "tick@3"}));
  host->stopAllRoutines();  // before `gone` goes out of scope
  EXPECT_TRUE(gone);
}

TEST_F(RoutineTest, EndOfFrameRoutinesRunAfterDrawing) {
  eng->setRenderer(std::make_unique<RecordingRenderer>(&log));
  host->startRoutine(everyEndOfFrame(&log));
  eng->frameEndHook = [&] { log.push_back("frameEnd"); };
  frames(2);
  EXPECT_EQ(log, (HookLog{"draw", "endOfFrame", "frameEnd", "draw", "endOfFrame", "frameEnd"}));
}

TEST_F(RoutineTest, StopByNameStopAllAndDeactivationEndRoutines) {
  bool goneA = false, goneB = false, goneC = false;
  host->startRoutine(everyFrame(&log, "a", &goneA), "a");
  host->startRoutine(everyFrame(&log, "b", &goneB), "b");
  Host* other = world().create("other")->addComponent<Host>();
  other->startRoutine(everyFrame(&log, "a", &goneC), "a");
  frames(1);
  host->stopRoutine("a");
  EXPECT_TRUE(goneA);
  EXPECT_FALSE(host->isRoutineRunning("a"));
  EXPECT_TRUE(host->isRoutineRunning("b"));
  EXPECT_TRUE(other->isRoutineRunning("a"));  // only the owner's routine of that name
  log.clear();
  frames(1);
  EXPECT_EQ(log, (HookLog{"b@2", "a@2"}));

  host->stopAllRoutines();
  EXPECT_TRUE(goneB);
  other->gameObject().setActive(false);
  EXPECT_TRUE(goneC);
  other->gameObject().setActive(true);
  log.clear();
  frames(3);
  EXPECT_TRUE(log.empty());  // deactivation ended them; reactivation does not bring them back
  EXPECT_EQ(world().routineCount(), 0u);

  // A routine started on an inactive object never runs at all.
  other->gameObject().setActive(false);
  bool ran = false;
  other->startRoutine([](bool* ran) -> Routine { *ran = true; co_return; }(&ran));
  EXPECT_FALSE(ran);
}

TEST_F(RoutineTest, RoutineOfADestroyedComponentNeverResumes) {
  bool gone = false;
  host->startRoutine(everyFrame(&log, "t", &gone), "t");
  host->startRoutine(waitThenLog(0.1, &log, "late"));
  frames(1);
  world().destroy(&host->gameObject());
  EXPECT_TRUE(gone);
  log.clear();
  frames(20);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(world().routineCount(), 0u);
}

// Each of these ends its own routine from inside it; under ASan any use of a freed
// coroutine frame shows here.
struct SelfStopCase {
  const char* name;
  std::function<void(Host&, World&)> act;
  bool objectSurvives;
};
void PrintTo(const SelfStopCase& c, std::ostream* os) { *os << c.name; }

class SelfStopTest : public RoutineTest, public ::testing::WithParamInterface<SelfStopCase> {};

TEST_P(SelfStopTest, RoutineEndingItselfWhileRunningIsSafe) {
  const auto& tc = GetParam();
  for (bool inFirstStep : {false, true}) {
    SCOPED_TRACE(inFirstStep ? "in its first step" : "after a wait");
    Host* h = world().create("self")->addComponent<Host>();
    bool gone = false;
    int steps = 0;
    h->startRoutine(
        [](Host* h, World* w, const SelfStopCase* tc, bool first, bool* gone, int* steps) -> Routine {
          FrameGuard g{gone};
          if (!first) co_await next_frame();
          ++*steps;
          tc->act(*h, *w);
          ++*steps;  // the body runs on to its next wait, as a stopped routine does
          co_await next_frame();
          ++*steps;
        }(h, &world(), &tc, inFirstStep, &gone, &steps),
        "me");
    frames(4);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(gone);
    EXPECT_EQ(world().routineCount(), 0u);
    if (tc.objectSurvives) {
      EXPECT_NE(world().find("self", true), nullptr);
      EXPECT_FALSE(h->isRoutineRunning("me"));
    } else {
      EXPECT_EQ(world().find("self", true), nullptr);
    }
    if (auto* o = world().find("self", true)) world().destroy(o);
    frames(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SelfStopTest,
    ::testing::Values(SelfStopCase{"stopByName", [](Host& h, World&) { h.stopRoutine("me"); }, true},
                      SelfStopCase{"stopAll", [](Host& h, World&) { h.stopAllRoutines(); }, true},
                      SelfStopCase{"deactivate", [](Host& h, World&) { h.gameObject().setActive(false); }, true},
                      SelfStopCase{"destroyObject", [](Host& h, World& w) { w.destroy(&h.gameObject()); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, RoutineStoppedByANestedRoutineItStartedIsSafe) {
  bool outerGone = false;
  int outerSteps = 0;
  host->startRoutine(
      [](Host* h, bool* gone, int* steps) -> Routine {
        FrameGuard g{gone};
        co_await next_frame();
        // The inner routine's first step runs now, inside this one, and stops it.
        h->startRoutine([](Host* h) -> Routine {
          h->stopRoutine("outer");
          co_await next_frame();
        }(h), "inner");
        ++*steps;
        co_await next_frame();
        ++*steps;
      }(host, &outerGone, &outerSteps),
      "outer");
  frames(4);
  EXPECT_EQ(outerSteps, 1);
  EXPECT_TRUE(outerGone);
  EXPECT_FALSE(host->isRoutineRunning("outer"));
  EXPECT_FALSE(host->isRoutineRunning("inner"));
}

TEST_F(RoutineTest, InvokeRepeatingKeepsItsCadence) {
  std::vector<double> at;
  // The first call comes at once when there is no delay.
  host->invokeRepeating("spawn", 0.0f, 5.0f, [&] { at.push_back(Time::time()); });
  EXPECT_EQ(at.size(), 1u);
  frames(60 * 20);
  ASSERT_EQ(at.size(), 5u);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 5.0 * i, 1.0 / 60 + 1e-6);

  // An interval that is not a whole number of frames must not lose time per call.
  int calls = 0;
  host->invokeRepeating("fast", 0.5f, 0.025f, [&] { ++calls; });
  frames(60 * 6 + 1);
  EXPECT_NEAR(calls, 1 + (6.0 - 0.5) / 0.025, 1.0);
  host->cancelInvoke("fast");
  int stoppedAt = calls;
  frames(60);
  EXPECT_EQ(calls, stoppedAt);

  int once = 0;
  host->invoke("once", 0.25f, [&] { ++once; });
  frames(60);
  EXPECT_EQ(once, 1);
}

// Starts a short routine every frame, as blinking lights and countdowns do in a race.
struct Blinker : Component {
  int finished = 0;
  void update() override {
    startRoutine(blink(), "blink");
  }
  Routine blink() {
    co_await next_frame();
    co_await wait_seconds(0.05);
    ++finished;
  }
};

TEST_F(RoutineTest, StartingRoutinesInASteadyStateAllocatesNothing) {
  auto* b = world().create("lights")->addComponent<Blinker>();
  frames(30);  // warm-up: the scheduler's list and the frame allocator reach their size
  testsupport::AllocationScope scope;
  frames(300);
  EXPECT_EQ(scope.count(), 0u);
  EXPECT_GT(b->finished, 250);
}

}  // namespace
