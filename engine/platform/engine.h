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
  std::function<void(InputState&)> inputHook;
  // Runs after each frame completes (traces, screenshots, run limits).
  std::function<void()> frameEndHook;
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
  // Runs frames until quit() or the window closes.
  void run();
  void quit() { quit_ = true; }
  bool quitting() const { return quit_; }
  int64_t frames() const { return frames_; }

 private:
  struct Message { std::string object, method, arg; };
  static inline Engine* current_ = nullptr;
  std::unique_ptr<Platform> platform_;
  World world_;
  InputState input_;
  std::unique_ptr<PhysicsService> physics_;
  std::unique_ptr<AudioService> audio_;
  std::unique_ptr<UiService> ui_;
  std::unique_ptr<RenderService> renderer_;
  std::vector<Message> messages_, delivering_;
  double accumulator_ = 0.0;
  bool quit_ = false;
  bool focused_ = true;
  bool drawOnRequest_ = false;
  bool drawRequested_ = false;
  int64_t frames_ = 0;
};

}  // namespace engine
