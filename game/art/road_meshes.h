#pragma once
// The procedural models of the road: the four sea-road parts, the four tunnel parts with
// their lamps, the tunnel's entrance and exit, and the end of the tunnel seen from inside.
// Every part is 100 units long with its origin at its centre (z from -50 to 50), on the
// road surface (y = 0). Built once and shared; the colours are vertex colours, so one
// material draws a whole part.
#include <memory>

#include "engine/core/math.h"

namespace engine {
class Mesh;
}

namespace art::road {

// --- the road's cross-section (x), shared by the models and the road's side volumes ---
constexpr float kLaneWidth = 3.9f;
constexpr float kPavedHalfWidth = 2.5f * kLaneWidth;  // 9.75: the outer edge of lanes 0 and 4
constexpr float kShoulderHalfWidth = 11.6f;           // the rail (open road) or the wall (tunnel)
constexpr float kPartLength = 100.0f;
// Tunnel interior: vertical walls up to kWallHeight, a slanted ceiling up to kRoofHeight.
constexpr float kWallHeight = 5.0f;
constexpr float kRoofHeight = 8.0f;
constexpr float kRoofHalfWidth = 7.0f;
// The sea's surface, below the road on its left.
constexpr float kSeaLevel = -3.0f;

// "SeaRoadPart_01" .. "SeaRoadPart_04": five lanes with markings, shoulders, rails, street
// lamps, the sea wall and beach on the left and the green coast on the right; variant
// 0..3 changes the dressing so that the four parts read as different places.
std::shared_ptr<engine::Mesh> seaRoadPart(int variant);

// "Tunnel_01" .. "Tunnel_04": the road in a tiled tube under a hill. Sub-mesh 0 is the
// inside, coloured for an unlit material (no sun reaches in; it dims with the tunnel
// light), sub-mesh 1 the ceiling lamps and the guide lights low on the walls (they glow),
// sub-mesh 2 the sunlit hill outside, sub-mesh 3 the road surface, coloured for the open
// road's material (a darker shade of it), so that the road reads as one surface where the
// tunnel meets the open road.
std::shared_ptr<engine::Mesh> tunnelPart(int variant);

// "RuKou": a tunnel part whose front (z = -50) is the portal in a hillside facing the
// coming car: a concrete frame with warning bands at its feet and a row of lamps, and a
// dark opening (the road and the inside are in the portal's shadow for the first tens of
// units). "ChuKou": a tunnel part whose far end (z = +50) is the portal out into the
// light: the road and the inside brighten towards it, the road meeting the open road at
// full strength. Sub-meshes as for tunnelPart; the portal belongs to the hill, sub-mesh 2,
// its lamps to sub-mesh 1.
std::shared_ptr<engine::Mesh> tunnelEntrance();
std::shared_ptr<engine::Mesh> tunnelExit();

// A dark plug that fills the tube's cross-section, facing -z: the tunnel seen from inside
// goes on into darkness instead of opening onto the sky beyond the last part.
std::shared_ptr<engine::Mesh> tunnelDepth();

}  // namespace art::road
