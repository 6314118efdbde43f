#pragma once
namespace engine { class World; }

namespace app {
// A small built-in scene that exercises the loop (objects, routines, a pool) when the
// build carries no game scenes. Named "Scene_Demo".
void registerDemoScene(engine::World& world);
}  // namespace app
