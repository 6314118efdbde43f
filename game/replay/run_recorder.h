#pragma once
// Records every run as it is played, in memory: where it started and then each frame's
// changes (see run_recording.h). The race controller tells it when a run starts; the
// score history takes the finished run when the run ends with an entry (restart or menu
// from the game-over window, restart from the pause window) and keeps it when the entry
// is among the ten best. Steady play allocates nothing: the buffers are reserved when the
// recorder is made.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "game/data/run_archive.h"
#include "game/replay/run_recording.h"

namespace replay {

class RunRecorder : public RunArchive {
 public:
  static RunRecorder& shared();

  // At the very start of GameController::play or retry: the generator and the clocks.
  void beforeStart(StartKind kind);
  // At their end: the saved values as the run begins with them; recording runs from here.
  void afterStart();
  // Once per completed frame.
  void frameEnd();
  // A script's click, press or release this frame (0, 1, 2), which no input shows.
  void noteButton(uint8_t verb, std::string_view name);
  // A replay records nothing (its own play and restart are not runs of the player).
  void setSuspended(bool on);
  bool suspended() const { return suspended_; }
  bool recording() const { return active_; }
  // The stream so far (for the size figures).
  size_t streamBytes() const { return run_.stream.size(); }

  // --- RunArchive ---
  std::string takeFinishedRun(int score, std::string_view carName) override;
  int formatVersion() const override { return kVersion; }

  // The checksum of the race state the recording keeps every second.
  static uint32_t raceChecksum();

 private:
  RunRecorder();
  static void onClockRead(int64_t ticks);
  void s_clockBase();
  void noteFrameEnd();
  void writeFrameTime(double seconds);
  void writeInputChanges(const engine::InputState& in);

  RunRecording run_;
  RunStart pending_;
  RunStart lastEnd_;  // the loop's clocks and the generator as the last frame left them
  bool active_ = false, suspended_ = false, first_ = true, starting_ = false;
  engine::InputState last_;
  std::string items_;
  uint64_t idle_ = 0;
  double lastSeconds_ = -1.0;
  double runSeconds_ = 0.0, nextCheck_ = kChecksumSeconds;
  int64_t lastClock_ = 0;
  std::vector<int64_t> clockReads_;
  std::vector<std::pair<uint8_t, std::string>> buttons_;
};

}  // namespace replay
