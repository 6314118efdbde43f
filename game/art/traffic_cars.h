#pragma once
// The 34 traffic models, built in code: low-poly, flat-shaded hatchbacks, sedans, a taxi,
// coupés, SUVs, vans, minibuses, pick-ups, a police car, an ambulance, buses, coaches and
// trucks, each readable from the race camera behind it.
//
// A model (root "NPC_00" .. "NPC_33", facing +z, origin on the road under its centre):
//   cheshen             the body: sub-mesh 0 lit by vertex colour, sub-mesh 1 unlit lamp
//                       lenses (tail lamps always glow dimly); its bounds give the length
//   lights_stop         bright brake-light glows at the rear (inactive)
//   tailLight_L, _R     amber indicators at the rear corners, one renderer each (off)
//   lights_headlights   light pools on the road ahead, a transparent renderer whose
//                       material opacity the head-light fade drives (inactive)
//   beacon              police and ambulance only: the roof light bar
// Nothing else (no components but renderers) is added here: the scene data adds the
// behaviour, the body, the collider and the clips.
#include "engine/core/math.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

constexpr int kTrafficModels = 34;

enum class TrafficKind {
  Hatchback, Sedan, Taxi, Coupe, Police, Suv, Van, Minibus, Pickup, Ambulance, Bus, Coach, BoxTruck, Tanker, Flatbed,
};

struct TrafficModelInfo {
  TrafficKind kind;
  int size;  // AI.Ai_Type: 0 Small, 1 Middle, 2 Big
  engine::Vec4 paint;
  const char* label;  // "sedan", "bus", ...: for the scene dump and the tests
};

// Model `style` (0..33); style n is the n-th prepared object of the traffic pool.
const TrafficModelInfo& trafficModelInfo(int style);
// The footprint the model's collider should wrap: width, height and length.
engine::Vec3 trafficModelSize(int style);
// Builds model `style` under `parent`; null outside 0..33.
engine::GameObject* buildTrafficModel(engine::World& world, int style, engine::GameObject* parent);
