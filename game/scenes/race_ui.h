#pragma once
// The race interface ("Scene_Game"): one 720x1280 canvas with every object the race
// interface looks up by name, its clips ("N_AnimationStart", "N_SpeedUp",
// "newBestWarnint", the coin pulse, the shield ring's close) and the UIController on its
// root. Windows, items, warnings, the fog and the overlays start hidden; the HUD shows.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scenes {

// Builds the canvas "UI Root" with UIController under `parent` (null: a root).
engine::GameObject* buildRaceCanvas(engine::World& world, engine::GameObject* parent = nullptr);

// Points the race hooks (RaceHooks.ui, RoadHooks' interface calls) at the interface.
void wireRaceUiHooks();

}  // namespace scenes
