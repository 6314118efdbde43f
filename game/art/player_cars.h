#pragma once
// The eight player cars, built in code: low-poly, flat-shaded bodies with the named parts
// the car's logic looks up. The race's pool and the hall's showcase build the same models.
//
// A car model (root "Car1" .. "Car8", facing +z, +x to its right) has its origin at the
// car's centre, 0.2 above the road: the car rests at y = 0.2, so the tyres touch y = 0.
//   cheshen               the body: one mesh, sub-mesh 0 lit (paint, trim, glass by vertex
//                         colour), sub-mesh 1 unlit (lamp lenses)
//   veh_wheel_fl, _fr     front wheels, pivots at the wheel centres (they roll and steer)
//   veh_wheel_b           rear axle, pivot on the axle; its two wheels roll with it
//   Wheel_Back_L, _R      on the road under the rear tyres: where brake marks start
//   veh_shadow            blob shadow on the road
//   lights_stop           brake-light glows (inactive)
//   lights_headlights     head-light beams on the road ahead; a renderer whose material's
//                         opacity the head-light fade drives (inactive)
//   InitPoint_Front       above the front: coins and the magnet fly here
//   magnetEffect          magnet glow: a ring round the car with sparks (inactive)
//   carRepair             shield visual (inactive), three shells for its three materials:
//                         "protect_shell" (CarRepair), "protect_flow" (ProtectChange),
//                         "protect_flash" (ShowTimeProtect, frames: shieldFlipbookTextures)
//   danqiController       nitro flames:
//     danqi               the flames (inactive), two levels below the car so the flame
//                         pulse finds the car's name; its mesh spans local z 0 (tips) to 1
//                         (roots at the exhausts), so scaling z keeps the roots in place
//       left/01, left/02, right/01, right/02   flame particle emitters (start size 0.6)
//     AccEffect           boost effect: long blue flames and side streaks (inactive)
//
// Not added here (they belong to whoever assembles the car): the Car component and its
// tuning, the rigid body, the box collider (playerCarCollider), the animation clips, the
// tag "Player", layer 8, and the accessory components on the named parts.
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
class GameObject;
class Texture;
}  // namespace engine

constexpr int kPlayerCarModels = 8;

// The car's display name by index ("Dreamer" .. "Poison"); "" outside 0..7.
const char* playerCarName(int index);

// The solid box the car's collider should be, in the car's own frame: it stands on the
// road (bottom at y = -0.2) and wraps the body; every car is 2 wide and 4.2 long, so a
// contact means the same whichever car is driven. Only the height differs by car.
struct PlayerCarCollider {
  engine::Vec3 center{0.0f};
  engine::Vec3 size{0.0f};
};
PlayerCarCollider playerCarCollider(int index);

// Builds car `index` (0..7) under `parent` (a root when null); null for any other index.
engine::GameObject* buildPlayerCar(engine::World& world, int index, engine::GameObject* parent);

// The frames of the shield's flip-book (ShowTimeProtect's protect_texs), made once.
const std::vector<std::shared_ptr<engine::Texture>>& shieldFlipbookTextures();
