#pragma once
// The race scene's camera rig, light and stand-in ground.
//   "Main Camera"   tagged "MainCamera": the engine camera, CameraMode (with its animation
//                   player for shakes) and the speed streaks "FxSpeed_color" below it
//   "Directional Light"  the sun, from behind the camera's shoulder so the car's rear and
//                   the road ahead are lit
//   "Ground"        a flat asphalt plane with the five lanes painted on, just under the
//                   road's height (y = -0.02), for driving until the road is in the scene
//                   (drop this object then). The physics ground (BulletPhysics::addGround)
//                   is put at the road's top, y = 0, where a thrown car lands; it stays.
// Also sets the race's ambient light, kRaceAmbientLight (the road controller takes it as its
// full light and dims it in tunnels), and switches the fog off (the road controller sets fog).
#include "engine/core/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

// A cool sky fill under the warm sun.
inline const engine::Vec4 kRaceAmbientLight{0.52f, 0.55f, 0.62f, 1.0f};

struct RaceRig {
  engine::GameObject* camera = nullptr;
  engine::GameObject* light = nullptr;
  engine::GameObject* ground = nullptr;
};

// Without the stand-in ground when the road is in the scene.
RaceRig buildRaceRig(engine::World& world, bool withStandInGround = true);
