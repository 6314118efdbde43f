#pragma once
// Assembly of the engine for a run: the platform and the services it gets, and the
// hooks the script player reaches them through.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/options.h"

namespace engine {
class Engine;
class Platform;
}  // namespace engine

namespace app {

// Null when the options cannot be met (the reason in `error`). `platform`, when given,
// replaces the one the options choose (a replay's).
std::unique_ptr<engine::Engine> makeEngine(const Options& options, std::string& error,
                                           std::unique_ptr<engine::Platform> platform = nullptr);

struct ScriptTargets {
  std::function<bool(std::string_view)> click, press, release;  // false: no such active button
};
ScriptTargets scriptTargets(engine::Engine& engine);

// Writes the frame just drawn to a PNG.
bool takeScreenshot(engine::Engine& engine, const std::string& path, std::string& error);

}  // namespace app
