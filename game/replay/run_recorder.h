#pragma once
// Records every race session as it is played, in memory: where it started and then each
// frame's changes (see run_recording.h). The race controller tells it when a run starts
// (the scene's first play begins a session, each restart a run within it); the score
// history takes the finished run when the run ends with an entry (restart or menu from
// the game-over window, restart from the pause window) and keeps it when the entry is
// among the ten best: the session's stream up to then, and the frame the run began at.
// Steady play allocates nothing: the stream's whole room is reserved when the recorder
// is made, and a session that outgrows it stops being recorded (its later runs are
// stored without a recording).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "game/data/run_archive.h"
#include "game/replay/run_recording.h"

namespace replay {

// The stream's room: about three hours of a window's play at the measured rate (5 to 6 KB
// a minute; headless about 0.5 KB), so a stored run (its session up to its end) stays
// below a megabyte and ten of them below ten in the save.
inline constexpr size_t kStreamCap = 1u << 20;

class RunRecorder : public RunArchive {
 public:
  static RunRecorder& shared();

  // At the very start of GameController::play (a session begins) or retry (a run within
  // the session begins in this frame).
  void beforeStart(bool restart);
  // At their end.
  void afterStart();
  // Once per completed frame.
  void frameEnd();
  // A script's or the bot's click, press or release this frame (0, 1, 2), which no input shows.
  void noteButton(uint8_t verb, std::string_view name);
  // Draws the input side (the bot) took from the shared generator this frame, before the
  // frame's game code: a replay takes them at the same moment.
  void noteInputDraws(uint64_t n);
  // A replay records nothing (its own play and restart are not runs of the player).
  void setSuspended(bool on);
  bool suspended() const { return suspended_; }
  bool recording() const { return active_; }
  // The session's stream so far (for the size figures).
  size_t streamBytes() const { return session_.stream.size(); }
  uint32_t framesRecorded() const { return session_.frameCount; }

  // --- RunArchive ---
  std::string takeFinishedRun(int score, std::string_view carName) override;
  // The version of the run just taken: the first one with every item its stream uses.
  int formatVersion() const override { return takenVersion_; }

  // The checksum of the race state the recording keeps every second.
  static uint32_t raceChecksum();

 private:
  RunRecorder();
  static void onClockRead(int64_t ticks);
  void noteFrameEnd();
  void writeFrameTime(double seconds);
  void writeInputChanges(const engine::InputState& in);
  void flushIdle();

  RunRecording session_;    // start, stream and frames of the session being played
  RunStart pending_;
  RunStart lastEnd_;        // the loop's clocks and the generator as the last frame left them
  uint32_t runFrame_ = 0;   // the frame the current run began at
  uint32_t pendingRunFrame_ = 0;
  bool active_ = false, suspended_ = false, first_ = true, starting_ = false, restarting_ = false;
  engine::InputState last_;
  std::string items_;
  uint64_t idle_ = 0;
  double lastSeconds_ = -1.0;
  int64_t lastTenths_ = -1;  // the last frame time in tenths of a millisecond (-1: none)
  int stepDelta_ = 0;
  bool stepOnly_ = false;    // this frame's only news is a small change of frame time
  double runSeconds_ = 0.0, nextCheck_ = kChecksumSeconds;
  int64_t lastClock_ = 0;
  std::vector<int64_t> clockReads_;
  std::vector<std::pair<uint8_t, std::string>> buttons_;
  uint64_t inputDraws_ = 0;
  bool sessionDraws_ = false;  // the session's stream holds a Draws item
  int takenVersion_ = kFirstVersion;
};

}  // namespace replay
