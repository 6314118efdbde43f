#pragma once
// Plays a stored run back in the race scene, loaded as the hall's play button loads it:
// the session's own start (generator, clocks, saved values), then its recorded frames
// through the engine's frame driver. The runs of the session before the stored one are
// simulated at full speed, neither drawn nor heard, so that the scene and its timed
// routines stand as they did when the stored run began; that run is then shown with the
// normal HUD and sounds and the replay's controls (ReplayBar: pause, x2, x4, leave); the
// race's own controls, dead in a replay, are not drawn (HudVeil). While a recorded window
// waits for a click (pause, rate dialog, game over) the run goes at kSkipSpeed by itself.
// Every second the race state must match the checksum the recording kept; the first
// mismatch stops the replay with a message rather than show another run.
//
// A replay changes nothing that is saved and leaves the game as it found it: the store
// works on a scratch copy in memory (seeded with the session's saved values, so the run
// reads back what it wrote), the native host is a silent one, and when it ends, however it
// ends, the player's saved values, the race's static fields, the shared generator, the
// run figures and the pooled objects are back as they were before it, so the next race
// starts as if no run had been watched. In the window the hall opens at its end (the
// records window, or the one asked for); headless (--replay-best) the program ends.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/random.h"
#include "engine/platform/engine.h"
#include "game/data/game_date.h"
#include "game/replay/hud_veil.h"
#include "game/replay/run_recording.h"
#include "game/replay/session_statics.h"
#include "game/replay/long_lived_looks.h"
#include "game/ui/hall/ui_playing.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace replay {

// How a replay ended: played to its end, stopped because the race went another way, left
// by the viewer, or cut by the program's end (a run limit, a signal) while it played.
enum class ReplayEnd { None, Completed, Diverged, Left, Cut };

class RunReplayer : public engine::FrameDriver {
 public:
  // A recorded window waiting for a click is played this many times as fast.
  static constexpr int kSkipSpeed = 8;

  static RunReplayer& shared();

  // The next race plays `run` back. `backToHall`: at its end the hall opens with `window`
  // (the records window unless told otherwise); otherwise the program ends (a headless
  // check). False when a replay is already prepared or running.
  bool prepare(RunRecording run, bool backToHall, CurrentSceneName window = CurrentSceneName::Records);
  // The same from a recording's stored bytes and format version (a run from the save, or
  // downloaded): false with the reason when they are not a recording this game plays.
  bool prepare(std::string_view bytes, int64_t version, bool backToHall, std::string& why,
               CurrentSceneName window = CurrentSceneName::Records);
  // A replay is prepared or running.
  bool active() const { return state_ != State::Idle; }
  bool running() const { return state_ == State::Running; }
  // Still simulating the session's earlier runs (nothing is shown).
  bool fastForwarding() const { return running() && played_ < run_.runFrame; }
  // After each frame: a prepared replay takes over as soon as the race scene is loaded,
  // so that its first frame is the session's.
  void afterFrame();
  // The program is ending: a replay still running ends here (Cut) and gives the player's
  // values back, so that what is reported is the save's.
  void cut();

  // How the last replay ended, in a sentence for the player (empty while none ended).
  ReplayEnd lastEnd() const { return lastEnd_; }
  const std::string& lastMessage() const { return lastMessage_; }
  void clearLastEnd() { lastEnd_ = ReplayEnd::None; lastMessage_.clear(); }

  // --- controls ---
  bool paused() const { return paused_; }
  int speed() const { return speed_; }
  // The speed a recorded window is being skipped at, 0 while none waits.
  int skipSpeed() const;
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
  void afterDraw() override;
  bool showsFrames() const override { return !fastForwarding(); }

 private:
  enum class State { Idle, Prepared, Running };
  RunReplayer() = default;
  void takeOver(engine::Engine& eng);
  void restoreClocks();
  void finish(ReplayEnd how, std::string message);
  void giveBack(engine::Engine* eng);
  void refreshHud();
  void controlsFromLive(const engine::InputState& live);
  static bool backKey(const engine::InputState& live);

  State state_ = State::Idle;
  RunRecording run_;
  bool backToHall_ = true;
  CurrentSceneName window_ = CurrentSceneName::Records;
  std::unique_ptr<FrameCursor> cursor_;
  Frame frame_;
  uint32_t played_ = 0;
  bool paused_ = false;
  int speed_ = 1;
  bool leaveAsked_ = false;
  ReplayEnd lastEnd_ = ReplayEnd::None;
  std::string lastMessage_;
  bool serving_ = false;  // the date-time readings come from the frame being played
  size_t clockNext_ = 0;
  std::function<int64_t()> playerClock_;

  // The player's own, given back at the end.
  struct Player {
    GameDate::Snapshot saved;
    SessionStatics statics;
    LongLivedLooks looks;
    engine::Random::State random;
    int64_t runs = 0, crashes = 0, coinsCollected = 0;
    int maxLevel = 0;
    double maxDistance = 0.0;
    bool storeWasScratch = false;
    // The game's clocks when the replay took over, and the process's then.
    double realTime = 0.0, scaledTime = 0.0, runTime = 0.0;
    int64_t frames = 0, shownFrames = 0;
  } player_;
  class SilentHost;
  std::unique_ptr<SilentHost> silent_;
  void* playerHost_ = nullptr;

  std::array<int, engine::InputState::kMaxTouches> liveHeld_{};  // the player's fingers down on the replay
  int liveHeldCount_ = 0;
  engine::GameObject* hud_ = nullptr;
  HudVeil veil_;
  int hudSpeed_ = -1, hudSkip_ = -1;
  bool hudPaused_ = false;
};

}  // namespace replay
