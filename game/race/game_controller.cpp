#include "game/race/game_controller.h"

#include "game/car/car_controller.h"
#include "game/pools/all_spawn_pool_root.h"
#include "game/road/road_controller.h"
#include "game/shared/moving_average.h"
#include "game/shared/race_stats.h"
#include "game/traffic/ai_controller.h"
#include "game/ui/race/ui_controller.h"

using S = GameState::State;

void GameController::start() {
  registerInstance();
  RaceFlow::instance = this;
  MySmoothDeltaTime::clear();
}

void GameController::lateUpdate() {
  // The run starts once every scene object has started: by the first after-frame step all
  // start hooks of the frame have run.
  if (played_) return;
  played_ = true;
  play();
}

void GameController::setState(S next) {
  // Compared with the previous state, not the current one.
  if (next == GameState::preState) return;
  GameState::preState = GameState::state;
  GameState::state = next;

  switch (next) {
    case S::Play:
      if (CarController::instance) CarController::instance->onPlayEnter();
      break;
    case S::Recover:
      if (RoadController::instance) RoadController::instance->onRecoverEnter();
      if (AIController::instance) AIController::instance->destroyBrokenAis();
      break;
    case S::Crash:
      ++RaceStats::crashes;
      break;
    case S::Over:
      if (UIController::instance) UIController::instance->ShowGameOver();
      break;
    default:
      break;
  }
}

void GameController::play() {
  ++RaceStats::runs;
  if (CarController::instance) CarController::instance->play();
  if (RoadController::instance) RoadController::instance->play();
  if (AIController::instance) AIController::instance->reset();
  // The interface's reset writes Tutorial; a race scene without one (a test, a tool) gets
  // only that write.
  if (UIController::instance) UIController::instance->play();
  else GameState::interfaceReset();
}

void GameController::retry() {
  ++RaceStats::runs;
  if (CarController::instance) CarController::instance->retry();
  if (RoadController::instance) RoadController::instance->retry();
  if (AIController::instance) AIController::instance->reset();
  if (UIController::instance) UIController::instance->retry();
  else GameState::interfaceReset();
  if (AllSpawnPoolRoot::instance) AllSpawnPoolRoot::instance->retry();
  setState(S::Tutorial);
}

engine::Routine GameController::pauseAfterDelay() {
  co_await engine::wait_seconds(kPauseDelay);
  GameState::pauseNow();
}

void GameController::requestPause() { startRoutine(pauseAfterDelay(), kPauseRoutine); }
