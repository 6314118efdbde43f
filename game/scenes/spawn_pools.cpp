#include "game/scenes/spawn_pools.h"

#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/pool.h"
#include "engine/scene/world.h"
#include "game/art/player_cars.h"
#include "game/car/car.h"
#include "game/car/player_pool_controller.h"
#include "game/pools/all_spawn_pool_root.h"
#include "game/scenes/car_tuning.h"
#include "game/scenes/pickup_data.h"
#include "game/scenes/traffic_data.h"

namespace scenes {

namespace {
// The player car's physics layer; traffic and road pieces test against it.
constexpr int kPlayerLayer = 8;
constexpr float kWreckMaxSpin = 4.5f;
}  // namespace

engine::GameObject* buildPooledPlayerCar(engine::World& world, int index, engine::GameObject& parent) {
  engine::GameObject* car = buildPlayerCar(world, index, &parent);
  if (!car) return nullptr;
  // Pooled instances carry the engine's clone suffix; the nitro-flame pulse reads it.
  car->name += "(Clone)";
  car->tag = "Player";
  car->layer = kPlayerLayer;
  PlayerCarCollider box = playerCarCollider(index);
  auto* collider = car->addComponent<engine::BoxCollider>();
  collider->setCenter(box.center);
  collider->setSize(box.size);
  // The car is placed by its own steering each frame: a kinematic body follows those
  // writes and still reports its contacts.
  auto* body = car->addComponent<engine::Rigidbody>();
  body->setUseGravity(false);
  body->setKinematic(true);
  // The wreck's tumble. The crash throws the car while its box stands on the road; turning
  // nose down faster than it rises over half its length (10 per second at top speed over
  // 2.1, about 4.8 rad/s) drives its front into the road, which turns the spin into lift
  // that carries the wreck out of the picture. 4.5 rad/s is still a full turn in 1.4 s.
  body->setMaxAngularVelocity(kWreckMaxSpin);
  car->addComponent<Car>()->applyTuning(playerCarTuning(index));
  addPlayerCarContactParts(*car);
  addNitro(*car);
  return car;
}

engine::GameObject* buildSpawnPoolRoot(engine::World& world) {
  auto* root = world.create("AllSpawnPoolRoot");
  root->addComponent<AllSpawnPoolRoot>();
  auto* playerPoolObj = world.create("PlayerPool", root);
  auto* pool = playerPoolObj->addComponent<engine::SpawnPool>();
  pool->poolName = "PlayerPool";
  for (int i = 0; i < PlayerPoolController::kPlayerCarCount; ++i)
    pool->addEntry("Car" + std::to_string(i + 1), [i](engine::World& w, engine::GameObject& parent) {
      return buildPooledPlayerCar(w, i, parent);
    }, 1);
  pool->prepare();
  playerPoolObj->addComponent<PlayerPoolController>();
  buildTrafficPools(world, *root);
  buildPickupPools(world, *root);
  return root;
}

}  // namespace scenes
