#pragma once
// The race interface ("Scene_Game"): one landscape canvas (720 high, 960 to 1680 wide)
// with every object the race interface looks up by name, its clips ("N_AnimationStart", "N_SpeedUp",
// "newBestWarnint", the coin pulse, the shield ring's close) and the UIController on its
// root. Windows, items, warnings, the fog and the overlays start hidden; the HUD shows.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scenes {

// Builds the canvas "UI Root" with UIController under `parent` (null: a root).
engine::GameObject* buildRaceCanvas(engine::World& world, engine::GameObject* parent = nullptr);

// The rate dialog's Chinese text needs CJK glyphs: names the distribution's CJK font as
// the interface font's fallback and registers the text's characters. The canvas builder
// calls it, so the font is baked again with them while the race scene loads (reading the
// CJK file at start-up would cost the first frame about 70 ms).
void registerRaceTexts();


}  // namespace scenes
