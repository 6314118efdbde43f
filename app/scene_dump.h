#pragma once
#include <string>

namespace engine { class World; }

namespace app {
// Every loaded scene object as a JSON array: name, path, active flags, world position and
// the visible state of each component.
std::string dumpScene(const engine::World& world);
}  // namespace app
