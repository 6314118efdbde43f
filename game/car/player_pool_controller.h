#pragma once
// Spawns the chosen player car from the pool of the eight prepared cars (in car-index
// order) and gives it back when the race scene is left. Lives on the long-lived pool root.
#include <vector>

#include "engine/pool/pool.h"
#include "engine/scene/component.h"

class PlayerPoolController : public engine::Component, public engine::Singleton<PlayerPoolController> {
 public:
  static constexpr int kPlayerCarCount = 8;

  engine::SpawnPool* playerSpawnPool = nullptr;  // on the same scene object
  std::vector<engine::GameObject*> listCurrent;  // spawned and not yet returned

  // Spawns the prepared car number `index`; null when there is no such car.
  engine::GameObject* InitEffect(int index);
  // Returns every spawned car to the pool, in list order.
  void retry();

  void awake() override;
  const char* typeName() const override { return "PlayerPoolController"; }
};
