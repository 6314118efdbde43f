// Watching a stored run: the frame driver that plays it, its start, its end, and its
// controls.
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
#include "game/audio/audio_controller.h"
#include "game/host/native_host.h"
#include "game/pools/all_spawn_pool_root.h"
#include "game/replay/replay_bar.h"
#include "game/replay/run_recorder.h"
#include "game/shared/race_stats.h"
#include "game/ui/hall/ui_playing.h"
#include "game/ui/race/ui_controller.h"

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
// Earlier runs of the session are simulated this many frames per shown frame (about a
// tenth of a second of the window's time at the race's headless cost).
constexpr uint32_t kFastForwardFrames = 2000;
}  // namespace

RunReplayer& RunReplayer::shared() {
  static RunReplayer r;
  return r;
}

bool RunReplayer::prepare(std::string_view bytes, int64_t version, bool backToHall, std::string& why, CurrentSceneName window) {
  auto run = decode(bytes, version, why);
  if (!run) return false;
  if (!prepare(std::move(*run), backToHall, window)) {
    why = "a replay is already under way";
    return false;
  }
  return true;
}

bool RunReplayer::prepare(RunRecording run, bool backToHall, CurrentSceneName window) {
  if (active()) return false;
  run_ = std::move(run);
  backToHall_ = backToHall;
  window_ = window;
  clearLastEnd();
  paused_ = leaveAsked_ = false;
  speed_ = 1;
  played_ = 0;
  // Everything of the player's that the replay changes, to give back at its end.
  player_.saved = GameDate::snapshot();
  player_.statics = SessionStatics::capture();
  player_.looks = LongLivedLooks::capture();
  player_.random = engine::Random::shared().state();
  player_.runs = RaceStats::runs;
  player_.crashes = RaceStats::crashes;
  player_.coinsCollected = RaceStats::coinsCollected;
  player_.maxLevel = RaceStats::maxLevel;
  player_.maxDistance = RaceStats::maxDistance;
  // The race scene is built from the session's saved values (its car first of all).
  auto& store = engine::SettingsStore::shared();
  player_.storeWasScratch = store.scratch();
  store.setScratch(true);
  GameDate::restoreAndStore(run_.start.saved);
  if (!silent_) silent_ = std::make_unique<SilentHost>();
  playerHost_ = NativeHost::current();
  NativeHost::setCurrent(silent_.get());
  RunRecorder::shared().setSuspended(true);
  state_ = State::Prepared;
  return true;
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
  player_.realTime = engine::Time::realTime;
  player_.scaledTime = engine::Time::scaledTime;
  player_.frames = engine::Time::frames;
  player_.runTime = eng.runTime();
  player_.shownFrames = eng.shownFrames();
  cursor_ = std::make_unique<FrameCursor>(run_.stream, run_.start.clockTicks, run_.version);
  frame_.input = &eng.input();
  // The run's date-time readings, frame by frame; outside its frames the player's clock.
  playerClock_ = engine::DateTimeClock::currentSource();
  serving_ = false;
  engine::DateTimeClock::setSource([this] {
    if (serving_ && clockNext_ < frame_.clock.size()) return frame_.clock[clockNext_++];
    if (serving_ && !frame_.clock.empty()) return frame_.clock.back();
    return playerClock_ ? playerClock_() : engine::DateTimeClock::systemTicks();
  });
  if (backToHall_) veil_.find(eng.world());
  eng.setFrameDriver(this);
}

void RunReplayer::afterFrame() {
  if (state_ != State::Prepared) return;
  auto* eng = engine::Engine::current();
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
  // The bot's draws came after its clicks, before the frame's game code.
  if (frame_.draws) engine::Random::shared().skip(frame_.draws);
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

int RunReplayer::skipSpeed() const {
  if (!running() || fastForwarding() || speed_ >= kSkipSpeed || !UIController::instance) return 0;
  // A window of the recorded run that waits for the player's click; not the loading window
  // (the run has ended by then).
  const std::string_view open = UIController::instance->openWindow();
  return open == "pause" || open == "rate" || open == "gameover" ? kSkipSpeed : 0;
}

int RunReplayer::framesToRun(const engine::InputState& live) {
  if (state_ != State::Running) return 0;
  if (fastForwarding()) {
    // Nothing is shown yet, but the back key leaves already.
    if (backToHall_ && backKey(live)) {
      finish(ReplayEnd::Left, {});
      return 0;
    }
    return static_cast<int>(std::min(kFastForwardFrames, run_.runFrame - played_));
  }
  if (backToHall_ && !hud_) {
    auto& world = engine::Engine::current()->world();
    hud_ = ReplayBar::build(world, {[this] { togglePause(); }, [this] { nextSpeed(); }, [this] { leave(); }});
    hudSpeed_ = hudSkip_ = -1;
    refreshHud();
  }
  if (backToHall_) controlsFromLive(live);
  if (leaveAsked_) {
    finish(ReplayEnd::Left, {});
    return 0;
  }
  if (hud_) hud_->setActive(false);  // the recorded touches must not meet the replay's own buttons
  if (paused_) return 0;
  const uint32_t left = run_.frameCount > played_ ? run_.frameCount - played_ : 1;
  const int speed = std::max(speed_, skipSpeed());
  return static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(speed), left));
}

void RunReplayer::beforeDraw() {
  if (!hud_) return;
  hud_->setActive(true);
  refreshHud();
  veil_.beforeDraw();
}

void RunReplayer::afterDraw() { veil_.afterDraw(); }

void RunReplayer::togglePause() {
  paused_ = !paused_;
  if (auto* eng = engine::Engine::current())
    if (auto* audio = eng->audio()) audio->setOutputMuted(paused_);
}

void RunReplayer::nextSpeed() { speed_ = speed_ >= 4 ? 1 : speed_ * 2; }

void RunReplayer::leave() { leaveAsked_ = true; }

bool RunReplayer::backKey(const engine::InputState& live) {
  // However it comes: Escape, the phone's or the browser's back, a pad's Back.
  return live.keyDown(engine::Key::Escape) || live.keyDown(engine::Key::Backspace) || live.buttonDown(engine::PadButton::Back);
}

void RunReplayer::controlsFromLive(const engine::InputState& live) {
  using engine::Key;
  if (live.keyDown(Key::Space) || live.keyDown(Key::P)) togglePause();
  if (live.keysPressed.test(30)) speed_ = 1;  // "1"
  if (live.keysPressed.test(31)) speed_ = 2;  // "2"
  if (live.keysPressed.test(33)) speed_ = 4;  // "4"
  if (live.keyDown(Key::F)) nextSpeed();
  if (backKey(live)) leave();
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
    if (name == ReplayBar::kPauseName) togglePause();
    else if (name == ReplayBar::kSpeedName) nextSpeed();
    else if (name == ReplayBar::kLeaveName) leave();
  }
}

void RunReplayer::cut() {
  if (state_ == State::Running) {
    finish(ReplayEnd::Cut, {});
  } else if (state_ == State::Prepared) {
    // The race never came up: only the player's values go back.
    state_ = State::Idle;
    giveBack(engine::Engine::current());
  }
}

void RunReplayer::finish(ReplayEnd how, std::string message) {
  auto* eng = engine::Engine::current();
  if (eng && eng->frameDriver() == this) eng->setFrameDriver(nullptr);
  veil_.afterDraw();
  veil_.clear();
  serving_ = false;
  engine::DateTimeClock::setSource(playerClock_);
  playerClock_ = nullptr;
  if ((paused_ || fastForwarding()) && eng && eng->audio()) eng->audio()->setOutputMuted(false);
  paused_ = false;
  // The race is left as its way out to the hall leaves it: the pooled objects go back to
  // their pools (coins, effects and the player's car would stay out, and be drawn over
  // the hall), its sounds stop.
  if (auto* pools = AllSpawnPoolRoot::instance) {
    pools->retry();
    pools->resetPlayer();
  }
  if (auto* audio = AudioController::instance) audio->stopAllClip();
  cursor_.reset();
  hud_ = nullptr;
  liveHeldCount_ = 0;
  state_ = State::Idle;
  lastEnd_ = how;
  lastMessage_ = std::move(message);
  if (how == ReplayEnd::Diverged) std::cerr << "highway: replay stopped: " << lastMessage_ << "\n";
  // The hall replaces the race at once, before anything of the player's is back: the race
  // scene runs no frame on the player's store, host or input.
  if (eng && backToHall_ && how != ReplayEnd::Cut) {
    UI_playing::currentScene = window_;
    eng->world().loadSceneNow("Scene_UI");
  }
  giveBack(eng);
  if (eng && !backToHall_ && how != ReplayEnd::Cut) eng->quit();
}

void RunReplayer::giveBack(engine::Engine* eng) {
  engine::SettingsStore::shared().setScratch(player_.storeWasScratch);
  NativeHost::setCurrent(static_cast<NativeHost*>(playerHost_));
  RunRecorder::shared().setSuspended(false);
  GameDate::restore(player_.saved);
  const float watchedBest = UIController::bestRunScore;
  player_.statics.apply();
  player_.looks.apply();
  engine::Random::shared().setState(player_.random);
  if (backToHall_) {
    // The process's run figures are the player's own; a headless check (--replay-best)
    // reports the watched session's.
    RaceStats::runs = player_.runs;
    RaceStats::crashes = player_.crashes;
    RaceStats::coinsCollected = player_.coinsCollected;
    RaceStats::maxLevel = player_.maxLevel;
    RaceStats::maxDistance = player_.maxDistance;
  } else {
    UIController::bestRunScore = watchedBest;
  }
  // The game's clocks go on from where they were when the replay took over, by the time
  // the process spent on it (which is the process's own run time again, after a first watch).
  engine::Time::timeScale = 1.0f;
  if (eng && player_.shownFrames > 0) {
    engine::Time::realTime = player_.realTime + (eng->runTime() - player_.runTime);
    engine::Time::scaledTime = player_.scaledTime + (eng->runTime() - player_.runTime);
    engine::Time::frames = player_.frames + (eng->shownFrames() - player_.shownFrames);
  }
  player_.shownFrames = 0;
}

void RunReplayer::refreshHud() {
  const int skip = skipSpeed();
  if (!hud_ || (hudSpeed_ == speed_ && hudPaused_ == paused_ && hudSkip_ == skip)) return;
  hudSpeed_ = speed_;
  hudPaused_ = paused_;
  hudSkip_ = skip;
  ReplayBar::show(hud_, paused_, speed_, skip);
}

}  // namespace replay
