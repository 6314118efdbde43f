#pragma once
// Scene data of the coins, the magnet, the pick-up flashes, the road events and the nitro.
//
// Decisions left to the scene data, taken here:
//  - Pools below the long-lived pool root, one object each with its controller: "GoldPool"
//    (entry "gold", 32 coins: two patterns of up to 12 are on the road at most), "MagnetPool"
//    ("magnet", 3), "GoldHitPool" ("GoldHit", 16: a flash lasts 1 s) and "MagnetHitPool"
//    ("MagnetHit", 2).
//  - Below the road controller: the strips "AccelerateRoad" and "DecelerateRoad" (3.4 wide,
//    32 long when shown), the road block "Rock" with its rows "zuo", "center", "you" (tag
//    "Rock", solid colliders 1.2 deep on layer 10, the layer the shield protects against),
//    "RoadBad" (pool "BadRoad", 4 patch shapes), "RoadEffect" beside the right rail at
//    x = 10.6 (pool "bullet"), and "GoldCreater".
//  - The nitro: DanqiController on each player car's "danqiController", danqiScaleChange
//    on its flames "danqi".
//  - The coins count into UIController::goldGetCount (saturating at the 32-bit limit),
//    the magnet starts the interface's magnet gauge and reads its flag, and the road block
//    asks the interface for its warning, all through RaceInterface.
namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scenes {

constexpr int kRoadBlockLayer = 10;

// The four pools and their controllers below `poolRoot`.
void buildPickupPools(engine::World& world, engine::GameObject& poolRoot);
// The road events, the road decorations and the coin-pattern maker below the road controller.
void buildRoadPickupsAndEvents(engine::World& world, engine::GameObject& roadController);
// The nitro components on a player car model.
void addNitro(engine::GameObject& car);

}  // namespace scenes
