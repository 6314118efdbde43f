#include "engine/platform/frame_pacer.h"

#include <algorithm>

namespace engine {

void FramePacer::configure(Mode mode, double fps, bool vsyncOn) {
  mode_ = mode;
  vsyncOn_ = vsyncOn;
  if (mode == Mode::Display && !(fps > 0.0)) fps = kDefaultDisplayRate;
  period_ = mode != Mode::None && fps > 0.0 ? 1.0 / fps : 0.0;
  if (period_ == 0.0) mode_ = Mode::None;
  started_ = false;
  capping_ = false;
  workCount_ = workNext_ = 0;
}

void FramePacer::setDisplayRate(double fps) {
  if (mode_ != Mode::Display) return;
  period_ = 1.0 / (fps > 0.0 ? fps : kDefaultDisplayRate);
}

bool FramePacer::vsyncHolding() const {
  if (!vsyncOn_ || workCount_ < kWindow) return false;
  // The median frame, so that one quick or one slow frame changes nothing.
  std::array<double, kWindow> w = work_;
  std::nth_element(w.begin(), w.begin() + kWindow / 2, w.end());
  return w[kWindow / 2] >= 0.75 * period_;
}

double FramePacer::afterPresent(double now) {
  if (!started_) {
    // No frame start known yet: the first frame just sets the clock going.
    started_ = true;
    frameStart_ = deadline_ = now;
    return 0.0;
  }
  work_[workNext_] = now - frameStart_;
  workNext_ = (workNext_ + 1) % kWindow;
  workCount_ = std::min(workCount_ + 1, kWindow);

  capping_ = mode_ == Mode::Fixed || (mode_ == Mode::Display && !vsyncHolding());
  double sleep = 0.0;
  if (capping_) {
    // Deadlines a period apart keep the average rate exact despite a late wake-up; after a
    // slow frame or a stall the count starts again from now rather than racing to catch up.
    deadline_ += period_;
    if (deadline_ < now - period_) deadline_ = now;
    sleep = std::max(0.0, deadline_ - now);
  } else {
    deadline_ = now;
  }
  frameStart_ = now + sleep;
  return sleep;
}

}  // namespace engine
