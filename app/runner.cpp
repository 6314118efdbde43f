#include "app/runner.h"

#include <chrono>
#include <deque>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/autopilot.h"
#include "app/demo_scene.h"
#include "app/pool_audit.h"
#include "app/quote.h"
#include "app/recorder.h"
#include "app/replay_platform.h"
#include "app/scene_dump.h"
#include "app/script.h"
#include "app/services.h"
#include "app/stop_signals.h"
#include "engine/core/clock.h"
#include "engine/core/json.h"
#include "engine/core/output_file.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/main_loop.h"
#include "engine/store/save_health.h"
#include "engine/store/save_path.h"
#include "engine/store/settings_store.h"
#include "game/data/game_date.h"
#include "game/game.h"
#include "game/host/native_host.h"

namespace app {

namespace {

// The exit status of a run whose outputs (--trace, --record, --dump-scene, --screenshot,
// --summary) could not all be written.
constexpr int kOutputFailed = 1;

// 2020-01-01 00:00 in date-time ticks: the virtual clock starts there, offset by the seed.
constexpr int64_t kVirtualEpochTicks = 637134336000000000LL;

class Runner {
 public:
  Runner(const Options& o, StopSignals& signals) : opt_(o), stopSignals_(signals) {}

  int run() {
    wallStart_ = std::chrono::steady_clock::now();
    engine::Log::enabled = opt_.verbose;
    if (!loadScript()) return 2;

    seed_ = replayFrom_ ? replayFrom_->start.seed : opt_.seed;
    scene_ = replayFrom_ ? replayFrom_->start.scene : opt_.scene;
    engine::Random::shared().seed(seed_);
    if (opt_.headless || !opt_.recordPath.empty()) {
      // Game logic never reads the wall clock in a headless or recorded run: same seed, same run.
      int32_t seed = seed_;
      engine::DateTimeClock::setSource([seed] {
        return kVirtualEpochTicks + static_cast<int64_t>(seed) * 10000000LL +
               static_cast<int64_t>(std::llround(engine::Time::unscaledTime() * 1e7));
      });
    }

    // A replay starts from the recorded settings, in memory: the player's save is not touched.
    std::string save = replayFrom_ ? std::string(":memory:") : opt_.savePath.empty() ? defaultSavePath() : opt_.savePath;
    // Where the usual place for the save could not be used, the player is told where it is.
    if (!replayFrom_ && opt_.savePath.empty())
      if (const std::string note = engine::defaultSave().note; !note.empty()) std::cerr << "highway: " << note << "\n";
    // Whatever keeps progress from being saved is said once, with or without --verbose;
    // the hall shows it to the player as well.
    engine::SaveHealth::reset();
    engine::SaveHealth::setListener([save](const std::string& why) {
      std::cerr << "highway: progress cannot be saved: " << why << " (" << save << "); this session keeps it in memory\n";
    });
    // What start-up found wrong with the save and mended (a value out of range) is said too.
    engine::SaveHealth::setNoticeListener([](const std::string& what) { std::cerr << "highway: " << what << "\n"; });
    engine::SaveHealth::beginStartup();
    // Watching a stored run only reads the save: no folder or file is made, moved or written.
    if (opt_.replayBest > 0) engine::SettingsStore::shared().openCopy(save);
    else engine::SettingsStore::shared().open(save);
    if (const auto& aside = engine::SettingsStore::shared().movedAside())
      std::cerr << "highway: the save " << save << " could not be read (damaged, or from another program or a newer version); "
                << "it was moved to " << *aside << " and the game starts afresh\n";
    if (replayFrom_) applyRecordedSettings(*replayFrom_);
    // Watching a stored run leaves the save exactly as it was, start-up writes included.
    if (opt_.replayBest > 0) engine::SettingsStore::shared().setScratch(true);

    // Sounds and interface sprites are made on worker threads while the window opens;
    // headless runs draw nothing, so only the sounds are started (by the game itself).
    if (scene_ != "Scene_Demo" && (!opt_.headless || !opt_.screenshotPath.empty())) game::prepare();

    std::string error;
    eng_ = makeEngine(opt_, error, replayPlatform());
    if (!eng_) {
      // The machine cannot give what the options ask (no window, no GL): not a usage error.
      std::cerr << "highway: " << error << "\n";
      return 1;
    }
    targets_ = scriptTargets(*eng_);
    if (!startRecording()) return kOutputFailed;
    // Again after the window, in case the video layer put its own in.
    stopSignals_.install();

    if (!opt_.tracePath.empty() && !trace_.open(opt_.tracePath)) {
      std::cerr << "highway: --trace: " << trace_.error() << "\n";
      return kOutputFailed;
    }

    auto& world = eng_->world();
    game::Setup setup;
    setup.savePath = save;
    setup.keepLog = opt_.verbose;
    // Replays only watch: they have no board.
    setup.online = !replayFrom_ && opt_.replayBest == 0;
    setup.board = opt_.board;
    setup.dailyDay = opt_.dailyDate;
    std::string first;
    // The engine's own demo scene needs none of the game.
    if (scene_ != "Scene_Demo" && game::registerScenes(*eng_, setup)) {
      if (!scene_.empty()) game::setStartScene(scene_);
      if (opt_.replayBest > 0) game::watchBestRun(opt_.replayBest);
      first = game::firstScene();
    } else {
      registerDemoScene(world);
      first = "Scene_Demo";
    }
    world.loadSceneNow(first);

    // Nobody sees a headless frame: only the screenshot's frame is drawn.
    if (opt_.headless) eng_->setDrawOnRequest(true);
    // The player's input, once per shown frame: while a stored run is watched the game's
    // frames are the recording's, and the script and the recording of the player act on the
    // player's side (the replay's controls) at the process's own run time.
    eng_->inputHook = [this](engine::InputState& in) {
      deliverHeldAnswers();
      playScript(in);
      if (opt_.autopilot && !eng_->frameDriver()) driveBot(in);
      if (recorder_.isOpen()) recorder_.frame(eng_->runTime(), tap_->lastFrameSeconds(), in);
    };
    // Every frame the game runs, watched ones included: the screenshot's is drawn.
    eng_->stepHook = [this] {
      if (screenshotDue()) eng_->requestDraw();
    };
    // A paused replay of a stored run draws frames that run nothing: a signal still ends it.
    eng_->afterDrawHook = [this] {
      maybeScreenshot();
      stopOnSignal();
    };
    eng_->frameEndHook = [this] { endOfFrame(); };
    eng_->shownFrameHook = [this] { endOfShownFrame(); };

    frameLimit_ = frameLimit();
    if (frameLimit_ && *frameLimit_ == 0) eng_->quit();
    if (opt_.seconds && *opt_.seconds <= 0) eng_->quit();
    // In a browser tab the frames run on from the browser after this returns.
    framesContinue_ = engine::runUntilQuit(*eng_, [this] { status_ = finish(); });
    return status_;
  }

  bool framesContinue() const { return framesContinue_; }

 private:
  // Headless, --seconds S is exactly S x fps frames (the first frame whose run time reaches
  // S), counted, not summed: a sum of 1/fps steps drifts a frame over a long run.
  std::optional<int64_t> frameLimit() const {
    std::optional<int64_t> limit = opt_.frames;
    if (opt_.headless && opt_.seconds) {
      const double exact = *opt_.seconds * opt_.fps;
      // A fraction from the decimal reading (0.1 x 30 = 3.0000000000000004) is not a frame more.
      const double frames = std::ceil(exact - 1e-6);
      if (frames < 9.0e18) limit = std::min(limit.value_or(INT64_MAX), static_cast<int64_t>(frames));
    }
    return limit;
  }

  bool loadScript() {
    const std::string& path = scriptPath();
    if (path.empty()) return true;
    std::string text, why;
    if (!readScriptFile(path, text, why)) {
      std::cerr << "highway: " << (opt_.replayPath.empty() ? "--script" : "--replay") << ": " << path << ": " << why << "\n";
      return false;
    }
    std::optional<ScriptError> err;
    script_ = parseScript(text, err);
    if (err) {
      std::cerr << "highway: " << path << ": " << err->message() << "\n";
      return false;
    }
    if (!opt_.replayPath.empty()) {
      replayFrom_.emplace();
      std::string why;
      if (!readReplayStart(text, *replayFrom_, why)) {
        std::cerr << "highway: " << path << ": " << why << "\n";
        return false;
      }
      for (const auto& l : script_)
        if (l.verb == Verb::Frame) replayFrames_.push_back(l.seconds);
      // An empty file, a header alone or a cut one holds no run to play back.
      if (replayFrames_.empty()) {
        std::cerr << "highway: --replay: " << path << " holds no recorded frames (not a recording, or cut before its first frame)\n";
        return false;
      }
      for (const std::string& w : recordingWarnings(text)) std::cerr << "highway: warning: " << path << ": " << w << "\n";
    }
    return true;
  }

  // The bot plays through the input like a player; what it takes from the shared
  // generator is recorded with the run, so that its runs replay.
  void driveBot(engine::InputState& in) {
    auto& rng = engine::Random::shared();
    const int32_t seed = rng.seedValue();
    const uint64_t before = rng.drawsSinceSeed();
    bot_.drive(*eng_, in);
    if (rng.seedValue() == seed && rng.drawsSinceSeed() > before) game::noteInputDraws(rng.drawsSinceSeed() - before);
  }


  const std::string& scriptPath() const { return opt_.replayPath.empty() ? opt_.scriptPath : opt_.replayPath; }
  // --- recording and replay ---
  std::unique_ptr<engine::Platform> replayPlatform() {
    if (!replayFrom_) return nullptr;
    auto p = std::make_unique<ReplayPlatform>(std::move(replayFrames_), replayFrom_->start.width, replayFrom_->start.height);
    replay_ = p.get();
    return p;
  }

  void applyRecordedSettings(const ReplayStart& r) {
    auto& store = engine::SettingsStore::shared();
    for (const auto& p : r.prefs) {
      if (p.isInt) store.setInt(p.key, p.i);
      else store.setString(p.key, p.text);
    }
    // The stored runs beside the score history, each kept where it was: the history's text
    // is written again with each, as the store keeps the two together.
    const std::string history = store.getString(GameDate::kScoreHistory);
    std::vector<int> keep;
    for (const auto& run : r.runs) {
      engine::SettingsStore::StoredRun row;
      row.place = run.place;
      row.version = run.version;
      row.size = run.data.size();
      row.data = run.data;
      keep.assign(static_cast<size_t>(GameDate::HistoryMax), 0);
      for (size_t i = 0; i < keep.size(); ++i) keep[i] = static_cast<int>(i);
      store.setStringWithRuns(GameDate::kScoreHistory, history, keep, &row);
    }
  }

  bool startRecording() {
    if (replay_) {
      // The recording holds the host's answers where they arrived; the host's own would
      // come twice.
      NativeHost::answerFilter = [](std::string_view, std::string_view) { return true; };
      return true;
    }
    if (opt_.recordPath.empty()) return true;
    tap_ = dynamic_cast<TappedPlatform*>(&eng_->platform());
    std::string error;
    if (!tap_) error = "this platform cannot be recorded";
    if (!tap_ || !recorder_.open(opt_.recordPath, {seed_, scene_, eng_->platform().width(), eng_->platform().height()}, error)) {
      std::cerr << "highway: --record: " << error << "\n";
      return false;
    }
    // A host answer reaches the game at the start of the next frame, through the
    // recording, so that the replay hands it over at the very same moment.
    NativeHost::answerFilter = [this](std::string_view method, std::string_view arg) {
      heldAnswers_.emplace_back(std::string(method), std::string(arg));
      return true;
    };
    return true;
  }

  void deliverHeldAnswers() {
    for (auto& [method, arg] : heldAnswers_) {
      recorder_.answer(method, arg);
      eng_->queueMessage(std::string(NativeHost::kReceiver), method, arg);
    }
    heldAnswers_.clear();
  }

  void record(const ScriptLine& l, const char* verb) {
    if (!recorder_.isOpen()) return;
    std::string w = std::string(verb) + " " + (l.verb == Verb::Host ? encodeWord(l.name) : l.name);
    if (l.verb == Verb::Host && !l.arg.empty()) {
      w += ' ';
      w += encodeWord(l.arg);
    }
    recorder_.action(w);
  }

  void fail(const ScriptLine& l, const std::string& reason) {
    if (!exitReason_.empty()) return;
    std::cerr << "highway: " << scriptPath() << ": line " << l.lineNo << ": " << reason << "\n";
    exitReason_ = "script line " + std::to_string(l.lineNo) + ": " + reason;
    status_ = 2;
    eng_->quit();
  }

  void playScript(engine::InputState& in) {
    double now = eng_->runTime();
    while (nextLine_ < script_.size() && script_[nextLine_].t <= now + 1e-9 && status_ == 0) {
      const ScriptLine& l = script_[nextLine_++];
      switch (l.verb) {
        case Verb::Click:
        case Verb::Press:
        case Verb::Release: {
          auto& fn = l.verb == Verb::Click ? targets_.click : l.verb == Verb::Press ? targets_.press : targets_.release;
          if (!fn) { fail(l, "buttons need the interface toolkit, which this build lacks"); break; }
          if (!fn(l.name)) fail(l, "no active button named " + shortQuote(l.name));
          record(l, l.verb == Verb::Click ? "click" : l.verb == Verb::Press ? "press" : "release");
          game::noteScriptButton(l.verb == Verb::Click ? 0 : l.verb == Verb::Press ? 1 : 2, l.name);
          break;
        }
        case Verb::Touch:
          // Script pixels count from the window's top-left, as a screenshot shows them.
          in.touchDown(l.finger, engine::Vec2(l.x, static_cast<float>(in.screenHeight) - l.y));
          break;
        case Verb::Untouch:
          in.touchUp(l.finger);
          break;
        case Verb::Frame:
          break;  // the replay platform has taken the frame times
        case Verb::Pad:
          in.padConnected = l.padConnected;
          for (size_t i = 0; i < l.padAxes.size(); ++i) in.padAxes[i] = l.padAxes[i];
          for (size_t b = 0; b < in.padButtons.size(); ++b) {
            const bool down = l.padButtons >> b & 1u;
            if (down && !in.padButtons.test(b)) in.padPressed.set(b);
            in.padButtons.set(b, down);
          }
          break;
        case Verb::Tilt:
          tilt_ = engine::Vec3(l.x, l.y, l.z);
          tiltSet_ = true;
          break;
        case Verb::Key:
          in.setKey(engine::keyCodeFromName(l.name), l.down);
          break;
        case Verb::Host:
          eng_->queueMessage(std::string(NativeHost::kReceiver), l.name, l.arg);
          record(l, "host");
          break;
        case Verb::Ads:
          if (!game::setAdsAnswer(l.name)) fail(l, "ads: the running host takes no video answers");
          record(l, "ads");
          break;
        case Verb::Quit:
          exitReason_ = "ok";
          eng_->quit();
          break;
      }
    }
    if (tiltSet_) in.acceleration = tilt_;
  }

  bool screenshotDue() const {
    return !opt_.screenshotPath.empty() && !shotTaken_ && engine::Time::unscaledTime() + 1e-9 >= *opt_.screenshotAt;
  }

  void maybeScreenshot() {
    // Watching a stored run in this process winds the clocks back to the run's own: the
    // picture is taken again when that run time comes round, as FILE-2.png, FILE-3.png ...
    // (the original and the replay side by side).
    const double now = engine::Time::unscaledTime(), before = lastDrawn_;
    lastDrawn_ = now;
    if (shotTaken_ && !opt_.screenshotPath.empty() && now + 1e-9 < *opt_.screenshotAt) {
      shotTaken_ = false;
      ++shotsTaken_;
    }
    if (!screenshotDue()) return;
    // Again only where the watched run passes that time, not where its end puts the
    // player's own clock back, past it.
    if (shotsTaken_ > 0 && now - before > 1.0) {
      shotTaken_ = true;
      return;
    }
    shotTaken_ = true;
    std::string file = opt_.screenshotPath;
    if (shotsTaken_ > 0) {
      const size_t dot = file.rfind('.');
      const size_t at = dot == std::string::npos || file.find('/', dot) != std::string::npos ? file.size() : dot;
      file.insert(at, std::string("-").append(std::to_string(shotsTaken_ + 1)));
    }
    std::string err;
    if (!takeScreenshot(*eng_, file, err)) {
      std::cerr << "highway: --screenshot: " << err << "\n";
      exitReason_ = "screenshot failed: " + err;
      status_ = 1;
    }
  }

  // An output that stopped taking writes (a full disk, a lost device): said once, and the
  // run ends with kOutputFailed; the game itself goes on.
  void outputFailed(const char* flag, const std::string& why) {
    std::cerr << "highway: " << flag << ": " << why << "\n";
    if (status_ == 0) {
      status_ = kOutputFailed;
      exitReason_ = std::string(flag) + " could not be written";
    }
  }

  // After every frame the game ran (a watched run's recorded frames too).
  void endOfFrame() {
    game::afterFrame();
    pools_.afterFrame();
    int64_t frame = engine::Time::frameCount();
    // Start-up is over: a locked save makes later writes wait the usual lock time.
    if (eng_->shownFrames() == 1) engine::SaveHealth::endStartup();
    if (recorder_.isOpen() && recorder_.failed() && !recordFailTold_) {
      recordFailTold_ = true;
      outputFailed("--record", recorder_.error());
    }
    if (trace_.isOpen() && !trace_.failed() && (frame - 1) % opt_.traceEvery == 0) {
      line_.clear();
      line_.beginObject();
      line_.field("frame", frame);
      line_.field("t", engine::Time::unscaledTime());
      line_.field("scene", std::string_view(eng_->world().activeScene()));
      game::writeTraceFields(line_);
      line_.endObject();
      if (!(trace_.write(line_.str()) && trace_.write("\n"))) outputFailed("--trace", trace_.error());
    }
  }

  // After every shown frame: the run's limits count the process's own frames and run time,
  // which go on while a watched run's clocks are the recorded run's.
  void endOfShownFrame() {
    if (frameLimit_ && eng_->shownFrames() >= *frameLimit_) eng_->quit();
    if (replay_ && replay_->done()) eng_->quit();
    // Headless the limit is counted in frames (above); a window's frames vary.
    if (!opt_.headless && opt_.seconds && eng_->runTime() >= *opt_.seconds) eng_->quit();
    stopOnSignal();
    // A stored run watched headless plays to its end, whenever its picture was taken.
    if (!opt_.screenshotPath.empty() && shotTaken_ && !opt_.frames && !opt_.seconds && script_.empty() && opt_.replayBest <= 0)
      eng_->quit();
  }

  void stopOnSignal() {
    if (int sig = StopSignals::received()) {
      // The frame is done; the store closes and the summary prints on the way out.
      exitReason_ = "signal";
      status_ = 128 + sig;
      eng_->quit();
    }
  }

  int finish() {
    if (trace_.isOpen() && !trace_.failed() && !trace_.close()) outputFailed("--trace", trace_.error());
    // A run still being watched ends with the program: the save's values are reported.
    game::endReplay();
    if (opt_.replayBest > 0 && status_ == 0) {
      status_ = game::replayOutcome();
      if (status_ != 0 && exitReason_.empty()) exitReason_ = status_ == 1 ? "replay diverged" : "replay not played";
    }
    if (!opt_.dumpScenePath.empty()) {
      std::string why;
      if (!engine::OutputFile::writeAll(opt_.dumpScenePath, dumpScene(eng_->world(), eng_->platform().width(), eng_->platform().height()) + "\n", why)) outputFailed("--dump-scene", why);
    }
    if (!opt_.screenshotPath.empty() && !shotTaken_ && status_ == 0) {
      std::cerr << "highway: --screenshot: the run ended before run time " << *opt_.screenshotAt << "\n";
      status_ = 1;
      exitReason_ = "ended before the screenshot time";
    }
    // The recording is complete once the last frame is in: closed (and checked) here.
    if (recorder_.isOpen() && !recorder_.close() && !recordFailTold_) {
      recordFailTold_ = true;
      outputFailed("--record", recorder_.error());
    }
    if (opt_.summary) {
      auto stats = game::runStats();
      double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
      engine::JsonWriter s;
      s.beginObject();
      s.field("frames", eng_->shownFrames());
      s.field("sim_seconds", eng_->runTime());
      s.field("wall_seconds", wall);
      s.field("runs", stats.runs);
      s.field("crashes", stats.crashes);
      s.field("max_level", stats.maxLevel);
      s.field("max_distance", stats.maxDistance);
      s.field("coins_collected", stats.coinsCollected);
      // What the save holds is known only once the game loaded it: a run that ended before
      // (--frames 0, the engine demo) leaves those fields out rather than report zeros.
      if (stats.dataLoaded) {
        s.field("gold", stats.gold);
        s.key("unlocked").beginArray();
        for (int car : stats.unlocked) s.value(car);
        s.endArray();
        s.key("items").beginArray();
        for (int n : stats.items) s.value(n);
        s.endArray();
        s.field("best_score", stats.bestScore);
        s.field("history", stats.history);
      }
      s.field("pool_checks", pools_.checks());
      s.field("pool_unbalanced", pools_.unbalanced());
      s.field("pool_instances", pools_.instances());
      if (!pools_.firstImbalance().empty()) s.field("pool_first_imbalance", std::string_view(pools_.firstImbalance()));
      s.field("exit", std::string_view(exitReason_.empty() ? "ok" : exitReason_));
      s.endObject();
      std::cout << s.str() << std::endl;
      if (!std::cout) {
        std::cerr << "highway: --summary: cannot write the summary to stdout\n";
        if (status_ == 0) status_ = kOutputFailed;
      }
    }
    eng_->world().destroyAll();
    game::shutdown();
    eng_.reset();
    engine::DateTimeClock::setSource({});
    NativeHost::answerFilter = nullptr;
    engine::SettingsStore::shared().close();
    return status_;
  }

  const Options opt_;  // a copy: in a browser tab the runner outlives main's options
  bool framesContinue_ = false;
  StopSignals& stopSignals_;
  int32_t seed_ = 0;
  std::string scene_;
  std::optional<ReplayStart> replayFrom_;
  std::deque<double> replayFrames_;
  ReplayPlatform* replay_ = nullptr;
  TappedPlatform* tap_ = nullptr;
  Recorder recorder_;
  PoolAudit pools_;
  std::vector<std::pair<std::string, std::string>> heldAnswers_;
  std::optional<int64_t> frameLimit_;
  std::unique_ptr<engine::Engine> eng_;
  ScriptTargets targets_;
  Autopilot bot_;
  std::vector<ScriptLine> script_;
  size_t nextLine_ = 0;
  engine::Vec3 tilt_{0.0f};
  bool tiltSet_ = false;
  engine::OutputFile trace_;
  bool recordFailTold_ = false;
  engine::JsonWriter line_;
  bool shotTaken_ = false;
  int shotsTaken_ = 0;  // pictures taken before the current one
  double lastDrawn_ = 0.0;  // run time of the last frame drawn
  int status_ = 0;
  std::string exitReason_;
  std::chrono::steady_clock::time_point wallStart_;
};

}  // namespace

int runGame(const Options& options, StopSignals& signals) {
  auto runner = std::make_unique<Runner>(options, signals);
  const int status = runner->run();
  // A browser tab goes on drawing frames after main returns; the runner stays with them.
  static std::unique_ptr<Runner> pageRunner;
  if (runner->framesContinue()) pageRunner = std::move(runner);
  return status;
}

}  // namespace app
