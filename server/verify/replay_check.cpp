#include "server/verify/replay_check.h"
#include "server/verify/recording_scan.h"

#include <cmath>
#include <optional>

#include "app/options.h"
#include "app/services.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/main_loop.h"
#include "engine/store/settings_store.h"
#include "game/data/run_archive.h"
#include "game/game.h"
#include "game/replay/run_recording.h"
#include "game/replay/run_replayer.h"
#include "game/shared/race_interface.h"
#include "game/ui/hall/ui_playing.h"
#include "game/ui/race/ui_controller.h"

namespace verify {

namespace {

// Sees a history entry the replayed session makes in the recording's very last frame: that
// one is the stored run's own (with the run's coins at that moment, before a restart
// zeroes them). The recorder keeps the session up to the frame before the click that ends
// the run, so usually there is none and the run's figures stand as its last frame left
// them. Entries of the session's earlier runs (a restart's) are not the stored run's.
class EntryWatch : public RunArchive {
 public:
  explicit EntryWatch(RunArchive* next) : next_(next) {}
  std::string takeFinishedRun(int score, std::string_view car) override {
    const auto& r = replay::RunReplayer::shared();
    if (r.running() && r.framesPlayed() + 1 == r.framesTotal()) {
      last = Entry{score, RaceInterface::goldGetCount, std::string(car)};
    }
    return next_ ? next_->takeFinishedRun(score, car) : std::string();
  }
  int formatVersion() const override { return next_ ? next_->formatVersion() : replay::kVersion; }

  struct Entry {
    int score = 0;
    int32_t coins = 0;
    std::string car;
  };
  std::optional<Entry> last;

 private:
  RunArchive* next_;
};

// 2020-01-01 00:00 in date-time ticks, as the game's headless runs start their clock; the
// replay serves the recorded readings anyway while its frames play.
constexpr int64_t kVirtualEpochTicks = 637134336000000000LL;

}  // namespace

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::Completed: return "completed";
    case Outcome::Diverged: return "diverged";
    case Outcome::Damaged: return "damaged";
    case Outcome::TooLong: return "too_long";
  }
  return "damaged";
}

ReplayResult checkRecording(std::string_view bytes) {
  ReplayResult result;
  Scan scan = scanRecording(bytes);
  if (!scan.run) {
    result.outcome = scan.tooLong ? Outcome::TooLong : Outcome::Damaged;
    result.why = scan.why;
    return result;
  }
  auto& run = scan.run;
  result.recordedScore = run->score;
  result.seed = run->start.seed;
  result.car = run->car;
  result.seconds = run->seconds;

  engine::Random::shared().seed(0);
  engine::DateTimeClock::setSource([] { return kVirtualEpochTicks + static_cast<int64_t>(std::llround(engine::Time::unscaledTime() * 1e7)); });
  // Nothing of the replay is kept: the store lives in memory.
  engine::SettingsStore::shared().open(":memory:");
  app::Options options;
  options.headless = true;
  std::string error;
  auto eng = app::makeEngine(options, error);
  if (!eng) {
    result.outcome = Outcome::Diverged;
    result.why = "the game could not start: " + error;
    return result;
  }
  game::Setup setup;
  setup.savePath = ":memory:";
  game::registerScenes(*eng, setup);
  RunArchive* const recorder = RunArchive::current;
  EntryWatch watch(recorder);
  RunArchive::current = &watch;

  bool prepared = false;
  // The run's figures as each replayed frame left them: the last frame's are the run's.
  // (The frame hook runs at the end of a frame, before the replayer counts it and, at the
  // last one, ends; what the game does after the replay ended is not the run.)
  int64_t endCoins = 0, endScore = 0;
  const int64_t frameCap = static_cast<int64_t>(run->frameCount) + 100000;
  eng->setDrawOnRequest(true);
  eng->frameEndHook = [&] {
    game::afterFrame();
    auto& replayer = replay::RunReplayer::shared();
    if (replayer.running()) {
      endCoins = RaceInterface::goldGetCount;
      endScore = UIController::score > 0.0f ? static_cast<int64_t>(UIController::score) : 0;
    }
    if (!prepared && UI_playing::instance) {
      // The saved values are loaded and the hall stands: the session starts from there.
      prepared = true;
      replayer.prepare(std::move(*run), false);
      eng->world().loadScene("Scene_Game");
    }
    // A hall that never stands, or a replay that never takes over, is not a proof.
    if (engine::Time::frameCount() > frameCap) eng->quit();
  };
  eng->world().loadSceneNow(game::firstScene());
  engine::runUntilQuit(*eng, {});

  const auto end = replay::RunReplayer::shared().lastEnd();
  if (end == replay::ReplayEnd::Completed) {
    result.outcome = Outcome::Completed;
    if (watch.last) {
      result.coins = watch.last->coins;
      result.score = watch.last->score;
    } else {
      result.coins = endCoins;
      result.score = endScore;
    }
  } else {
    result.outcome = Outcome::Diverged;
    result.why = replay::RunReplayer::shared().lastMessage();
    if (result.why.empty()) result.why = "the replay did not play to its end";
  }
  RunArchive::current = recorder;
  eng->world().destroyAll();
  game::shutdown();
  eng.reset();
  engine::DateTimeClock::setSource({});
  engine::SettingsStore::shared().close();
  return result;
}

}  // namespace verify
