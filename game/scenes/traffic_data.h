#pragma once
// The traffic part of the scene data: the traffic pool with its 34 prepared cars, the
// crash-spark and brake-mark pools (all on the long-lived pool root), the race scene's
// traffic registry, and the player car's recovery clip and head-light fade.
//
// Decisions left to the scene data, taken here:
//  - Layers: the player car is on 8, traffic cars on 9 (the road block, built with the road
//    events, on 10); the shield and the grace period switch off exactly 8-9 and 8-10.
//  - A traffic car has a dynamic rigid body without gravity (the car places itself; the
//    body takes the pushes), mass 1 / 1.5 / 3 by size and some drag so that a push dies
//    out, and a solid box round its body; tag "AI".
//  - "Move_left" / "Move_right" take 1 s and ease `steeringVariable` from 0 to -3.9 / +3.9.
//  - "car_Recover" on the player car takes 1.2 s (the time the car controller takes to
//    bring the speed back); it holds `recover_Zoffset` at -10 (out of view) for the first
//    0.05 s, under the put-back's flash, then steps to -1.5 and eases to 0, so the car
//    shows at its resting place in front of the camera instead of passing under it.
//  - Every traffic car blows its horn when it changes lanes; the ambulance (style 23)
//    carries the repeating siren, the police car (style 12) the siren that sounds once.
//  - The pools prepare one car per style and four sparks and four brake marks.
#include <memory>

namespace engine {
struct AnimationClip;
class GameObject;
class World;
}  // namespace engine

namespace scenes {

constexpr int kTrafficLayer = 9;
constexpr int kObstacleLayer = 10;
constexpr float kMoveClipSeconds = 1.0f;
constexpr float kRecoverClipSeconds = 1.2f;
constexpr float kRecoverHiddenSeconds = 0.05f;
constexpr float kRecoverSettleDepth = 1.5f;

// One prepared traffic car of style 0..33 (null outside), complete with behaviour.
engine::GameObject* buildTrafficCar(engine::World& world, int style, engine::GameObject& parent, bool withSounds = true);
// The traffic, crash-spark and brake-mark pools below the pool root.
void buildTrafficPools(engine::World& world, engine::GameObject& poolRoot, bool withSounds = true);
// The race scene's traffic registry "AIController".
engine::GameObject* buildTrafficRegistry(engine::World& world);
// What the player car needs for its contacts: the recovery clip and the head-light fade.
void addPlayerCarContactParts(engine::GameObject& car);

std::shared_ptr<const engine::AnimationClip> moveClip(bool right);
std::shared_ptr<const engine::AnimationClip> recoverClip();

}  // namespace scenes
