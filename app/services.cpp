/*
 * Puts an engine together from the options: first a platform, then physics, sound, interface and
 * renderer. Whether the chosen platform came with OpenGL decides between real drawing and a null
 * renderer. The script hooks and the screenshot work on the finished engine, and the hooks must
 * not outlive it.
 */
#include "app/services.h"

#include "app/replay_platform.h"

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/desktop_platform.h"
#include "engine/platform/engine.h"
#include "engine/platform/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_system.h"
#include "game/game.h"

namespace app {

namespace {

// Headless frames with a GL context nobody sees, so that --screenshot draws for real.
class OffscreenPlatform : public engine::HeadlessPlatform {
 public:
  // The context is held only to keep it alive as long as the platform; the renderer is created
  // later and needs it.
  OffscreenPlatform(int fps, int w, int h, std::unique_ptr<engine::GlContext> gl)
      : HeadlessPlatform(fps, w, h), gl_(std::move(gl)) {}

 private:
  std::unique_ptr<engine::GlContext> gl_;
};

}  // namespace

// A given platform wins over the headless and window options. Any step that fails returns null,
// and what was built so far is released by its owners.
std::unique_ptr<engine::Engine> makeEngine(const Options& o, std::string& error, std::unique_ptr<engine::Platform> given) {
  std::unique_ptr<engine::Platform> platform;
  bool gl = false;
  engine::DesktopPlatform* desktop = nullptr;
  if (given) {
    platform = std::move(given);
    // A replay draws its screenshot frame too, at the recorded screen size.
    if (!o.screenshotPath.empty()) {
      auto* replay = dynamic_cast<ReplayPlatform*>(platform.get());
      // Only a ReplayPlatform can take over a context, so any other given platform is refused when
      // a screenshot is wanted.
      auto ctx = replay ? engine::GlContext::create(platform->width(), platform->height(), &error) : nullptr;
      if (!ctx) {
        error = "--screenshot needs OpenGL: " + error;
        return nullptr;
      }
      replay->keepGl(std::move(ctx));
      gl = true;
    }
  } else if (o.headless) {
    if (!o.screenshotPath.empty()) {
      auto ctx = engine::GlContext::create(o.width, o.height, &error);
      if (!ctx) {
        error = "--screenshot needs OpenGL: " + error;
        return nullptr;
      }
      platform = std::make_unique<OffscreenPlatform>(o.fps, o.width, o.height, std::move(ctx));
      gl = true;
    } else {
      platform = std::make_unique<engine::HeadlessPlatform>(o.fps, o.width, o.height);
    }
  } else {
    engine::DesktopOptions options;
    options.fpsCap = o.fpsCap;
    options.width = o.width;
    options.height = o.height;
    auto window = engine::DesktopPlatform::create(options, &error);
    if (!window) {
      error = "cannot open the window: " + error + " (run with --headless to play without one)";
      return nullptr;
    }
    // Taken before the move, because the rumble hook below needs the concrete type, which the
    // Platform pointer no longer shows.
    desktop = window.get();
    platform = std::move(window);
    gl = true;
  }
  // Wrapped last, so that recording works the same over a window, a headless platform or a replay,
  // and the cast above still meets the bare ReplayPlatform.
  if (!o.recordPath.empty()) platform = std::make_unique<TappedPlatform>(std::move(platform));
  auto eng = std::make_unique<engine::Engine>(std::move(platform));

  eng->setPhysics(std::make_unique<engine::BulletPhysics>());
  // Headless the mixer advances silently, so sounds start and end exactly as with a device.
  auto mixer = std::make_unique<engine::Mixer>();
  // A missing sound device is only logged, and the run goes on with the mixer in place.
  if (!o.headless && !mixer->openDevice()) engine::Log::info("no sound: %s", mixer->lastError().c_str());
  eng->setAudio(std::move(mixer));
  auto ui = std::make_unique<engine::UiSystem>(eng->world());
  if (gl) {
    auto renderer = engine::GlRenderer::create(&error);
    if (!renderer) {
      error = "cannot draw: " + error;
      return nullptr;
    }
    eng->setRenderer(std::move(renderer));
    ui->enableDrawing(true);
  } else {
    eng->setRenderer(std::make_unique<engine::NullRenderer>());
  }
  eng->setUi(std::move(ui));
  // The hook holds a bare pointer to a platform the engine now owns, so it must not be called once
  // the engine is gone.
  if (desktop) game::setRumble([desktop](float strength, uint32_t ms) { desktop->rumble(strength, static_cast<int>(ms)); });
  return eng;
}

ScriptTargets scriptTargets(engine::Engine& eng) {
  engine::World* w = &eng.world();
  ScriptTargets t;
  t.click = [w](std::string_view n) { return engine::clickByName(*w, n); };
  t.press = [w](std::string_view n) { return engine::pressByName(*w, n); };
  t.release = [w](std::string_view n) { return engine::releaseByName(*w, n); };
  return t;
}

bool takeScreenshot(engine::Engine& eng, const std::string& path, std::string& error) {
  // The renderer's type tells whether there is a picture to save; a NullRenderer draws none.
  if (!dynamic_cast<engine::GlRenderer*>(eng.renderer())) {
    error = "no drawing service";
    return false;
  }
  return engine::saveScreenshot(path, eng.platform().width(), eng.platform().height(), &error);
}

}  // namespace app
