/*
 * Joins the executable to the game: it builds the desktop host and the scenes, then passes each
 * frame's end on to the recorder, the replayer and the online board. The host lives here from
 * registerScenes until shutdown, while most race figures are read from static state that the
 * controllers keep. A request to watch a stored run waits in g_watchBest until afterFrame finds
 * the hall standing and loads the race scene. Its result is then put together from
 * g_replayOutcome, for failures to start, and from the replayer's own last end.
 */
#include "game/game.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/store/leaderboard_store.h"
#include "engine/store/settings_store.h"
#include "engine/ui/sprite_atlas.h"
#include "game/art/host_sprites.h"
#include "game/art/sounds.h"
#include "game/art/ui_sprites.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/data/game_date.h"
#include "game/native/desktop_host.h"
#include "game/native/host_overlay.h"
#include "game/online/online.h"
#include "game/race/loading_controller.h"
#include "game/road/road_controller.h"
#include "game/road/road_ex.h"
#include "game/scenes/scenes.h"
#include "game/shared/game_state.h"
#include "game/shared/race_stats.h"
#include "game/traffic/ai_controller.h"
#include "game/ui/race/ui_controller.h"
#include "game/replay/best_runs.h"
#include "game/replay/run_recorder.h"
#include "game/replay/run_replayer.h"
#include "game/ui/hall/ui_playing.h"

namespace game {

namespace {
// Kept apart from the host so that a rumble set before registerScenes is not lost: the new host
// gets it there.
std::function<void(float, uint32_t)> g_rumble;
std::unique_ptr<DesktopHost> g_host;
int g_watchBest = -1;  // --replay-best: the history row to watch once the hall is up
// Stays 0 unless the run could not be started (2); at 0, replayOutcome asks the replayer instead.
int g_replayOutcome = 0;
}  // namespace

void setRumble(std::function<void(float, uint32_t)> rumble) {
  g_rumble = std::move(rumble);
  if (g_host) g_host->setRumble(g_rumble);
}

// Both sprite sets are registered before the background painting is started.
void prepare() {
  prefetchGameSounds();
  ui_sprites::registerUiSprites(engine::SpriteAtlas::shared());
  host_sprites::registerHostSprites(engine::SpriteAtlas::shared());
  engine::SpriteAtlas::shared().paintInBackground();
}

bool registerScenes(engine::Engine& eng, const Setup& setup) {
  // Without prepare() (headless), each sound is synthesized when the game first plays it.
  // A session that leaves the save as it is (watching a stored run) keeps the board so too.
  if (engine::SettingsStore::shared().scratch()) engine::LeaderboardStore::shared().openCopy(setup.savePath);
  else engine::LeaderboardStore::shared().open(setup.savePath);
  // The host keeps a reference to the board store, so the store is opened first and, in shutdown,
  // closed only after the host is gone.
  g_host = std::make_unique<DesktopHost>(engine::LeaderboardStore::shared());
  if (g_rumble) g_host->setRumble(g_rumble);
  NativeHost::setCurrent(g_host.get());
  // Starting only marks the stored score as due; a later host update sends it, once the
  // "AndroidManager" object exists to receive it.
  g_host->start();
  // The overlay draws the host's video, dialogs and notices, and advances its timers.
  buildHostOverlay(eng.world(), *g_host);
  LoadingController::keepLogOutput = setup.keepLog;
  scenes::registerGameScenes(eng.world());
  replay::listenToRunStarts();
  // The online board, when there is one; the local board above stays the fallback.
  if (setup.online && !engine::SettingsStore::shared().scratch()) {
    online::setDailyDay(setup.dailyDay);
    online::start(online::resolveBoard(setup.board));
  }
  return true;
}

// The online board stops while the host still stands. The current host is cleared only if it is
// still this one, so a host installed by someone else stays in place.
void shutdown() {
  online::stop();
  if (NativeHost::current() == g_host.get()) NativeHost::setCurrent(nullptr);
  g_host.reset();
  engine::LeaderboardStore::shared().close();
}

const char* firstScene() { return "Scene_Loading"; }

// Controllers may be absent one by one, so each group of fields is written only when its own
// controller exists; a reader must accept missing fields.
void writeTraceFields(engine::JsonWriter& out) {
  // Race fields only while a race scene is running.
  if (!CarController::instance) return;
  out.field("state", stateName(GameState::state));
  out.field("pre", stateName(GameState::preState));
  out.field("timeScale", engine::Time::timeScale);
  out.field("speed", CarController::carSpeed);
  if (Car* car = CarController::playerCar()) {
    out.field("gear", car->gear());
    out.field("base", car->baseSpeed());
    out.field("top", car->topSpeed());
    out.field("x", car->transform().position().x);
    out.field("lives", car->blood);
  }
  if (auto* road = RoadController::instance) {
    out.field("distance", road->distance);
    out.field("level", RoadController::currentLevel);
    out.field("tunnel", road->isInTunnel);
  }
  out.field("gold", GameDate::goldAmounts);
  if (auto* traffic = AIController::instance) {
    out.field("traffic", static_cast<int>(traffic->createdAis.size()));
    out.field("difficulty", traffic->aiCreator.diffcultyIndex);
  }
  out.field("crashes", RaceStats::crashes);
  if (UIController::instance) out.field("coins", UIController::goldGetCount);
  out.field("roadEx", RoadEx::currentName());
  // Unlike coins, score and window, this field is written without a race UI too, as false.
  out.field("magnet", UIController::instance && UIController::instance->magnetCanChange());
  if (auto* ui = UIController::instance) {
    out.field("score", UIController::score);
    out.field("window", std::string_view(ui->openWindow()));
  }
}

void afterFrame() {
  replay::RunRecorder::shared().frameEnd();
  replay::RunReplayer::shared().afterFrame();
  online::update();
  if (g_watchBest >= 0 && UI_playing::instance) {
    // The saved values are loaded and the hall stands: the run starts from there.
    const int place = g_watchBest;
    // Cleared before the attempt, so the request is tried once and endReplay no longer counts it
    // as waiting.
    g_watchBest = -1;
    std::string why;
    auto run = replay::loadBestRun(place, why);
    if (auto* eng = engine::Engine::current()) {
      if (run && replay::RunReplayer::shared().prepare(std::move(*run), false)) {
        eng->world().loadScene("Scene_Game");
      } else {
        std::cerr << "highway: --replay-best " << place + 1 << ": " << why << "\n";
        g_replayOutcome = 2;
        eng->quit();
      }
    }
  }
  // The road exists only during a race, so its peaks are copied out each frame and outlast it.
  if (auto* road = RoadController::instance) {
    RaceStats::maxDistance = std::max(RaceStats::maxDistance, static_cast<double>(road->distance));
    RaceStats::maxLevel = std::max(RaceStats::maxLevel, RoadController::currentLevel);
  }
}

int64_t runCount() { return RaceStats::runs; }

RunStats runStats() {
  RunStats s;
  s.runs = RaceStats::runs;
  s.crashes = RaceStats::crashes;
  s.maxLevel = RaceStats::maxLevel;
  s.maxDistance = RaceStats::maxDistance;
  s.coinsCollected = RaceStats::coinsCollected;
  s.dataLoaded = GameDate::loaded;
  s.gold = GameDate::goldAmounts;
  // A car counts as unlocked when its lock flag is false; the list holds indices in ascending
  // order.
  for (int i = 0; i < GameDate::CarCount; ++i)
    if (!GameDate::carLocks[i]) s.unlocked.push_back(i);
  s.items = {GameDate::wudengCount, GameDate::protectCount, GameDate::repairCount};
  s.bestScore = UIController::bestRunScore;
  s.history = static_cast<int64_t>(GameDate::scoreHistroy.size());
  return s;
}

bool setAdsAnswer(std::string_view answer) {
  auto mode = DesktopHost::parseAdsMode(answer);
  if (!g_host || !mode) return false;
  g_host->setAdsMode(*mode);
  return true;
}

void setStartScene(std::string_view scene) { LoadingController::targetScene = std::string(scene); }

// Ranks count from 1 and rows from 0: rank 3 is kept as 2, and the messages add the 1 back. Rank 0
// gives -1, the same as no request.
void watchBestRun(int rank) { g_watchBest = rank - 1; }

void endReplay() {
  // A row still held here means afterFrame never took up the request.
  if (g_watchBest >= 0 && !g_replayOutcome) {
    std::cerr << "highway: --replay-best " << g_watchBest + 1 << ": the program ended before the hall came up; the run was not played\n";
    g_replayOutcome = 2;
  }
  replay::RunReplayer::shared().cut();
}

int replayOutcome() {
  // A failure noted here wins over whatever the replayer reports.
  if (g_replayOutcome) return g_replayOutcome;
  switch (replay::RunReplayer::shared().lastEnd()) {
    case replay::ReplayEnd::Completed:
    case replay::ReplayEnd::Cut:  // every check held as far as the run went
      return 0;
    case replay::ReplayEnd::Diverged:
      return 1;
    default:
      return 2;
  }
}

void noteScriptButton(int verb, std::string_view name) { replay::RunRecorder::shared().noteButton(static_cast<uint8_t>(verb), name); }

void noteInputDraws(uint64_t draws) { replay::RunRecorder::shared().noteInputDraws(draws); }

}  // namespace game
