#include "game/car/player_pool_controller.h"

#include "engine/scene/game_object.h"

void PlayerPoolController::awake() {
  // Registered at once: the race's car controller asks for its car in its first frame.
  registerInstance();
  playerSpawnPool = gameObject().getComponent<engine::SpawnPool>();
  listCurrent.reserve(kPlayerCarCount);
}

engine::GameObject* PlayerPoolController::InitEffect(int index) {
  if (!playerSpawnPool) return nullptr;
  engine::GameObject* car = playerSpawnPool->spawn(index, engine::Vec3(0.0f));
  if (car) listCurrent.push_back(car);
  return car;
}

void PlayerPoolController::retry() {
  for (auto* car : listCurrent) {
    car->setParent(&gameObject(), false);
    if (playerSpawnPool) playerSpawnPool->despawn(car);
  }
  listCurrent.clear();
}
