#pragma once
#include <memory>

#include "engine/input/input.h"

namespace engine {

class RenderService;

// What the loop needs from the machine it runs on: events, real time, a place to draw.
// Two implementations: the SDL2 desktop window and the headless runner.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual bool isHeadless() const = 0;
  // Fills this frame's input; sets quit when the window is closed.
  virtual void pollEvents(InputState& input, bool& quit) = 0;
  // Real seconds the last frame took (headless: exactly 1 / fps).
  virtual double frameSeconds() = 0;
  // Shows what was drawn (swaps buffers); headless: nothing.
  virtual void present() {}
  // Drawable size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Keeps the display from dimming, locking or starting its screen saver while the game
  // runs (a phone's sleep timeout "never"); false lets it go again, as the end of the
  // platform does. Headless there is no display: only the wish is kept.
  virtual void setKeepScreenOn(bool on) { keepScreenOn_ = on; }
  bool keepsScreenOn() const { return keepScreenOn_; }

 protected:
  bool keepScreenOn_ = false;
};

// Runs the same loop with no window and no audio device, a fixed frame time each frame.
class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(int fps = 60, int width = 960, int height = 540) : fps_(fps > 0 ? fps : 60), w_(width), h_(height) {}
  bool isHeadless() const override { return true; }
  void pollEvents(InputState& input, bool&) override {
    input.platform = PlatformKind::Headless;
    input.screenWidth = w_;
    input.screenHeight = h_;
  }
  double frameSeconds() override { return 1.0 / fps_; }
  int width() const override { return w_; }
  int height() const override { return h_; }
  int fps() const { return fps_; }

 private:
  int fps_, w_, h_;
};

}  // namespace engine
