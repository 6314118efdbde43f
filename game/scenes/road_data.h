#pragma once
// The road part of the race scene's data: the road controller with its open road and
// tunnel, the volumes along the road's edges that the player car reacts to, and the world
// around the road (sky, sea, far coast, seagulls).
//
// Decisions left to the scene data, taken here:
//  - One open-road object "Road" (four parts, "SeaRoadPart_01" .. "_04", each a different
//    stretch of coast) and one "Tunnel" (parts "Tunnel_01" .. "_04", entrance "RuKou", exit
//    "ChuKou"). `roadMats` are the two materials of those parts; the tunnel lamps, the sky
//    and the sea keep their own light.
//  - The road's edges do not scroll: the road is straight and the same all along, so the
//    edge volumes stand still beside the car instead of moving with the parts, which keeps
//    the physics from re-placing them every frame. Per side, from the centre outwards:
//      "LimitSide_L" / "LimitSide_R": tag "LimitSide", a trigger over the shoulder, from the
//        outer edge of the outer lanes (|x| = 9.75) to the rail or tunnel wall (|x| = 11.6):
//        a car that crosses the edge line gets the red warning frame while it is there;
//      "Side_L" / "Side_R": tag "Side", solid, from the rail or wall outwards (|x| 11.6 to
//        12.6): touching it is the side crash, and being solid it also stops a thrown car.
//    They lie on layer kRoadSideLayer (11), not on the layers 9 and 10 that the shield and the
//    grace period switch off: a protected car is protected against traffic and road blocks,
//    never allowed through the rails, since nothing else keeps it on the road.
//    They reach from z = -50 to 150 around the car (which stays near z = 6, or -4 when put
//    back) and from y = -1 to 3.
#include "engine/core/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine
class RoadController;
class Road;
class Tunnel;

namespace scenes {

constexpr int kRoadSideLayer = 11;
constexpr float kRoadSideHalfLength = 100.0f;
constexpr float kRoadSideCenterZ = 50.0f;

struct RoadObjects {
  engine::GameObject* controllerObject = nullptr;  // "RoadController"; road events go below it too
  RoadController* controller = nullptr;
  Road* road = nullptr;
  Tunnel* tunnel = nullptr;
  engine::GameObject* scenery = nullptr;  // "Scenery"
};

// Builds "RoadController" and "Scenery" below `parent` (null: at the root of the scene).
RoadObjects buildRoad(engine::World& world, engine::GameObject* parent);
// The edge volumes "LimitSide_L/_R" and "Side_L/_R" below a new "RoadSides" under `parent`.
engine::GameObject* buildRoadSides(engine::World& world, engine::GameObject* parent);

}  // namespace scenes
