#pragma once
// The frame loop. One call of frame() runs, in order:
//   1. platform events become the frame's input; queued native-host callbacks are delivered
//   2. fixed steps: the scaled frame time fills an accumulator; per 0.02 s held: physics-step
//      hooks, one physics step, contact notices
//   3. start hooks of components not yet started, then per-frame hooks
//   4. timed routines that are due
//   5. animation players advance and fire their events
//   6. after-frame hooks
//   7. drawing: scene, interface, overlays (a headless run may draw only the frames it asks for)
//   8. end-of-frame routines; then destroyed objects are freed and scene loads advance
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"

namespace engine {

// Takes over the loop to play recorded frames back (a replay of a run): the frames'
// times and inputs come from the recording, several may run per shown frame (fast
// forward) or none (paused). The player's own input still arrives, for the driver's
// controls only: the app's input hook (scripts, a recording of the player) runs on it once
// per shown frame, never on the recorded frames.
class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  // Once per shown frame, with the player's input: how many recorded frames to run now.
  virtual int framesToRun(const InputState& live) = 0;
  // Before each of them: fills its input (in place of the player's) and gives its real
  // frame time in seconds.
  virtual double nextFrame(InputState& input) = 0;
  // Once its time has advanced, before anything of it runs (step 1 begins).
  virtual void frameBegins() {}
  // After each of them has completed (step 8).
  virtual void frameDone() {}
  // Just before the shown frame is drawn, and just after (what beforeDraw changed for the
  // picture alone is put back, so the recorded frames never see it).
  virtual void beforeDraw() {}
  virtual void afterDraw() {}
  // False while the frames run are not to be shown (simulated ahead, nothing drawn).
  virtual bool showsFrames() const { return true; }
};

class Engine {
 public:
  explicit Engine(std::unique_ptr<Platform> platform);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* current() { return current_; }

  World& world() { return world_; }
  InputState& input() { return input_; }
  Platform& platform() { return *platform_; }

  // --- services (each may be absent) ---
  void setPhysics(std::unique_ptr<PhysicsService> s) { physics_ = std::move(s); }
  void setAudio(std::unique_ptr<AudioService> s) { audio_ = std::move(s); }
  void setUi(std::unique_ptr<UiService> s) { ui_ = std::move(s); }
  void setRenderer(std::unique_ptr<RenderService> s) { renderer_ = std::move(s); }
  PhysicsService* physics() { return physics_.get(); }
  AudioService* audio() { return audio_.get(); }
  UiService* ui() { return ui_.get(); }
  RenderService* renderer() { return renderer_.get(); }

  // --- hooks for the app layer ---
  // Runs after platform events, before game code: scripts and the bot write input here.
  // While a frame driver plays recorded frames it runs once per shown frame on the
  // player's own input instead (the driver's controls read that).
  std::function<void(InputState&)> inputHook;
  // At step 1 of every frame run, recorded ones included, once its time has advanced and
  // before game code (a screenshot due asks for the frame to be drawn here).
  std::function<void()> stepHook;
  // Runs after each frame completes (traces, screenshots, run limits).
  std::function<void()> frameEndHook;
  // Runs at the end of each shown frame, after the frames it ran (a driver may run many
  // recorded frames in one shown frame, or none): what counts the process's own frames.
  std::function<void()> shownFrameHook;
  // Runs after drawing, before present (screenshots read the drawn frame here).
  std::function<void()> afterDrawHook;

  // --- drawing ---
  // By default every frame draws (a window; tests that look at what is drawn). A run that
  // nobody watches turns on drawing on request: then a frame draws (builds its render
  // queue, draws the interface) only when something asked for it during that frame, before
  // step 7 (a screenshot).
  void setDrawOnRequest(bool on) { drawOnRequest_ = on; }
  void requestDraw() { drawRequested_ = true; }
  bool drawsThisFrame() const { return !drawOnRequest_ || drawRequested_; }

  // Native host callbacks arrive from outside the loop; they are delivered in step 1.
  void queueMessage(std::string objectName, std::string method, std::string arg);

  void frame();
  // Null hands the loop back to the platform; the driver must outlive its turn. Takes
  // effect from the next shown frame.
  void setFrameDriver(FrameDriver* driver) { driver_ = driver; }
  FrameDriver* frameDriver() const { return driver_; }
  // The fixed-step accumulator (its phase decides in which frames the physics steps fall).
  double fixedAccumulator() const { return accumulator_; }
  void setFixedAccumulator(double a) { accumulator_ = a; }
  // The native-host callbacks delivered in this frame's step 1, in order.
  struct Message { std::string object, method, arg; };
  const std::vector<Message>& deliveredThisFrame() const { return delivered_; }
  // The platform's real time of the last frame, before the loop capped it.
  double lastRealSeconds() const { return lastReal_; }

  // Runs frames until quit() or the window closes.
  void run();
  void quit() { quit_ = true; }
  bool quitting() const { return quit_; }
  int64_t frames() const { return frames_; }
  // The process's own clock: shown frames and the sum of the platform's frame times. It
  // never goes back, even while a replay winds the game's clocks (Time) to a recorded run's;
  // without one they are Time's frame count and unscaled time exactly.
  int64_t shownFrames() const { return shownFrames_; }
  double runTime() const { return runTime_; }

 private:
  void step(double real, bool draw, bool pollPlatform);
  void drawAndPresent();
  static inline Engine* current_ = nullptr;
  std::unique_ptr<Platform> platform_;
  World world_;
  InputState input_;
  std::unique_ptr<PhysicsService> physics_;
  std::unique_ptr<AudioService> audio_;
  std::unique_ptr<UiService> ui_;
  std::unique_ptr<RenderService> renderer_;
  std::vector<Message> messages_, delivering_, delivered_;
  FrameDriver* driver_ = nullptr;
  InputState live_;
  double lastReal_ = 0.0;
  double accumulator_ = 0.0;
  bool quit_ = false;
  bool focused_ = true;
  bool drawOnRequest_ = false;
  bool drawRequested_ = false;
  int64_t frames_ = 0;
  int64_t shownFrames_ = 0;
  double runTime_ = 0.0;
  bool driven_ = false;  // the last shown frame was a driver's
};

}  // namespace engine
