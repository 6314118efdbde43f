#pragma once
// The hall's interface ("Scene_UI"): one landscape canvas (720 high, 960 to 1680 wide)
// with every window the hall's controller looks up by name. Only the main menu is shown at first; the car-choice,
// settings, rate, video-notice, loading and backdrop windows start hidden, and of each
// settings pair the "on" button ("MusicBtn", "SoundBtn", "VibrationBtn") is the visible
// one (the controller corrects music, sound and steering from the saved flags when it
// starts; vibration stays as built). The middle of the screen is left open for the 3D car
// showcase drawn behind the canvas.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scenes {

// Builds the canvas "HallCanvas" under `parent` (null: a root) and returns it. Registers
// the interface sprites in the shared atlas if needed. Attach UI_playing to the returned
// object (or an ancestor): it finds every window below itself when it starts.
engine::GameObject* buildHallCanvas(engine::World& world, engine::GameObject* parent);

}  // namespace scenes
