#pragma once
// Models of the pickups, made in code: the gold coin (a thick disc with a raised face and a
// rim, standing upright and facing the car, bright enough to read at 200 ahead), the magnet
// (a red horseshoe with steel poles) with a glow ring under it, and the pick-up flashes.
#include <memory>

#include "engine/core/math.h"

namespace engine {
class Material;
class Mesh;
class Texture;
}  // namespace engine

namespace art::pickups {

constexpr float kCoinRadius = 0.7f;

std::shared_ptr<engine::Mesh> coin();
std::shared_ptr<engine::Mesh> magnet();
// A flat glowing ring lying on the ground, radius r.
std::shared_ptr<engine::Mesh> groundRing(float r0, float r1, const engine::Vec4& color);
// A burst of rays in the xy plane for the pick-up flashes.
std::shared_ptr<engine::Mesh> starBurst(float radius, const engine::Vec4& color);
const std::shared_ptr<engine::Texture>& glowDot();

struct PickupMaterials {
  std::shared_ptr<engine::Material> coin;    // lit gold with a glow of its own
  std::shared_ptr<engine::Material> magnet;
  std::shared_ptr<engine::Material> glow;    // additive, vertex colours
  std::shared_ptr<engine::Material> sparks;  // additive dots for the particles
};
const PickupMaterials& materials();

}  // namespace art::pickups
