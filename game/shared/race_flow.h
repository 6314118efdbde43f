#pragma once
// What the player car and the race interface ask of the race flow: a change of the race
// state, the end of the run, a restart. GameController (game/race) is the one
// implementation; the callers sit on lower floors and reach it through
// `RaceFlow::instance`, null while no race controller is up.
#include "game/shared/game_state.h"

class RaceFlow {
 public:
  // The race controller while it is up (set when GameController starts, cleared when it goes).
  static inline RaceFlow* instance = nullptr;

  // A request equal to preState is ignored; otherwise state moves to preState and the new
  // state's entry action runs.
  virtual void setState(GameState::State next) = 0;
  // The run ends: Over and the game-over window.
  virtual void gameOver() = 0;
  // The player restarts: every controller resets for a new run, then Tutorial.
  virtual void retry() = 0;

 protected:
  ~RaceFlow() {
    if (instance == this) instance = nullptr;
  }
};

// Requests a state through the race controller; lost when there is none.
inline void requestGameState(GameState::State next) {
  if (RaceFlow::instance) RaceFlow::instance->setState(next);
}
