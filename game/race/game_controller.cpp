#include "game/race/game_controller.h"

#include "game/shared/moving_average.h"
#include "game/race/all_spawn_pool_root.h"
#include "game/car/car_controller.h"
#include "game/race/race_hooks.h"
#include "game/shared/race_stats.h"

using S = GameState::State;

void requestGameState(S next) {
  if (GameController::instance) GameController::instance->setState(next);
}

void GameController::start() {
  callHook(RaceHooks::get().warmUpShaders);
  registerInstance();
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

  auto& h = RaceHooks::get();
  switch (next) {
    case S::Play:
      if (CarController::instance) CarController::instance->onPlayEnter();
      break;
    case S::Recover:
      callHook(h.road.onRecoverEnter);
      callHook(h.ai.onRecoverEnter);
      break;
    case S::Crash:
      ++RaceStats::crashes;
      break;
    case S::Over:
      callHook(h.ui.ShowGameOver);
      break;
    default:
      break;
  }
}

void GameController::play() {
  ++RaceStats::runs;
  auto& h = RaceHooks::get();
  if (CarController::instance) CarController::instance->play();
  callHook(h.road.play);
  callHook(h.ai.play);
  callHook(h.ui.play);
}

void GameController::retry() {
  ++RaceStats::runs;
  auto& h = RaceHooks::get();
  if (CarController::instance) CarController::instance->retry();
  callHook(h.road.retry);
  callHook(h.ai.retry);
  callHook(h.ui.retry);
  if (AllSpawnPoolRoot::instance) AllSpawnPoolRoot::instance->retry();
  setState(S::Tutorial);
}

engine::Routine GameController::pauseAfterDelay() {
  co_await engine::wait_seconds(kPauseDelay);
  GameState::pauseNow();
}

void GameController::requestPause() { startRoutine(pauseAfterDelay(), kPauseRoutine); }
