#pragma once
// The narrow interfaces through which the loop drives the engine's services. Each
// service has a real implementation in its own folder and may be absent (null) in tests.
#include <cstdint>

namespace engine {

class World;
struct InputState;

// engine/physics: rigid bodies, colliders and contact notices.
class PhysicsService {
 public:
  virtual ~PhysicsService() = default;
  // Picks up transforms that game code wrote since the last step.
  virtual void syncTransforms() = 0;
  // One fixed step of dt seconds.
  virtual void step(float dt) = 0;
  // Sends the trigger begin/end and collision begin notices of the last step.
  virtual void dispatchContacts() = 0;
};

// engine/audio: the mixer that sources play through.
class AudioService {
 public:
  virtual ~AudioService() = default;
  // Advances every voice by the frame's unscaled time; the device pulls mixed output.
  virtual void update(float unscaledDt) = 0;
  // Mutes the output as a whole (window focus lost).
  virtual void setOutputMuted(bool muted) = 0;
};

// engine/ui: widgets, hit testing and button handlers.
class UiService {
 public:
  virtual ~UiService() = default;
  // Turns this frame's touches into button press, release and click calls.
  virtual void processInput(const InputState& input) = 0;
  // Draws every active canvas, then full-screen overlays (the fade), over the scene.
  virtual void draw(World& world, int width, int height) = 0;
};

// engine/render: draws the 3D scene; the interface and overlays are drawn after it.
class RenderService {
 public:
  virtual ~RenderService() = default;
  virtual void drawFrame(World& world, int width, int height) = 0;
  virtual uint32_t drawCallsLastFrame() const = 0;
};

}  // namespace engine
