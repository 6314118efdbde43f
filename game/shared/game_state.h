#pragma once
// The race's state machine values. Every per-frame routine of the race reads
// GameState::state first. Both values live for the whole program: nothing clears them
// when a scene loads.
#include <cstdint>

struct GameState {
  enum class State : int32_t {
    Null = 0,
    Teaching = 1,  // reserved; never entered
    Play = 2,
    Crash = 3,
    Recover = 4,
    Over = 5,
    Pause = 6,
    UI = 7,        // reserved; never entered
    Tutorial = 8,  // the start countdown, and a one-frame hand-over after a recovery
  };

  static inline State state = State::Null;
  static inline State preState = State::Null;

  // --- writes the in-game interface makes directly, bypassing GameController::setState ---
  // Interface reset (race-scene start, restart): Tutorial, time scale 1; preState kept.
  static void interfaceReset();
  // Pause as it lands, 0.1 s after the request (GameController::requestPause waits).
  // Dropped in Over, and while already paused so that the state to resume is not lost.
  // Returns whether the game is now paused by this call.
  static bool pauseNow();
  // Resume: time scale 1, back to the state before the pause.
  static void resume();
  // Leaving for the hall from the pause window.
  static void leaveFromPause();

  // Back to program start (tests, and a fresh process).
  static void resetAll() { state = preState = State::Null; }
};

// The state's name as the trace writes it: "Null", "Play", ...
const char* stateName(GameState::State s);
