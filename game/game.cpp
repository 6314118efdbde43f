#include "game/game.h"

#include <string>

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "game/car/car.h"
#include "game/data/game_date.h"
#include "game/race/car_controller.h"
#include "game/race/game_state.h"
#include "game/race/race_stats.h"

namespace game {

namespace {
std::string g_startScene;
std::function<void(float, uint32_t)> g_rumble;
}

void setRumble(std::function<void(float, uint32_t)> rumble) { g_rumble = std::move(rumble); }

bool registerScenes(engine::Engine&) { return false; }
const char* firstScene() { return "Scene_Loading"; }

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
  out.field("gold", GameDate::goldAmounts);
}

RunStats runStats() {
  RunStats s;
  s.runs = RaceStats::runs;
  s.crashes = RaceStats::crashes;
  s.maxLevel = RaceStats::maxLevel;
  s.maxDistance = RaceStats::maxDistance;
  s.coinsCollected = RaceStats::coinsCollected;
  s.gold = GameDate::goldAmounts;
  return s;
}

bool setAdsAnswer(std::string_view) { return false; }
void setStartScene(std::string_view scene) { g_startScene = std::string(scene); }

}  // namespace game
