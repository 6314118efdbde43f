#pragma once
// --replay: the headless loop with a recording's frame times and screen size instead of a
// fixed 1/fps, so that every frame sees the time it had when it was recorded.
#include <deque>
#include <memory>

#include "engine/platform/gl_context.h"
#include "engine/platform/platform.h"

namespace app {

class ReplayPlatform : public engine::HeadlessPlatform {
 public:
  ReplayPlatform(std::deque<double> frameSeconds, int width, int height)
      : HeadlessPlatform(60, width, height), frames_(std::move(frameSeconds)) {}
  double frameSeconds() override {
    if (frames_.empty()) return 0.0;
    double s = frames_.front();
    frames_.pop_front();
    return s;
  }
  // Every recorded frame has run.
  bool done() const { return frames_.empty(); }
  // --screenshot: a GL context of the recorded size, kept for the replay's life.
  void keepGl(std::unique_ptr<engine::GlContext> gl) { gl_ = std::move(gl); }

 private:
  std::deque<double> frames_;
  std::unique_ptr<engine::GlContext> gl_;
};

// --record: the platform the run was given, with each frame's real time kept for the
// recording (the loop caps and scales it; the replay needs it as it came).
class TappedPlatform : public engine::Platform {
 public:
  explicit TappedPlatform(std::unique_ptr<engine::Platform> inner) : inner_(std::move(inner)) {}
  bool isHeadless() const override { return inner_->isHeadless(); }
  void pollEvents(engine::InputState& input, bool& quit) override { inner_->pollEvents(input, quit); }
  double frameSeconds() override { return last_ = inner_->frameSeconds(); }
  void present() override { inner_->present(); }
  int width() const override { return inner_->width(); }
  int height() const override { return inner_->height(); }
  double lastFrameSeconds() const { return last_; }

 private:
  std::unique_ptr<engine::Platform> inner_;
  double last_ = 0.0;
};

}  // namespace app
