#pragma once
// Told when a run starts (the race controller's play or restart): the run recorder notes
// where the run begins, and a replay waiting for the race takes over there. One
// implementation, in game/replay.
class RunStartListener {
 public:
  virtual ~RunStartListener() = default;
  // Before anything of the start has run.
  virtual void beforeRunStart(bool restart) = 0;
  // After all of it.
  virtual void afterRunStart() = 0;

  static inline RunStartListener* current = nullptr;
};
