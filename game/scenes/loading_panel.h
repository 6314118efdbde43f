#pragma once
// The loading picture both loads show: the start-up splash and the hall's race-loading
// window "GameWindow_Loading". Below `parent` (stretched over a canvas), down the middle:
//   "Title"          the game's name
//   "Rotate"         the spinning ring (its owner turns it each frame while a load runs)
//   "LoadingText"    "LOADING..."
//   "ProgressBack"   the bar's trough
//   "ProgressFront"  the bar: a horizontal fill, 0 until the owner sets the counted progress
//   "Tip"            a line of advice at the bottom (left out of the race's own loading window)
#include <string_view>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scenes {

// The advice under the bar.
inline constexpr std::string_view kLoadingTip =
    "Tilt the phone or tap the arrows to change lanes.\nDodge the traffic and grab the coins!";

// Adds the picture's children to `parent`, which carries the background already.
void buildLoadingPanel(engine::World& world, engine::GameObject* parent, bool withTip = true);

}  // namespace scenes
