#pragma once
// The race interface for a left hand (a setting, off by default): the bottom corners are
// mirrored (the shield comes under the left thumb, the fog light under the right) and so is
// the pause and camera group in its corner (the two trade ends: the pause off the corner, a
// step nearer the left thumb). The arrows keep their sides, since an arrow steers the way it
// points and a mirrored pair is the same pair; nothing else moves, so the road ahead stays free.
namespace engine {
class GameObject;
}

namespace scenes {

// Moves the objects of the race canvas below `uiRoot` into the left-handed places.
void applyLeftHandedLayout(engine::GameObject& uiRoot);

}  // namespace scenes
