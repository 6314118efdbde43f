#pragma once
namespace engine { class GameObject; class World; }

namespace scenes {
// "AllSpawnPoolRoot": the long-lived root of the object pools, with the player-car pool
// (the eight cars in car-index order, each with its Car, tuning, body and collider).
engine::GameObject* buildSpawnPoolRoot(engine::World& world);
// One pooled player car, ready to drive.
engine::GameObject* buildPooledPlayerCar(engine::World& world, int index, engine::GameObject& parent);
}  // namespace scenes
