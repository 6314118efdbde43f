/*
 * Runs the screen fade, the counted loading progress and the whole loading scene frame by frame.
 * The fade tests replace the engine's interface service with one that draws into a list, so the
 * fade's strength is read from a recorded tint. The count is stepped directly on a hand-made load,
 * while the scene tests register a loading scene and two stub target scenes and run frames until
 * the hand-over. Time, the current host and the controller's settings are static, so the fixtures
 * put them back after destroying the engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "engine/ui/overlay.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/widgets.h"
#include "game/data/game_date.h"
#include "game/host/recording_host.h"
#include "game/pools/all_spawn_pool_root.h"
#include "game/race/loading_controller.h"
#include "game/scenes/loading_scene.h"
#include "game/shared/load_count.h"
#include "game/shared/scene_fade_in.h"
#include "support/engine_fixture.h"
#include "support/temp_store.h"

namespace {

using engine::GameObject;

// Draws every active overlay into a list of image calls: what the interface pass would
// put on the screen, without a GL context.
struct ImageCall {
  std::string sprite;
  engine::ScreenRect rect;
  engine::Vec4 tint;
};

// Fills are dropped, so tests see images alone. The full-screen test compares the fade's rectangle
// with the fixed 960 by 540 size.
class RecordingPainter : public engine::OverlayPainter {
 public:
  int width() const override { return 960; }
  int height() const override { return 540; }
  void fill(const engine::ScreenRect&, engine::Vec4) override {}
  void image(std::string_view s, const engine::ScreenRect& r, engine::Vec4 tint) override {
    calls.push_back({std::string(s), r, tint});
  }
  bool hasImage(std::string_view s) const override { return engine::SpriteAtlas::shared().contains(s); }
  std::vector<ImageCall> calls;
};

class OverlayRecorder : public engine::UiService {
 public:
  explicit OverlayRecorder(RecordingPainter& p) : painter_(p) {}
  void processInput(const engine::InputState&) override {}
  void draw(engine::World& world, int, int) override {
    // The overlay list is not tied to one world, so overlays of other worlds are filtered out here
    // along with inactive ones.
    for (engine::Overlay* o : engine::Overlay::all())
      if (&o->gameObject().world() == &world && o->isActiveAndEnabled()) o->drawOverlay(painter_);
  }

 private:
  // Not owned. The painter has to outlive the engine that owns this service, which is why the
  // fixture declares it before the engine.
  RecordingPainter& painter_;
};

// Calls the fade's reset from the after-frame step: later than the fade's own step in
// the same frame, and before drawing.
class LateResetter : public engine::Component {
 public:
  // Set by a test before a frame and counted down to zero in that frame, so a request is used
  // once; 2 means two resets in the same frame.
  int resetsNextFrame = 0;
  void lateUpdate() override {
    for (; resetsNextFrame > 0; --resetsNextFrame) SceneFadeIn::instance->reset(0.3f);
  }
};

class FadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::resetAll();
    eng = testsupport::makeEngine();
    eng->setUi(std::make_unique<OverlayRecorder>(painter));
    fadeObj = scenes::makeSceneFadeIn(eng->world());
    resetter = eng->world().create("Resetter")->addComponent<LateResetter>();
    eng->frame();
    ASSERT_NE(SceneFadeIn::instance, nullptr);
    fade = SceneFadeIn::instance;
  }
  void TearDown() override {
    eng.reset();
    engine::Time::resetAll();
  }
  // The fade strength drawn in each of the next `n` frames; -1 where nothing was drawn.
  std::vector<float> drawn(int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
      painter.calls.clear();
      eng->frame();
      // A drawn strength is not negative, so -1 keeps a missing image apart from one drawn fully
      // transparent. If the sprite is drawn twice in a frame, the later tint is kept.
      float a = -1.0f;
      for (auto& c : painter.calls)
        if (c.sprite == "100") a = c.tint.a;
      out.push_back(a);
    }
    return out;
  }
  // A size mismatch ends this helper but not the calling test. The tolerance absorbs float
  // rounding from the repeated steps of 0.3.
  static void expectSteps(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "frame " << i;
  }

  RecordingPainter painter;
  std::unique_ptr<engine::Engine> eng;
  GameObject* fadeObj = nullptr;
  LateResetter* resetter = nullptr;
  SceneFadeIn* fade = nullptr;
};

TEST_F(FadeTest, IsIdleUntilReset) {
  EXPECT_FALSE(fadeObj->activeSelf());
  expectSteps(drawn(3), {-1, -1, -1});
  EXPECT_TRUE(fadeObj->dontDestroyOnLoad());
}

// Strength starts at 1 and loses 0.3 a frame: 1.0, 0.7, 0.4, 0.1, then nothing is drawn. A reset
// that lands before the fade's own step loses its first 0.3 in that same frame, so 0.7 is the
// first strength seen. Two resets in one frame act as one, and a time scale of 0 changes nothing,
// so the step goes by frames and not by game time.
TEST_F(FadeTest, FlashStepsFollowWhenTheResetLandsInTheFrame) {
  struct Case {
    const char* name;
    float timeScale;
    bool beforeTheFadesStep;  // from the input step, before any per-frame step
    int resets;
    std::vector<float> steps;
  };
  const Case cases[] = {
      {"after its step", 1.0f, false, 1, {1.0f, 0.7f, 0.4f, 0.1f, -1, -1}},
      {"before its step", 1.0f, true, 1, {0.7f, 0.4f, 0.1f, -1, -1, -1}},
      {"twice in one frame", 1.0f, false, 2, {1.0f, 0.7f, 0.4f, 0.1f, -1, -1}},
      {"twice before its step", 1.0f, true, 2, {0.7f, 0.4f, 0.1f, -1, -1, -1}},
      {"paused", 0.0f, false, 1, {1.0f, 0.7f, 0.4f, 0.1f, -1, -1}},
      {"paused, before its step", 0.0f, true, 1, {0.7f, 0.4f, 0.1f, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Time::timeScale = c.timeScale;
    int pending = c.beforeTheFadesStep ? c.resets : 0;
    // Captures the iteration's own counter by reference, so the hook has to be removed before the
    // iteration ends.
    eng->inputHook = [&](engine::InputState&) {
      for (; pending > 0; --pending) fade->reset(0.3f);
    };
    if (!c.beforeTheFadesStep) resetter->resetsNextFrame = c.resets;
    // Six frames outlast the longest visible run of four, so the object is inactive again before
    // the next case.
    expectSteps(drawn(6), c.steps);
    EXPECT_FALSE(fadeObj->activeSelf());
    eng->inputHook = nullptr;
  }
}

TEST_F(FadeTest, CoversTheWholeScreenAndARepeatedResetStartsOver) {
  // The second reset falls in the third frame, which would otherwise have drawn 0.4; the sequence
  // restarts at 1.0 instead.
  resetter->resetsNextFrame = 1;
  auto first = drawn(2);
  ASSERT_FALSE(painter.calls.empty());
  EXPECT_EQ(painter.calls.back().rect.w, 960.0f);
  EXPECT_EQ(painter.calls.back().rect.h, 540.0f);
  EXPECT_EQ(painter.calls.back().rect.x, 0.0f);
  // This is the 0.7 step, so red equal to alpha means the colour is scaled down with the alpha and
  // not left at full white.
  EXPECT_EQ(painter.calls.back().tint.r, painter.calls.back().tint.a);
  resetter->resetsNextFrame = 1;
  auto second = drawn(5);
  std::vector<float> all(first);
  all.insert(all.end(), second.begin(), second.end());
  expectSteps(all, {1.0f, 0.7f, 1.0f, 0.7f, 0.4f, 0.1f, -1});
}

// ------------------------------------------------------------------ load count

// The counted progress against loads of different speeds: a frame either reads the target
// again or counts one step towards it, never both, and the count never overtakes the target.
TEST(LoadCountTest, AFrameEitherRereadsTheTargetOrCountsOne) {
  struct Case {
    const char* name;
    float progressPerFrame;  // the load's progress added each frame, capped at 0.9
    bool done;               // the load is done from the start (an unknown scene)
  };
  // At 0.25 a frame the load reaches its cap in the fourth frame, long before the count. At 0.003
  // it needs about 300 frames, so the count catches up and has to wait for the target to move.
  const Case cases[] = {
      {"instant load", 0.9f, false},
      {"fast load", 0.25f, false},
      {"load slower than the count", 0.003f, false},
      {"unknown scene", 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::AsyncLoad load;
    load.isDone = c.done;
    int target = LoadCount::target(load);
    float shown = 0.0f;
    int frames = 0;
    bool finished = false;
    // The limit turns a count that never finishes into a failed expectation instead of a hang.
    while (!finished && frames < 2000) {
      ++frames;
      load.progress = std::min(0.9f, load.progress + c.progressPerFrame);
      const int targetBefore = target;
      const float shownBefore = shown;
      finished = LoadCount::step(load, target, shown);
      const bool reread = target != targetBefore;
      const bool counted = shown != shownBefore;
      EXPECT_FALSE(reread && counted) << "frame " << frames;
      EXPECT_LE(shown, static_cast<float>(target)) << "frame " << frames;
      if (counted) {
        EXPECT_EQ(shown, shownBefore + 1.0f) << "frame " << frames;
      }
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(target, 99);
    EXPECT_EQ(shown, 99.0f);
    // 99 counting frames at the very least, plus the frames that re-read the target.
    EXPECT_GE(frames, 100);
  }
}

// ------------------------------------------------------------------ loading controller

class LoadingTest : public ::testing::Test {
 protected:
  // The recording host is installed before the engine exists, so calls made during start-up are
  // captured. The scene lambdas refer to this fixture and read the templates when a scene is
  // built, not when it is registered.
  void SetUp() override {
    ASSERT_TRUE(data_.open("loading"));
    NativeHost::setCurrent(&host);
    engine::Time::resetAll();
    eng = testsupport::makeEngine();
    templates.audioController = [this](engine::World& w) { ++made["audio"]; return w.create("AudioController"); };
    templates.spawnPool = [this](engine::World& w) {
      ++made["pool"];
      GameObject* o = w.create("AllSpawnPoolRoot");
      o->addComponent<AllSpawnPoolRoot>();
      return o;
    };
    templates.androidManager = [this](engine::World& w) { ++made["android"]; return w.create("AndroidManager"); };
    templates.hasAudioController = [this] { return audioPresent; };
    world().registerScene("Scene_Loading", [this](engine::SceneBuild& b) {
      b.step([this](engine::World& w) { scenes::buildLoadingScene(w, templates); });
    });
    world().registerScene("Scene_UI", [](engine::SceneBuild& b) {
      b.step([](engine::World& w) { w.create("HallObject"); });
    });
    world().registerScene("Scene_Game", [](engine::SceneBuild& b) {
      b.step([](engine::World& w) { w.create("RaceObject"); });
    });
  }
  void TearDown() override {
    // The engine goes first, while the host and the data its objects may still use are in place.
    eng.reset();
    LoadingController::targetScene = "Scene_UI";
    LoadingController::keepLogOutput = false;
    engine::Log::enabled = false;
    NativeHost::setCurrent(nullptr);
    data_.close();
    engine::Time::resetAll();
  }
  engine::World& world() { return eng->world(); }
  int objectsNamed(const char* name) {
    int k = 0;
    // The comparison adds 0 or 1, so a duplicate shows up as 2 where a lookup by name would hide
    // it.
    world().forEachObject([&](const GameObject& o) { k += o.name == name; });
    return k;
  }
  // Frames from the loading scene's first frame until `scene` is the active one.
  int framesUntil(const char* scene, int limit = 2000) {
    int f = 0;
    while (world().activeScene() != scene && f < limit) {
      eng->frame();
      ++f;
    }
    return f;
  }

  testsupport::FreshGameData data_;
  RecordingHost host;
  std::unique_ptr<engine::Engine> eng;
  scenes::LoadingSceneTemplates templates;
  // Calls per factory; a name that was never made reads as 0. SetUp does not clear the counts, so
  // they add up when a test runs SetUp again.
  std::map<std::string, int> made;
  bool audioPresent = false;
};

TEST_F(LoadingTest, CreatesTheLongLivedObjectsLoadsTheSavedDataAndHandsOver) {
  world().loadSceneNow("Scene_Loading");
  int f = framesUntil("Scene_UI");
  EXPECT_EQ(world().activeScene(), "Scene_UI");
  EXPECT_EQ(made["audio"], 1);
  EXPECT_EQ(made["pool"], 1);
  EXPECT_EQ(made["android"], 1);
  for (const char* name : {"SceneFadeIn", "AudioController", "AllSpawnPoolRoot", "AndroidManager", "HallObject"})
    EXPECT_EQ(objectsNamed(name), 1) << name;
  EXPECT_EQ(world().find("LoadingController", true), nullptr);
  EXPECT_EQ(LoadingController::instance, nullptr);
  EXPECT_NE(SceneFadeIn::instance, nullptr);
  // The saved data was loaded: a first launch stores its flag and asks for the referrer.
  EXPECT_EQ(engine::SettingsStore::shared().getInt("Trivox_firstLoading", -1), 1);
  EXPECT_EQ(host.count("internalGoogleGetInstallReferrer"), 1);
  // A load that is at 0.9 after one frame still counts 99 frames, then holds 1.5 s
  // (90 frames at 60 fps).
  EXPECT_GE(f, 99 + 90);
  // Three frames of slack cover those that neither count nor hold, so 189 to 192 frames are
  // accepted.
  EXPECT_LE(f, 99 + 90 + 3);
  // The screen was kept from sleeping on the first frame, and stays so after the hand-over.
  EXPECT_TRUE(eng->platform().keepsScreenOn());
}

TEST_F(LoadingTest, ExistingInstancesAreNotMadeAgainButTheReceiverIs) {
  // Both existing objects are marked to survive the scene load; without that they would be gone
  // when the loading scene looks for them.
  scenes::makeSceneFadeIn(world())->setDontDestroyOnLoad();
  GameObject* pool = world().create("AllSpawnPoolRoot");
  pool->addComponent<AllSpawnPoolRoot>();
  pool->setDontDestroyOnLoad();
  eng->frame();
  audioPresent = true;
  world().loadSceneNow("Scene_Loading");
  framesUntil("Scene_UI");
  EXPECT_EQ(made["audio"], 0);
  EXPECT_EQ(made["pool"], 0);
  EXPECT_EQ(made["android"], 1);
  EXPECT_EQ(objectsNamed("SceneFadeIn"), 1);
  EXPECT_EQ(objectsNamed("AllSpawnPoolRoot"), 1);
}

TEST_F(LoadingTest, TheHoldIsInGameTime) {
  // The hold of 1.5 s of game time is 90 frames at full speed and 180 at half speed. The 99
  // counting frames are the same in both cases, since the count goes by frames.
  struct Case { float timeScale; int holdFrames; };
  bool first = true;
  for (Case c : {Case{1.0f, 90}, Case{0.5f, 180}}) {
    SCOPED_TRACE(c.timeScale);
    if (!first) {
      // The framework has already run SetUp for the first round. The second needs a fresh engine,
      // and the time scale has to be set after this because SetUp resets the clock.
      TearDown();
      SetUp();
    }
    first = false;
    engine::Time::timeScale = c.timeScale;
    world().loadSceneNow("Scene_Loading");
    int f = framesUntil("Scene_UI");
    EXPECT_GE(f, 99 + c.holdFrames);
    EXPECT_LE(f, 99 + c.holdFrames + 3);
    EXPECT_EQ(LoadingController::instance, nullptr);
  }
}

// Looks at the middle of the wait: after 61 frames the target already stands at 99 while the shown
// count is near 60, and the load is not yet allowed to activate its scene.
TEST_F(LoadingTest, CountsOneAFrameWhileTheLoadIsHeld) {
  world().loadSceneNow("Scene_Loading");
  eng->frame();
  LoadingController* c = LoadingController::instance;
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->sceneToload);
  EXPECT_FALSE(c->sceneLoadOnce);
  ASSERT_NE(c->async, nullptr);
  EXPECT_FALSE(c->async->allowSceneActivation);
  for (int i = 0; i < 60; ++i) eng->frame();
  EXPECT_EQ(c->flag_jindu, 99);
  EXPECT_NEAR(c->flag_displayjindu, 60.0f, 1.0f);
  EXPECT_EQ(world().activeScene(), "Scene_Loading");
  // Showing the loading again starts nothing new.
  auto async = c->async;
  c->ShowLoading();
  EXPECT_EQ(c->async, async);
}

TEST_F(LoadingTest, TheSplashShowsTheCountOnItsBarAndTurnsItsRing) {
  world().loadSceneNow("Scene_Loading");
  GameObject* splash = world().find("LoadingCanvas");
  ASSERT_NE(splash, nullptr);
  GameObject* ring = splash->findDeep("Rotate");
  GameObject* bar = splash->findDeep("ProgressFront");
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(bar, nullptr);
  auto* fill = bar->getComponent<engine::Sprite>();
  ASSERT_NE(fill, nullptr);
  ASSERT_NE(splash->findDeep("Tip"), nullptr);
  float lastFill = 0.0f;
  // The loop compares turns by dot product, which for unit quaternions is the cosine of half the
  // angle between them; its sign means nothing, hence the fabs. A limit of 0.99999 is about 0.51
  // degrees, so the ring has to turn further than that in a frame.
  engine::Quat lastTurn = ring->transform().localRotation();
  int frames = 0;
  while (world().activeScene() == "Scene_Loading" && frames < 400) {
    eng->frame();
    ++frames;
    LoadingController* c = LoadingController::instance;
    // The hand-over destroys the controller, and the splash may go with it, so the pointers below
    // must not be used in that frame.
    if (!c) break;
    // The bar never falls and never runs ahead of the count.
    EXPECT_GE(fill->fillAmount, lastFill) << frames;
    EXPECT_LE(fill->fillAmount, c->flag_displayjindu / 100.0f + 1e-6f) << frames;
    lastFill = fill->fillAmount;
    // The ring turns every frame, the hold included.
    EXPECT_LT(std::fabs(glm::dot(lastTurn, ring->transform().localRotation())), 0.99999f) << frames;
    lastTurn = ring->transform().localRotation();
  }
  EXPECT_FLOAT_EQ(lastFill, 0.99f) << "full count before the hall";
  EXPECT_GE(frames, 99 + 90);
}

TEST_F(LoadingTest, TheAppCanAskForAnotherScene) {
  LoadingController::targetScene = "Scene_Game";
  world().loadSceneNow("Scene_Loading");
  framesUntil("Scene_Game", 400);
  EXPECT_EQ(world().activeScene(), "Scene_Game");
  EXPECT_EQ(objectsNamed("HallObject"), 0);
}

TEST_F(LoadingTest, AnUnknownSceneStillEndsTheCount) {
  LoadingController::targetScene = "Scene_Nowhere";
  world().loadSceneNow("Scene_Loading");
  // 100 frames leave room for the 99 counting steps but end inside the 90-frame hold, so the
  // controller still exists when it is checked.
  for (int i = 0; i < 100; ++i) eng->frame();
  ASSERT_NE(LoadingController::instance, nullptr);
  EXPECT_EQ(LoadingController::instance->flag_displayjindu, 99.0f);
  EXPECT_EQ(world().activeScene(), "Scene_Loading");
}

TEST_F(LoadingTest, LogOutputIsSwitchedOffUnlessTheAppKeepsIt) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    if (keep) {
      TearDown();
      SetUp();
    }
    LoadingController::keepLogOutput = keep;
    // Switched on by hand first, so finding it off after the frame is the controller's doing.
    engine::Log::enabled = true;
    world().loadSceneNow("Scene_Loading");
    eng->frame();
    EXPECT_EQ(engine::Log::enabled, keep);
  }
}

}  // namespace
