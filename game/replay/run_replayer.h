#pragma once
// Plays a stored run back in the race scene, loaded as the hall's play button loads it:
// the session's own start (generator, clocks, saved values), then its recorded frames
// through the engine's frame driver. The runs of the session before the stored one are
// simulated at full speed, neither drawn nor heard, so that the scene and its timed
// routines stand as they did when the stored run began; that run is then shown with the
// normal HUD and sounds and a replay mark with its controls (pause, x2, x4, leave) on
// top. Every second the race state must match the checksum the recording kept; the
// first mismatch stops the replay with a message rather than show another run.
//
// A replay changes nothing that is saved: the store works on a scratch copy in memory
// (seeded with the session's saved values, so the run reads back what it wrote), the
// native host is a silent one, and the player's own values come back when it ends. In the
// window the hall's records window opens at its end; headless (--replay-best) the
// program ends.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/engine.h"
#include "game/data/game_date.h"
#include "game/replay/run_recording.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace replay {

enum class ReplayEnd { None, Completed, Diverged, Left };

class RunReplayer : public engine::FrameDriver {
 public:
  static RunReplayer& shared();

  // The next race plays `run` back. `backToHall`: at its end the hall opens its records
  // window; otherwise the program ends (a headless check).
  void prepare(RunRecording run, bool backToHall);
  // A replay is prepared or running.
  bool active() const { return state_ != State::Idle || handingBack_; }
  bool running() const { return state_ == State::Running; }
  // Still simulating the session's earlier runs (nothing is shown).
  bool fastForwarding() const { return running() && played_ < run_.runFrame; }
  // After each frame: a prepared replay takes over as soon as the race scene is loaded,
  // so that its first frame is the session's.
  void afterFrame();

  // How the last replay ended, in a sentence for the player (empty while none ended).
  ReplayEnd lastEnd() const { return lastEnd_; }
  const std::string& lastMessage() const { return lastMessage_; }
  void clearLastEnd() { lastEnd_ = ReplayEnd::None; lastMessage_.clear(); }

  // --- controls ---
  bool paused() const { return paused_; }
  int speed() const { return speed_; }
  void togglePause();
  void nextSpeed();  // x1, x2, x4, x1 ...
  void leave();
  uint32_t framesPlayed() const { return played_; }
  uint32_t framesTotal() const { return run_.frameCount; }
  uint32_t runFrame() const { return run_.runFrame; }

  // --- engine::FrameDriver ---
  int framesToRun(const engine::InputState& live) override;
  double nextFrame(engine::InputState& input) override;
  void frameBegins() override;
  void frameDone() override;
  void beforeDraw() override;
  bool showsFrames() const override { return !fastForwarding(); }

 private:
  enum class State { Idle, Prepared, Running };
  void takeOver(engine::Engine& eng);
  bool serving_ = false;  // the date-time readings come from the frame being played
  RunReplayer() = default;
  void restoreClocks();
  void beginFrames(engine::Engine& eng);
  void finish(ReplayEnd how, std::string message);
  void buildHud(engine::World& world);
  void refreshHud();
  void controlsFromLive(const engine::InputState& live);

  State state_ = State::Idle;
  RunRecording run_;
  bool backToHall_ = true;
  std::unique_ptr<FrameCursor> cursor_;
  Frame frame_;
  uint32_t played_ = 0;
  bool paused_ = false;
  int speed_ = 1;
  bool leaveAsked_ = false;
  ReplayEnd lastEnd_ = ReplayEnd::None;
  std::string lastMessage_;
  size_t clockNext_ = 0;
  std::function<int64_t()> playerClock_;

  // The player's own, given back at the end.
  GameDate::Snapshot player_;
  bool storeWasScratch_ = false;
  bool handingBack_ = false;  // ended: the store and the host go back once the race scene is gone
  void handBack();
  class SilentHost;
  std::unique_ptr<SilentHost> silent_;
  void* playerHost_ = nullptr;
  double realTime_ = 0.0, scaledTime_ = 0.0;
  int64_t frames_ = 0;

  std::array<int, engine::InputState::kMaxTouches> liveHeld_{};  // the player's fingers down on the replay
  int liveHeldCount_ = 0;
  engine::GameObject* hud_ = nullptr;
  int hudSpeed_ = -1;
  bool hudPaused_ = false;
};

}  // namespace replay
