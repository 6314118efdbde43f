/*
 * Carries out the interface's direct changes to the shared race state and keeps the engine's time
 * scale in step when pausing and resuming. pauseNow() saves the running state in preState, and
 * resume() puts it back.
 */
#include "game/shared/game_state.h"

#include "engine/core/time.h"

void GameState::interfaceReset() {
  state = State::Tutorial;
  engine::Time::timeScale = 1.0f;
}

bool GameState::pauseNow() {
  // A second pause landing while paused would overwrite preState with Pause and the
  // resume would never leave the pause.
  if (state == State::Over || state == State::Pause) return false;
  engine::Time::timeScale = 0.0f;
  preState = state;
  state = State::Pause;
  return true;
}

// Meant to follow a pauseNow() that returned true, since preState is not checked here.
void GameState::resume() {
  engine::Time::timeScale = 1.0f;
  state = preState;
}

void GameState::leaveFromPause() {
  // The saved state is dropped as well, so nothing of the abandoned race is kept.
  preState = State::Null;
  state = State::Null;
}

const char* stateName(GameState::State s) {
  switch (s) {
    case GameState::State::Null: return "Null";
    case GameState::State::Teaching: return "Teaching";
    case GameState::State::Play: return "Play";
    case GameState::State::Crash: return "Crash";
    case GameState::State::Recover: return "Recover";
    case GameState::State::Over: return "Over";
    case GameState::State::Pause: return "Pause";
    case GameState::State::UI: return "UI";
    case GameState::State::Tutorial: return "Tutorial";
  }
  return "Unknown";
}
