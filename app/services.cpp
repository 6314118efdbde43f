#include "app/services.h"

#include "engine/platform/engine.h"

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
  return std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessPlatform>(o.fps));
}

ScriptTargets scriptTargets(engine::Engine&) { return {}; }

bool takeScreenshot(engine::Engine&, const std::string&, std::string& error) {
  error = "no drawing service";
  return false;
}

}  // namespace app
