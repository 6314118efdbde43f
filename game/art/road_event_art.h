#pragma once
// Models of the road events, made in code: the boost strip (running blue arrows), the slow
// strip (red and white hatching), the three road-block models (a barrier row for lane 0
// with a sign pointing right, a movable one for lanes 1 and 3, one for lane 4 pointing
// left), the bad-road patches and the running light along the road side.
#include <memory>

#include "engine/core/math.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace art::road_events {

constexpr float kStripWidth = 3.4f;
// The strips' model length; shown at z scale 4 they are 32 long.
constexpr float kStripModelLength = 8.0f;
constexpr float kStripShownScale = 4.0f;
// A barrier row across one lane and its depth along z (its collider's length).
constexpr float kBlockWidth = 3.7f;
constexpr float kBlockDepth = 1.2f;
constexpr float kBlockHeight = 1.3f;

// A flat strip at y = 0 whose texture repeats `repeats` times along its shown length.
std::shared_ptr<engine::Mesh> strip(float repeats);
// sign: +1 an arrow pointing right (+x), -1 left, 0 a plain chevron board.
std::shared_ptr<engine::Mesh> barrierRow(int sign);
// A patch of broken asphalt lying on the road; `seed` varies its outline.
std::shared_ptr<engine::Mesh> badRoadPatch(unsigned seed);
// The running light: a streak along z.
std::shared_ptr<engine::Mesh> lightStreak();

struct RoadEventMaterials {
  std::shared_ptr<engine::Material> boost;     // arrows that scroll ("_MainTex" offset)
  std::shared_ptr<engine::Material> slow;      // hatching
  std::shared_ptr<engine::Material> barrier;   // lit, vertex colours
  std::shared_ptr<engine::Material> lamps;     // unlit warning lamps
  std::shared_ptr<engine::Material> patch;     // transparent dark asphalt
  std::shared_ptr<engine::Material> light;     // additive streak
};
const RoadEventMaterials& materials();

}  // namespace art::road_events
