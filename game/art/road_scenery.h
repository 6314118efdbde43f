#pragma once
// The world around the road: the sky, the sea, the far coast and islands, the seagulls,
// and the materials the road and its scenery are drawn with.
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Mesh;
class Material;
class Texture;
}  // namespace engine

namespace art::road {

// The materials of the race scene's road and world, made fresh for each scene build.
struct RoadMaterials {
  std::shared_ptr<engine::Material> road;     // "SeaRoad": every sea-road part (vertex colours)
  std::shared_ptr<engine::Material> tunnel;   // "Tunnel": inside the tunnel parts, entrance and exit (unlit)
  std::shared_ptr<engine::Material> lamp;     // "TunnelLamp": glowing ceiling lamps
  std::shared_ptr<engine::Material> depth;    // "TunnelDepth": the dark far end of the tube
  std::shared_ptr<engine::Material> sky;      // "Sky": unlit, a drifting cloud texture
  std::shared_ptr<engine::Material> sea;      // "Sea"
  std::shared_ptr<engine::Material> land;     // "Land": far hills, islands, the hill over the tunnel
  std::shared_ptr<engine::Material> rock;     // "Rock": far cliffs
  std::shared_ptr<engine::Material> gull;     // "Seagull"
  // The materials whose colour follows the tunnel light.
  std::vector<engine::Material*> roadMats() const;
};
RoadMaterials makeRoadMaterials();

// A cylinder seen from inside, radius r, from y0 to y1, its texture wrapping `repeats`
// times around; with a cap over the top.
std::shared_ptr<engine::Mesh> skyDome(float radius, float y0, float y1, float repeats);
// Soft clouds on a blue that lightens towards the horizon; wraps left to right.
std::shared_ptr<engine::Texture> skyTexture();

// The sea: a faceted plane at the sea level reaching the horizon on the left of the road.
std::shared_ptr<engine::Mesh> seaSurface();

// Far scenery, each to be merged by a CombineSceneModel: a mountain ridge on the land
// side, islands out at sea, and cliffs.
std::shared_ptr<engine::Mesh> farMountains(unsigned seed);
std::shared_ptr<engine::Mesh> island(unsigned seed, float radius, float height);

// One seagull for rigid skinning: bone 0 the body, bone 1 the left wing (hinged at
// x = -kGullHinge), bone 2 the right wing (hinged at +kGullHinge); with its bind poses.
constexpr float kGullHinge = 0.18f;
std::shared_ptr<engine::Mesh> seagull();

}  // namespace art::road
