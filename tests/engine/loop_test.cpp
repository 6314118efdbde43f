// The frame loop: phase order, fixed steps, time keeping, and determinism.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "support/engine_fixture.h"

using namespace engine;
using testsupport::HookLog;
using testsupport::Probe;

namespace {

// Writes each call into the log it shares with the other fakes and the hooks, so calls from
// different services land in one sequence. The log is borrowed and must outlive the engine that
// owns this object, which is why the tests declare the log first.
class FakePhysics : public PhysicsService {
 public:
  explicit FakePhysics(HookLog* log) : log_(log) {}
  void syncTransforms() override { log_->push_back("physics.sync"); }
  void step(float dt) override { log_->push_back("physics.step"); lastDt = dt; }
  void dispatchContacts() override { log_->push_back("physics.contacts"); }
  // The dt of the latest step; it stays 0 if no step has run.
  float lastDt = 0;
 private:
  HookLog* log_;
};

class FakeAudio : public AudioService {
 public:
  explicit FakeAudio(HookLog* log) : log_(log) {}
  void update(float) override { log_->push_back("audio"); }
  // Left out of the log, so the order checks do not depend on muting.
  void setOutputMuted(bool) override {}
 private:
  HookLog* log_;
};

class FakeUi : public UiService {
 public:
  explicit FakeUi(HookLog* log) : log_(log) {}
  void processInput(const InputState&) override { log_->push_back("ui.input"); }
  void draw(World&, int, int) override { log_->push_back("ui.draw"); }
 private:
  HookLog* log_;
};

class FakeRenderer : public RenderService {
 public:
  explicit FakeRenderer(HookLog* log) : log_(log) {}
  void drawFrame(World&, int, int) override { log_->push_back("draw"); }
  uint32_t drawCallsLastFrame() const override { return 0; }
 private:
  HookLog* log_;
};

// A platform whose frames take a chosen real time.
class SteppedPlatform : public HeadlessPlatform {
 public:
  explicit SteppedPlatform(double seconds) : seconds_(seconds) {}
  // The same answer for every frame, so a case can ask for frames longer than the engine's cap on
  // delta time.
  double frameSeconds() override { return seconds_; }
 private:
  double seconds_;
};

// Never ends by itself. Each entry is written only after an await has resumed, so its place in the
// log shows where in the frame the engine resumes that kind of wait.
Routine logEveryFrame(HookLog* log, bool endOfFrame) {
  for (;;) {
    if (endOfFrame) co_await wait_end_of_frame();
    else co_await next_frame();
    log->push_back(endOfFrame ? "routine.endOfFrame" : "routine");
  }
}

struct Messenger : Component {
  explicit Messenger(HookLog* log) { onMessage("ping", [log](std::string_view) { log->push_back("message"); }); }
};

TEST(FrameOrder, PhasesRunInTheLoopOrder) {
  HookLog log;
  auto eng = testsupport::makeEngine(50);  // one physics step per frame
  eng->setPhysics(std::make_unique<FakePhysics>(&log));
  eng->setAudio(std::make_unique<FakeAudio>(&log));
  eng->setUi(std::make_unique<FakeUi>(&log));
  eng->setRenderer(std::make_unique<FakeRenderer>(&log));
  eng->inputHook = [&](InputState&) { log.push_back("input"); };
  eng->afterDrawHook = [&] { log.push_back("afterDraw"); };
  eng->frameEndHook = [&] { log.push_back("frameEnd"); };

  GameObject* o = eng->world().create("o");
  o->addComponent<Probe>(&log);
  o->addComponent<Messenger>(&log);
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "spin";
  clip->length = 1.0f;
  clip->wrap = WrapMode::Loop;
  // The setter ignores the curve's value and only logs, so "anim" marks the moment the clip is
  // applied.
  clip->tracks.push_back({Curve({{0, 0}, {1, 1}}), [&](GameObject&, float) { log.push_back("anim"); }});
  auto* anim = o->addComponent<Animation>();
  anim->addClip(clip);
  anim->play("spin");
  o->getComponent<Probe>()->startRoutine(logEveryFrame(&log, false));
  o->getComponent<Probe>()->startRoutine(logEveryFrame(&log, true));
  // This frame's entries are thrown away, so the list below describes a frame in which the
  // component, both routines and the clip are already running.
  eng->frame();
  log.clear();
  // Queued between two frames: it is delivered in the next one, after the input phases and before
  // the fixed step.
  eng->queueMessage("o", "ping", "");
  eng->frame();
  // The fixed hook comes before physics.sync, so what it writes to transforms is there for the
  // step to take in. The clip is applied between update and lateUpdate, so lateUpdate sees the
  // animated pose.
  EXPECT_EQ(log, (HookLog{"input", "ui.input", "message", "o.fixedUpdate", "physics.sync", "physics.step",
                          "physics.contacts", "o.update", "routine", "anim", "o.lateUpdate", "audio", "draw",
                          "ui.draw", "afterDraw", "routine.endOfFrame", "frameEnd"}));
}

// A headless run nobody watches draws only the frames that ask, such as a screenshot's.
TEST(FrameOrder, DrawingOnRequestDrawsOnlyTheFramesThatAsk) {
  HookLog log;
  auto eng = testsupport::makeEngine();
  eng->setUi(std::make_unique<FakeUi>(&log));
  eng->setRenderer(std::make_unique<FakeRenderer>(&log));
  eng->afterDrawHook = [&] { log.push_back("afterDraw"); };
  eng->frame();
  EXPECT_EQ(log, (HookLog{"ui.input", "draw", "ui.draw", "afterDraw"}));  // drawing every frame by default

  eng->setDrawOnRequest(true);
  bool ask = false;
  // Asks from inside the frame, before its draw phase, and reads ask by reference, so changing the
  // flag below affects the frames that follow.
  eng->inputHook = [&](InputState&) { if (ask) eng->requestDraw(); };
  log.clear();
  eng->frame();
  // Only the two draw calls drop out; UI input and the after-draw hook still run in a frame that
  // is not drawn.
  EXPECT_EQ(log, (HookLog{"ui.input", "afterDraw"}));
  ask = true;
  log.clear();
  eng->frame();
  EXPECT_EQ(log, (HookLog{"ui.input", "draw", "ui.draw", "afterDraw"}));
  // A request holds for its own frame only.
  ask = false;
  log.clear();
  eng->frame();
  EXPECT_EQ(log, (HookLog{"ui.input", "afterDraw"}));
}

// One run of equal frames and the totals expected after it. scaledTime adds up capped and scaled
// frame times, while unscaledTime adds up the full real ones.
struct StepCase {
  const char* name;
  double frameSeconds;
  float timeScale;
  int frames;
  int fixedSteps;
  double scaledTime;
  double unscaledTime;
};
// Found by GoogleTest through argument-dependent lookup, so a failure prints the case's name
// instead of the struct's bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FixedSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedSteps, FrameTimeFillsTheAccumulatorOfTwentyMillisecondSteps) {
  const StepCase& c = GetParam();
  Engine eng(std::make_unique<SteppedPlatform>(c.frameSeconds));
  // Only the probe's counters are read here, so it gets no log.
  auto* p = eng.world().create("o")->addComponent<Probe>(nullptr);
  Time::timeScale = c.timeScale;
  for (int i = 0; i < c.frames; ++i) eng.frame();
  EXPECT_EQ(p->fixedUpdates, c.fixedSteps);
  EXPECT_EQ(p->updates, c.frames);  // per-frame hooks go on whatever the scale
  EXPECT_NEAR(Time::time(), c.scaledTime, 1e-5);
  EXPECT_NEAR(Time::unscaledTime(), c.unscaledTime, 1e-5);
  EXPECT_EQ(Time::frameCount(), c.frames);
  // The cap applies to the delta and not to the unscaled total: a 1 s frame reports 1/3 s, yet
  // three of them move unscaledTime by 3 s.
  float capped = static_cast<float>(std::min(c.frameSeconds, 1.0 / 3.0));
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), capped);
  EXPECT_FLOAT_EQ(Time::deltaTime(), capped * c.timeScale);
}

// Steps are scaled time over 0.02: six frames at 60 fps make 0.1 s and so 5 steps, and three 1 s
// frames count as 3 x 1/3 = 1 s and so 50. Many totals fall exactly on a step boundary, where a
// sum rounded slightly low would lose a step. The names become part of the test names, so they
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FixedSteps,
    ::testing::Values(StepCase{"fps60_oneSecond", 1.0 / 60, 1.0f, 60, 50, 1.0, 1.0},
                      StepCase{"fps60_sixFrames", 1.0 / 60, 1.0f, 6, 5, 0.1, 0.1},
                      StepCase{"fps60_firstFrameHasNone", 1.0 / 60, 1.0f, 1, 0, 1.0 / 60, 1.0 / 60},
                      StepCase{"fps60_halfSpeed", 1.0 / 60, 0.5f, 120, 50, 1.0, 2.0},
                      StepCase{"fps60_paused", 1.0 / 60, 0.0f, 60, 0, 0.0, 1.0},
                      StepCase{"fps50", 1.0 / 50, 1.0f, 50, 50, 1.0, 1.0},
                      StepCase{"fps30", 1.0 / 30, 1.0f, 30, 50, 1.0, 1.0},
                      StepCase{"longFramesCappedToAThird", 1.0, 1.0f, 3, 50, 1.0, 3.0},
                      StepCase{"longFramesPaused", 1.0, 0.0f, 3, 0, 0.0, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct StepReader : Component {
  // Starts at -1, a value neither hook would store, so a hook that never ran fails the check.
  float fixedDt = -1, frameDt = -1;
  void fixedUpdate() override { fixedDt = Time::deltaTime(); }
  void update() override { frameDt = Time::deltaTime(); }
};

TEST(FrameTime, PhysicsStepHooksReadTheFixedStep) {
  HookLog log;
  auto eng = testsupport::makeEngine(60);
  // The engine takes ownership on the next line; this pointer is kept only to read lastDt while
  // the engine lives.
  auto* physics = new FakePhysics(&log);
  eng->setPhysics(std::unique_ptr<PhysicsService>(physics));
  auto* r = eng->world().create("o")->addComponent<StepReader>();
  // One frame of 1/60 s is too short for a 0.02 s step. By the third, 0.05 s have passed and two
  // steps have run, the second in that same frame, so frameDt also shows that deltaTime is back to
  // the frame's value after a step.
  for (int i = 0; i < 3; ++i) eng->frame();
  EXPECT_FLOAT_EQ(r->fixedDt, 0.02f);
  EXPECT_FLOAT_EQ(r->frameDt, 1.0f / 60);
  EXPECT_FLOAT_EQ(physics->lastDt, 0.02f);
  EXPECT_EQ(eng->frames(), 3);
}

// ---------------------------------------------------------------- determinism

// Draws from the shared generator in every kind of hook and changes the scene with it.
struct Wanderer : Component {
  std::ostringstream* out;
  explicit Wanderer(std::ostringstream* o) : out(o) {}
  void start() override {
    invokeRepeating("spawn", 0.3f, 0.45f, [this] {
      GameObject* g = gameObject().world().create("spark", &gameObject());
      // Both draws are arguments of one call, and C++ leaves their order open, so a trace is
      // comparable only with another from the same build.
      g->transform().setLocalPosition(Vec3(Random::shared().range(-7.8f, 7.8f), 0, Random::shared().range(40, 100)));
    });
  }
  void fixedUpdate() override {
    transform().translate(Vec3(Random::shared().range(-1.0f, 1.0f) * Time::deltaTime(), 0, 0));
  }
  void update() override {
    auto& kids = gameObject().children();
    // The chance is drawn only when there are more than four children, so the number of draws
    // depends on the scene. A single difference between runs therefore shifts every later random
    // value.
    if (kids.size() > 4 && Random::shared().value() < 0.3f) gameObject().world().destroy(kids[Random::shared().range(0, static_cast<int>(kids.size()))]);
    // Not multiplied by the delta time, so the key still moves the object while the time scale is
    // 0.
    if (input && input->key(Key::Left)) transform().translate(Vec3(-0.1f, 0, 0));
  }
  // Runs after the frame's other changes and writes its state as text. The extra draw puts the
  // generator's position into the trace, so a surplus or missing draw shows even if nothing moved.
  void lateUpdate() override {
    *out << Time::frameCount() << ' ' << Time::time() << ' ' << transform().position().x << ' '
         << gameObject().children().size() << ' ' << Random::shared().range(0, 1000) << ';';
    for (auto* k : gameObject().children()) *out << k->transform().localPosition().x << ',';
    *out << '\n';
  }
  const InputState* input = nullptr;
};

std::string runTrace(int32_t seed) {
  std::ostringstream out;
  // The generator is shared by the whole process, so it is seeded before the engine exists;
  // otherwise the second run would go on from where the first stopped.
  Random::shared().seed(seed);
  auto eng = testsupport::makeEngine(60);
  // Depends on the frame count alone, so each run gets the same keys: held for counts 0 to 6,
  // released for 7 to 20, held again from 21.
  eng->inputHook = [](InputState& in) { in.setKey(static_cast<int>(Key::Left), (Time::frameCount() / 7) % 3 == 0); };
  auto* w = eng->world().create("car")->addComponent<Wanderer>(&out);
  w->input = &eng->input();
  for (int i = 0; i < 600; ++i) {
    // Pauses frames 200 to 259 so the trace covers stopped time too, and restores the static scale
    // before the run ends.
    if (i == 200) Time::timeScale = 0.0f;
    if (i == 260) Time::timeScale = 1.0f;
    eng->frame();
  }
  return out.str();
}

TEST(Determinism, SameSeedAndInputGiveTheSameFrames) {
  std::string a = runTrace(1234);
  std::string b = runTrace(1234);
  std::string c = runTrace(4321);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Two empty traces would also be equal, so this asks for more than ten characters per frame on
  // average.
  EXPECT_GT(a.size(), 600u * 10);
}

}  // namespace

namespace {

// Plays "recorded" frames: a chosen count per shown frame, each of a recorded time, with
// the game's clock wound back to the recording's; holds Right in its frames.
class ScriptedDriver : public FrameDriver {
 public:
  std::vector<int> perShown;  // recorded frames to run per shown frame; none left: hands back
  size_t shown = 0;
  int steps = 0, draws = 0, undraws = 0;
  // Asked once per shown frame. When the list is used up it detaches itself and returns 0, so that
  // last call runs no recorded frame.
  int framesToRun(const InputState&) override {
    if (shown >= perShown.size()) {
      Engine::current()->setFrameDriver(nullptr);
      return 0;
    }
    // Set on the first call only; repeating it would wind the clock back at each shown frame.
    if (shown == 0) Time::realTime = 100.0;  // the recording's own clock
    return perShown[shown++];
  }
  double nextFrame(InputState& in) override {
    in.setKey(static_cast<int>(Key::Right), true);
    return 0.25;
  }
  void frameDone() override { ++steps; }
  void beforeDraw() override { ++draws; }
  void afterDraw() override { ++undraws; }
};

}  // namespace

// While a driver plays recorded frames, the app's input hook runs once per shown frame on
// the player's own input, the run time and shown frames count the process's frames (never
// back, whatever the game's clock does), every frame run passes the step hook, and the
// player's keys are what the game reads again once the driver hands back.
TEST(FrameDriving, ThePlayersSideAndTheProcessClockGoOnWhileRecordedFramesPlay) {
  auto eng = testsupport::makeEngine(10);
  ScriptedDriver driver;
  // Six recorded frames over four shown ones; the 0 is a paused picture, which is still drawn.
  driver.perShown = {3, 0, 1, 2};
  int hooks = 0, stepHooks = 0, shownHooks = 0;
  bool sawRecordedKey = false, heldBefore = false;
  eng->inputHook = [&](InputState& in) {
    ++hooks;
    sawRecordedKey = sawRecordedKey || in.key(Key::Right);
    // Read before the key is set below, so a true value must come from an earlier frame's input.
    if (eng->frameDriver()) heldBefore = heldBefore || in.key(Key::Left);
    in.setKey(static_cast<int>(Key::Left), true);  // the player holds Left from the first frame on
  };
  eng->stepHook = [&] { ++stepHooks; };
  eng->shownFrameHook = [&] { ++shownHooks; };
  eng->frame();
  EXPECT_DOUBLE_EQ(eng->runTime(), 0.1);
  EXPECT_EQ(eng->runTime(), Time::unscaledTime()) << "without a driver the process clock is the game's";
  eng->setFrameDriver(&driver);
  for (int i = 0; i < 5; ++i) eng->frame();  // four driven frames, then the hand-back
  EXPECT_EQ(eng->shownFrames(), 6);
  EXPECT_DOUBLE_EQ(eng->runTime(), 0.6);
  EXPECT_EQ(hooks, 6) << "once per shown frame";
  EXPECT_EQ(driver.steps, 6);
  EXPECT_EQ(stepHooks, 1 + 6) << "every frame run";
  EXPECT_EQ(shownHooks, 6);
  EXPECT_FALSE(sawRecordedKey) << "the input hook saw the recording's keys";
  EXPECT_TRUE(heldBefore) << "the player's held key went on into the driven frames";
  // The hand-back frame adds nothing to the game's clock: 100 + 6 x 0.25 = 101.5, while runTime
  // has counted all six shown frames at 0.1 s.
  EXPECT_DOUBLE_EQ(Time::unscaledTime(), 100.0 + 6 * 0.25) << "the game's clock is the recording's";
  EXPECT_EQ(driver.draws, driver.undraws) << "what is changed for the picture is put back";
  EXPECT_EQ(driver.draws, 4) << "the last frame of each shown frame that ran some, and the paused one";
  EXPECT_TRUE(eng->input().key(Key::Left)) << "the player's own input is the game's again";
  EXPECT_FALSE(eng->input().key(Key::Right)) << "the recording's keys stay behind";
}
