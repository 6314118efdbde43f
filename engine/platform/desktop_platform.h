#pragma once
// The desktop host: one SDL2 window with an OpenGL 3.3 core context, and every input
// the game reads. Mouse = one finger (touch id 0), touch screens = fingers 1..9,
// keyboard = HID codes (SDL scancodes), the first game controller = the pad fields of
// InputState (sticks: x right, y up, both -1..1 past a small dead zone; triggers 0..1),
// a phone's accelerometer (when SDL has one) = the device acceleration in g.
// Positions are pixels of the drawable (finer than window units on HiDPI screens),
// origin bottom-left as phones report them. F11 toggles fullscreen.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/frame_pacer.h"
#include "engine/platform/platform.h"

struct SDL_Window;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace engine {

struct DesktopOptions {
  int width = 960;            // window size in window units; landscape 16:9
  int height = 540;
  bool fullscreen = false;
  bool hidden = false;        // a window nobody sees (pictures, benchmarks)
  bool vsync = true;
  // Frame-rate limit: below 0, the display's refresh rate whenever vsync does not hold the
  // loop to it; 0, none at all (and no vsync wait either: for measuring); N, at most N.
  int fpsCap = -1;
  std::string title = "Highway";
};

class DesktopPlatform : public Platform {
 public:
  // Null with the reason in *error when SDL video or an OpenGL 3.3 core context is not available.
  static std::unique_ptr<DesktopPlatform> create(const DesktopOptions& options = {}, std::string* error = nullptr);
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  bool isHeadless() const override { return false; }
  void pollEvents(InputState& input, bool& quit) override;
  double frameSeconds() override;
  void present() override;
  int width() const override { return drawW_; }
  int height() const override { return drawH_; }
  // Holds the desktop's screen saver off (SDL_DisableScreenSaver) or lets it run again.
  void setKeepScreenOn(bool on) override;

  // Vibrates the game controller (the phone's vibration): strength 0..1 for ms
  // milliseconds. False when no controller can rumble.
  bool rumble(float strength, int ms);
  void setFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  SDL_Window* window() const { return window_; }
  const FramePacer& pacer() const { return pacer_; }

 private:
  DesktopPlatform() = default;
  void refreshSize();
  double displayRefreshRate() const;  // 0 when the display does not say
  Vec2 toPixels(float windowX, float windowY) const;
  int fingerSlot(int64_t fingerId, bool create);
  void startPads();
  void openController(int deviceIndex);
  void closeController();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  _SDL_GameController* pad_ = nullptr;
  int32_t padId_ = -1;
  _SDL_Sensor* accel_ = nullptr;
  int winW_ = 0, winH_ = 0, drawW_ = 0, drawH_ = 0;
  bool fullscreen_ = false;
  bool padsStarted_ = false;  // controllers and sensors: after the first frame
  bool mouseDown_ = false;
  bool backHeld_ = false;  // the web page's back gesture holds Escape for a frame
  int awaySeen_ = 0;       // the web page's count of the player's leavings, as last read
  bool awayPending_ = false;  // a leaving the frames have not shown as lost focus yet
  uint64_t lastCounter_ = 0;
  FramePacer pacer_;
  static constexpr int kFingers = 9;
  int64_t fingers_[kFingers] = {};
  bool fingerUsed_[kFingers] = {};
};

}  // namespace engine
