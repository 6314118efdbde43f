#include "engine/platform/engine.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/core/time.h"

namespace engine {

Engine::Engine(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {
  current_ = this;
  Time::resetAll();
  input_.screenWidth = platform_->width();
  input_.screenHeight = platform_->height();
}

Engine::~Engine() {
  // Scene objects go first: their destroy hooks may still reach the services.
  // Not finishFrame: that would advance a pending scene load during shut-down.
  world_.destroyAll();
  // A newer engine may have taken over the pointer since, so it is cleared only while it still
  // names this one.
  if (current_ == this) current_ = nullptr;
}

void Engine::queueMessage(std::string objectName, std::string method, std::string arg) {
  messages_.push_back({std::move(objectName), std::move(method), std::move(arg)});
}

void Engine::frame() {
  const double real = platform_->frameSeconds();
  runTime_ += real;
  ++shownFrames_;
  if (!driver_) {
    step(real, true, true);
    if (shownFrameHook) shownFrameHook();
    return;
  }
  // A driven frame: the player's events once, then the recorded frames it asks for. The
  // player's keys and fingers go on from where they were when the driver took over.
  if (!driven_) {
    live_ = input_;
    driven_ = true;
  }
  live_.beginFrame();
  bool closed = false;
  platform_->pollEvents(live_, closed);
  if (closed) quit_ = true;
  if (live_.focused != focused_) {
    focused_ = live_.focused;
    if (audio_) audio_->setOutputMuted(!focused_);
  }
  if (inputHook) inputHook(live_);
  FrameDriver* driver = driver_;
  const int n = driver->framesToRun(live_);
  const bool shown = driver->showsFrames();
  for (int i = 0; i < n && driver_ == driver && !quit_; ++i) {
    input_.beginFrame();
    const double recorded = driver->nextFrame(input_);
    step(recorded, shown && i + 1 == n, false);
    driver->frameDone();
  }
  if (n <= 0 && driver_ == driver) {
    driver->beforeDraw();
    drawAndPresent();
    driver->afterDraw();
  }
  if (!driver_) {
    // Handed back: the game reads the player's own input again, not the recording's.
    input_ = live_;
    driven_ = false;
  }
  if (shownFrameHook) shownFrameHook();
}

void Engine::drawAndPresent() {
  if (drawsThisFrame()) {
    if (renderer_) renderer_->drawFrame(world_, platform_->width(), platform_->height());
    if (ui_) ui_->draw(world_, platform_->width(), platform_->height());
  }
  // Cleared before the hook, so a request made there or later in the frame counts for the next
  // one.
  drawRequested_ = false;
  if (afterDrawHook) afterDrawHook();
  platform_->present();
}

void Engine::step(double real, bool draw, bool pollPlatform) {
  // Time: the real frame time is capped, then scaled.
  lastReal_ = real;
  float unscaled = static_cast<float>(std::min(real, static_cast<double>(Time::kMaxDeltaTime)));
  Time::unscaledDelta = unscaled;
  Time::delta = unscaled * std::max(0.0f, Time::timeScale);
  Time::smoothDelta = Time::frames == 0 ? Time::delta : Time::smoothDelta + (Time::delta - Time::smoothDelta) * 0.2f;
  Time::realTime += real;
  Time::scaledTime += Time::delta;
  ++Time::frames;
  ++frames_;

  // 1. input and host callbacks
  if (!pollPlatform && driver_) driver_->frameBegins();
  if (pollPlatform) {
    input_.beginFrame();
    bool closed = false;
    platform_->pollEvents(input_, closed);
    if (closed) quit_ = true;
    if (input_.focused != focused_) {
      focused_ = input_.focused;
      if (audio_) audio_->setOutputMuted(!focused_);
    }
  }
  // A driven frame's input hook ran once on the player's input (frame); this one is recorded.
  if (inputHook && pollPlatform) inputHook(input_);
  if (stepHook) stepHook();
  if (ui_) ui_->processInput(input_);
  delivering_.swap(messages_);
  delivered_.clear();
  for (auto& m : delivering_) {
    world_.sendMessage(m.object, m.method, m.arg);
    delivered_.push_back(std::move(m));
  }
  delivering_.clear();

  // 2. fixed steps
  accumulator_ += Time::delta;
  constexpr double kStep = Time::kFixedDeltaTime;
  while (accumulator_ >= kStep - 1e-9) {
    accumulator_ -= kStep;
    world_.runFixedUpdate();
    if (physics_) {
      physics_->syncTransforms();
      physics_->step(Time::kFixedDeltaTime);
      physics_->dispatchContacts();
    }
  }

  // 3-6. per-frame hooks, routines, animation, after-frame hooks
  world_.runStartAndUpdate();
  world_.runRoutines();
  Animation::advanceAll(Time::delta);
  world_.runLateUpdate();

  // 7. drawing
  if (audio_) audio_->update(unscaled);
  if (draw) {
    FrameDriver* driver = driver_;
    if (driver) driver->beforeDraw();
    drawAndPresent();
    if (driver && driver_ == driver) driver->afterDraw();
  }
  // Not drawn (a recorded frame run ahead of the shown one): a draw asked for stays asked
  // for, and the next drawn frame is drawn.

  // 8. end of frame
  world_.runEndOfFrame();
  world_.finishFrame();
  if (frameEndHook) frameEndHook();
}

void Engine::run() {
  while (!quit_) frame();
}

}  // namespace engine
