#include "app/services.h"

#include "engine/audio/mixer.h"
#include "engine/physics/physics.h"
#include "engine/platform/engine.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_system.h"

namespace app {

std::unique_ptr<engine::Engine> makeEngine(const Options& o, std::string& error) {
  if (!o.headless) {
    error = "this build has no window yet; run with --headless";
    return nullptr;
  }
  if (!o.screenshotPath.empty()) {
    error = "--screenshot needs the drawing service, which this build lacks";
    return nullptr;
  }
  auto eng = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(o.fps));
  // Headless the mixer advances silently, so sounds start and end exactly as with a device.
  eng->setPhysics(std::make_unique<engine::BulletPhysics>());
  eng->setAudio(std::make_unique<engine::Mixer>());
  eng->setUi(std::make_unique<engine::UiSystem>(eng->world()));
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

bool takeScreenshot(engine::Engine&, const std::string&, std::string& error) {
  error = "no drawing service";
  return false;
}

}  // namespace app
