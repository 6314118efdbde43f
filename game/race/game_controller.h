#pragma once
// The race controller: the only place that changes GameState by request, runs the
// actions tied to entering a state, and fans the start and the restart of a run out to
// the other controllers.
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/shared/race_flow.h"

class GameController : public engine::Component, public engine::Singleton<GameController>, public RaceFlow {
 public:
  using engine::Singleton<GameController>::instance;

  // A request equal to preState is ignored; otherwise state moves to preState and the
  // new state's entry action runs.
  void setState(GameState::State next) override;
  void play();
  void retry() override;
  void gameOver() override { setState(GameState::State::Over); }

  // The pause button: 0.1 s of scaled time later the game pauses unless the run is over.
  static constexpr float kPauseDelay = 0.1f;
  static constexpr const char* kPauseRoutine = "PauseAfterDelay";
  void requestPause();

  void start() override;
  void lateUpdate() override;
  const char* typeName() const override { return "GameController"; }

 private:
  engine::Routine pauseAfterDelay();
  bool played_ = false;
};
