// Watching a stored run: the frame driver that plays it, its start, its end, and the
// replay mark with its controls.
#include "game/replay/run_replayer.h"

#include <algorithm>
#include <iostream>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/host/native_host.h"
#include "game/race/game_controller.h"
#include "game/replay/run_recorder.h"
#include "game/scenes/canvas_builder.h"
#include "game/ui/hall/ui_playing.h"

namespace replay {

// The host while a run is watched: the run already had its videos, dialogs and board
// scores; their answers come from the recording.
class RunReplayer::SilentHost : public NativeHost {
 public:
  void internalShowVedioAds() override {}
  void internalShowApp() override {}
  void internalMoreApp() override {}
  void internalShowDialoge(std::string_view) override {}
  void internalVibrate() override {}
  void internalEscapseCanWork(std::string_view) override {}
  void internalUpdateLeaderBoard(std::span<const int>) override {}
  void internalGoogleGetInstallReferrer() override {}
};

namespace {
constexpr const char* kHudName = "ReplayHud";
constexpr int kHudOrder = 900;  // over the race's canvas, under the host's overlay
// Earlier runs of the session are simulated this many frames per shown frame (about a
// tenth of a second of the window's time at the race's headless cost).
constexpr uint32_t kFastForwardFrames = 2000;
}  // namespace

RunReplayer& RunReplayer::shared() {
  static RunReplayer r;
  return r;
}

void RunReplayer::prepare(RunRecording run, bool backToHall) {
  if (active()) return;
  run_ = std::move(run);
  backToHall_ = backToHall;
  clearLastEnd();
  paused_ = leaveAsked_ = false;
  speed_ = 1;
  played_ = 0;
  // The race scene is built from the session's saved values (its car first of all).
  player_ = GameDate::snapshot();
  auto& store = engine::SettingsStore::shared();
  storeWasScratch_ = store.scratch();
  store.setScratch(true);
  GameDate::restoreAndStore(run_.start.saved);
  if (!silent_) silent_ = std::make_unique<SilentHost>();
  playerHost_ = NativeHost::current();
  NativeHost::setCurrent(silent_.get());
  RunRecorder::shared().setSuspended(true);
  state_ = State::Prepared;
}

void RunReplayer::restoreClocks() {
  // The loop's clocks and the generator as they stood when the run's first frame began;
  // the engine then advances them by that frame's own time.
  const RunStart& s = run_.start;
  engine::Random::shared().restore(s.seed, s.draws);
  engine::Time::realTime = s.realTime;
  engine::Time::scaledTime = s.scaledTime;
  engine::Time::timeScale = s.timeScale;
  engine::Time::delta = s.delta;
  engine::Time::unscaledDelta = s.unscaledDelta;
  engine::Time::smoothDelta = s.smoothDelta;
  engine::Time::frames = s.frames;
  s.statics.apply();
  s.looks.apply();
  if (auto* eng = engine::Engine::current()) eng->setFixedAccumulator(s.accumulator);
}

void RunReplayer::takeOver(engine::Engine& eng) {
  realTime_ = engine::Time::realTime;
  scaledTime_ = engine::Time::scaledTime;
  frames_ = engine::Time::frames;
  cursor_ = std::make_unique<FrameCursor>(run_.stream, run_.start.clockTicks);
  frame_.input = &eng.input();
  // The run's date-time readings, frame by frame; outside its frames the player's clock.
  playerClock_ = engine::DateTimeClock::currentSource();
  serving_ = false;
  engine::DateTimeClock::setSource([this] {
    if (serving_ && clockNext_ < frame_.clock.size()) return frame_.clock[clockNext_++];
    if (serving_ && !frame_.clock.empty()) return frame_.clock.back();
    return playerClock_ ? playerClock_() : engine::DateTimeClock::systemTicks();
  });
  eng.setFrameDriver(this);
}

void RunReplayer::handBack() {
  engine::SettingsStore::shared().setScratch(storeWasScratch_);
  NativeHost::setCurrent(static_cast<NativeHost*>(playerHost_));
  RunRecorder::shared().setSuspended(false);
  handingBack_ = false;
}

void RunReplayer::afterFrame() {
  auto* eng = engine::Engine::current();
  if (handingBack_ && (!eng || eng->world().activeScene() != "Scene_Game")) handBack();
  if (state_ != State::Prepared) return;
  if (!eng || eng->world().activeScene() != "Scene_Game") return;
  takeOver(*eng);
  state_ = State::Running;
  // The earlier runs of the session go by unheard.
  if (run_.runFrame > 0 && eng->audio()) eng->audio()->setOutputMuted(true);
}

double RunReplayer::nextFrame(engine::InputState& input) {
  const bool first = played_ == 0;
  if (first) {
    // The first frame carries the whole input state; nothing of the player's stays.
    input = engine::InputState{};
    restoreClocks();
    GameDate::restoreAndStore(run_.start.saved);
  }
  if (!cursor_ || !cursor_->next(frame_)) {
    // Cannot happen with a recording that decoded; stop rather than run blind.
    finish(ReplayEnd::Diverged, "the recording ended early");
    return 1.0 / 60.0;
  }
  serving_ = true;
  clockNext_ = 0;
  return frame_.seconds;
}

void RunReplayer::frameBegins() {
  auto* eng = engine::Engine::current();
  if (!eng) return;
  for (const auto& b : frame_.buttons) {
    engine::World& w = eng->world();
    if (b.verb == 0) engine::clickByName(w, b.name);
    else if (b.verb == 1) engine::pressByName(w, b.name);
    else engine::releaseByName(w, b.name);
  }
  for (const auto& a : frame_.answers) eng->queueMessage(std::string(NativeHost::kReceiver), a.method, a.arg);
}

void RunReplayer::frameDone() {
  serving_ = false;
  if (state_ != State::Running) return;
  ++played_;
  if (frame_.check && *frame_.check != RunRecorder::raceChecksum()) {
    const double at = engine::Time::realTime - run_.start.realTime;
    char buf[160];
    std::snprintf(buf, sizeof buf, "The replay went a different way at %.1f s (frame %u) and was stopped.", at, played_);
    finish(ReplayEnd::Diverged, buf);
    return;
  }
  if (played_ >= run_.frameCount) {
    finish(ReplayEnd::Completed, {});
    return;
  }
  if (played_ == run_.runFrame && run_.runFrame > 0) {
    // The stored run begins: from here it is shown and heard.
    if (auto* eng = engine::Engine::current(); eng && eng->audio()) eng->audio()->setOutputMuted(false);
  }
}

int RunReplayer::framesToRun(const engine::InputState& live) {
  if (state_ != State::Running) return 0;
  if (fastForwarding()) return static_cast<int>(std::min(kFastForwardFrames, run_.runFrame - played_));
  if (backToHall_ && !hud_) buildHud(engine::Engine::current()->world());
  if (backToHall_) controlsFromLive(live);
  if (leaveAsked_) {
    finish(ReplayEnd::Left, {});
    return 0;
  }
  if (hud_) hud_->setActive(false);  // the recorded touches must not meet the replay's own buttons
  if (paused_) return 0;
  const uint32_t left = run_.frameCount > played_ ? run_.frameCount - played_ : 1;
  return static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(speed_), left));
}

void RunReplayer::beforeDraw() {
  if (!hud_) return;
  hud_->setActive(true);
  refreshHud();
}

void RunReplayer::togglePause() {
  paused_ = !paused_;
  if (auto* eng = engine::Engine::current())
    if (auto* audio = eng->audio()) audio->setOutputMuted(paused_);
}

void RunReplayer::nextSpeed() { speed_ = speed_ >= 4 ? 1 : speed_ * 2; }

void RunReplayer::leave() { leaveAsked_ = true; }

void RunReplayer::controlsFromLive(const engine::InputState& live) {
  using engine::Key;
  if (live.keyDown(Key::Space) || live.keyDown(Key::P)) togglePause();
  if (live.keysPressed.test(30)) speed_ = 1;  // "1"
  if (live.keysPressed.test(31)) speed_ = 2;  // "2"
  if (live.keysPressed.test(33)) speed_ = 4;  // "4"
  if (live.keyDown(Key::F)) nextSpeed();
  if (live.keyDown(Key::Escape) || live.keyDown(Key::Backspace) || live.buttonDown(engine::PadButton::Back)) leave();
  auto* eng = engine::Engine::current();
  if (!hud_ || !eng) return;
  hud_->setActive(true);
  for (int i = 0; i < live.touchCount; ++i) {
    const engine::Touch& t = live.touches[i];
    // A finger acts when it goes down; down and up within one frame (a quick click) too.
    int* held = std::find(liveHeld_.begin(), liveHeld_.begin() + liveHeldCount_, t.id);
    const bool wasDown = held != liveHeld_.begin() + liveHeldCount_;
    const bool ends = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
    if (ends && wasDown) *held = liveHeld_[static_cast<size_t>(--liveHeldCount_)];
    if (!ends && !wasDown && liveHeldCount_ < static_cast<int>(liveHeld_.size())) liveHeld_[static_cast<size_t>(liveHeldCount_++)] = t.id;
    if (wasDown || t.phase == engine::TouchPhase::Canceled) continue;
    engine::Button* b = engine::topButtonAt(eng->world(), t.position, live.screenWidth, live.screenHeight);
    if (!b) continue;
    const std::string& name = b->gameObject().name;
    if (name == "ReplayPauseBtn") togglePause();
    else if (name == "ReplaySpeedBtn") nextSpeed();
    else if (name == "ReplayLeaveBtn") leave();
  }
}

void RunReplayer::finish(ReplayEnd how, std::string message) {
  auto* eng = engine::Engine::current();
  if (eng && eng->frameDriver() == this) eng->setFrameDriver(nullptr);
  serving_ = false;
  engine::DateTimeClock::setSource(playerClock_);
  playerClock_ = nullptr;
  if (paused_ && eng && eng->audio()) eng->audio()->setOutputMuted(false);
  paused_ = false;
  // The player's clocks go on from where they were, plus the frames shown.
  engine::Time::realTime = realTime_;
  engine::Time::scaledTime = scaledTime_;
  engine::Time::frames = frames_ + played_;
  GameDate::restore(player_);
  if (backToHall_ && eng) {
    // The race scene lives on until the hall's load completes: it stands still (time scale
    // 0, as a way out to the hall leaves it), and what it might still write or ask goes
    // to the scratch store and the silent host until the hall is up (afterFrame).
    engine::Time::timeScale = 0.0f;
    handingBack_ = true;
  } else {
    engine::Time::timeScale = 1.0f;
    handBack();
  }
  cursor_.reset();
  hud_ = nullptr;
  liveHeldCount_ = 0;
  state_ = State::Idle;
  lastEnd_ = how;
  lastMessage_ = std::move(message);
  if (how == ReplayEnd::Diverged) std::cerr << "highway: replay stopped: " << lastMessage_ << "\n";
  if (!eng) return;
  if (backToHall_) {
    UI_playing::currentScene = CurrentSceneName::Records;
    eng->world().loadScene("Scene_UI");
  } else {
    eng->quit();
  }
}

void RunReplayer::buildHud(engine::World& world) {
  using engine::Vec2;
  namespace sp = ui_sprites;
  scenes::CanvasBuilder b(world);
  hud_ = world.create(kHudName, nullptr);
  hud_->addComponent<engine::Canvas>()->sortOrder = kHudOrder;
  engine::GameObject* bar = b.node(hud_, "ReplayBar", Vec2(0.0f, -190.0f), Vec2(560.0f, 96.0f), Vec2(0.5f, 1.0f));
  b.sprite(bar, "", false, engine::Vec4(0.02f, 0.04f, 0.12f, 0.55f));
  b.label(bar, "ReplayMark", "REPLAY", Vec2(110.0f, 48.0f), Vec2(200.0f, 60.0f), 40.0f, scenes::kGold);
  b.button(bar, "ReplayPauseBtn", sp::kBtnBlue, Vec2(280.0f, 48.0f), Vec2(96.0f, 80.0f), {}, "II", 38.0f);
  b.button(bar, "ReplaySpeedBtn", sp::kBtnOrange, Vec2(390.0f, 48.0f), Vec2(104.0f, 80.0f), {}, ">>", 36.0f);
  b.button(bar, "ReplayLeaveBtn", sp::kBtnRed, Vec2(500.0f, 48.0f), Vec2(96.0f, 80.0f), sp::kIconBack);
  hudSpeed_ = -1;
  refreshHud();
}

void RunReplayer::refreshHud() {
  if (!hud_ || (hudSpeed_ == speed_ && hudPaused_ == paused_)) return;
  hudSpeed_ = speed_;
  hudPaused_ = paused_;
  auto setText = [&](const char* path, std::string text) {
    if (engine::GameObject* o = hud_->findDeep(path))
      if (auto* l = o->getComponent<engine::Label>()) l->text = std::move(text);
  };
  setText("ReplayMark", paused_ ? "PAUSED" : speed_ == 1 ? "REPLAY" : "REPLAY x" + std::to_string(speed_));
  if (engine::GameObject* btn = hud_->findDeep("ReplayPauseBtn")) {
    if (engine::GameObject* t = btn->findDeep("Text"))
      if (auto* l = t->getComponent<engine::Label>()) l->text = paused_ ? ">" : "II";
  }
}

}  // namespace replay
