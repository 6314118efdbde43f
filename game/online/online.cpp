/*
 * Settles which board address to use, then starts, drives and stops all that depends on a board.
 * One heap object holds the client, the hall pages, the sampler and the ghost; while it is absent,
 * update and stop do nothing. Each frame the client goes first, then the pages, the sampler and
 * the ghost, which reads the sampler's clock. The daily session is ended here when its race gives
 * way to the hall.
 */
#include "game/online/online.h"

#include <memory>

#include "engine/platform/engine.h"
#include "engine/store/settings_store.h"
#include "game/online/board_client.h"
#include "game/online/daily.h"
#include "game/online/ghost_view.h"
#include "game/online/hall_pages.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/road/road_controller.h"
#include "game/shared/game_state.h"
#include "game/shared/race_stats.h"
#include "game/replay/run_replayer.h"
#include "engine/core/time.h"

namespace online {

namespace {

constexpr double kLastUploadSeconds = 3.0;

struct Running {
  std::unique_ptr<BoardClient> client;
  std::unique_ptr<HallPages> pages;
  TrackSampler sampler;
  GhostView ghost;
  bool sawRace = false;
};
std::unique_ptr<Running> g_running;

}  // namespace

bool validBoardUrl(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("http://")) rest = url.substr(7);
  else if (url.starts_with("https://")) rest = url.substr(8);
  else return false;
  const std::string_view host = rest.substr(0, rest.find('/'));
  if (host.empty() || host.front() == ':') return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

// A flag wins and is remembered for later starts; "off" forgets the saved address. Without a flag,
// a saved address that fails the check counts as none.
std::string resolveBoard(const std::optional<std::string>& flag) {
  auto& store = engine::SettingsStore::shared();
  if (flag) {
    if (*flag == "off") {
      if (store.hasKey(kBoardKey)) store.deleteKey(kBoardKey);
      return {};
    }
    if (store.getString(kBoardKey) != *flag) store.setString(kBoardKey, *flag);
    return *flag;
  }
  std::string saved = store.getString(kBoardKey);
  return validBoardUrl(saved) ? saved : std::string();
}

void start(const std::string& url) {
  if (url.empty()) return;
  g_running = std::make_unique<Running>();
  g_running->client = std::make_unique<BoardClient>(url, engine::HttpClient::create());
  g_running->pages = std::make_unique<HallPages>(*g_running->client);
  // The client keeps a pointer into the heap object, so the sampler must stay in place while the
  // client uses it.
  g_running->client->setTrackSource(&g_running->sampler.track());
  g_running->client->start();
}

void setDailyDay(const std::string& day) { DailySession::shared().setDay(day); }

void update() {
  if (!g_running) return;
  g_running->client->update();
  g_running->pages->update();
  // The track of the run being driven (a watched run is someone else's), then its ghost.
  Car* car = CarController::playerCar();
  if (car && RoadController::instance && !replay::RunReplayer::shared().active()) {
    const bool racing = GameState::state != GameState::State::UI && GameState::state != GameState::State::Null;
    g_running->sampler.frame(RaceStats::runs, engine::Time::deltaTime(), racing, car->transform().position().x,
                             RoadController::instance->distance);
  } else if (!CarController::instance) {
    g_running->sampler.reset();
  }
  auto& day = DailySession::shared();
  g_running->ghost.frame(g_running->sampler, day.active() ? day.board() : std::string(kClassicBoard));
  // The daily race's clock lasts while its race scene does.
  auto& daily = DailySession::shared();
  if (auto* eng = engine::Engine::current(); eng && daily.active()) {
    const std::string& scene = eng->world().activeScene();
    // The session is already active in the hall while the race loads, so without sawRace it would
    // end before the race began.
    if (scene == "Scene_Game") g_running->sawRace = true;
    else if (g_running->sawRace && scene == "Scene_UI") {
      daily.end();
      g_running->sawRace = false;
    }
  }
}

void stop() {
  if (!g_running) return;
  // Must come before the reset, which destroys the client and the track it reads.
  g_running->client->finish(kLastUploadSeconds);
  DailySession::shared().end();
  g_running.reset();
}

bool running() { return g_running != nullptr; }

}  // namespace online
