#pragma once
// Holds a window to a frame rate when nothing else does. With working vsync the swap
// waits for the display and the pacer stays out of the way; a driver without it (a
// software renderer, an offscreen or minimised window) returns at once and the loop
// would draw as fast as the machine can, heating a laptop for frames nobody sees.
// Pure timing logic: the platform feeds it the clock and does the sleeping.
#include <array>
#include <cstddef>

namespace engine {

class FramePacer {
 public:
  // What limits the frame rate.
  enum class Mode {
    Display,  // the display's refresh rate, but only while vsync is not holding the loop
    Fixed,    // a chosen rate, always (vsync may hold it lower still)
    None,     // nothing: as fast as frames come
  };
  FramePacer() = default;
  FramePacer(Mode mode, double fps, bool vsyncOn) { configure(mode, fps, vsyncOn); }
  // fps <= 0 in Display mode means the refresh rate is unknown: 60.
  void configure(Mode mode, double fps, bool vsyncOn);
  // The display's refresh rate changed (the window moved to another screen).
  void setDisplayRate(double fps);

  // Called right after a frame was shown, with the time in seconds on a steady clock.
  // Returns how long to sleep before the next frame starts.
  double afterPresent(double now);

  // Whether the last frames looked held by vsync: their work (drawing plus the swap) took
  // most of a display period.
  bool vsyncHolding() const;
  double periodSeconds() const { return period_; }
  bool capping() const { return capping_; }

  static constexpr double kDefaultDisplayRate = 60.0;

 private:
  static constexpr size_t kWindow = 15;  // frames of work the vsync guess looks at
  Mode mode_ = Mode::None;
  double period_ = 0.0;
  bool vsyncOn_ = false;
  bool started_ = false;
  bool capping_ = false;
  double frameStart_ = 0.0;
  double deadline_ = 0.0;
  std::array<double, kWindow> work_{};
  size_t workCount_ = 0, workNext_ = 0;
};

}  // namespace engine
