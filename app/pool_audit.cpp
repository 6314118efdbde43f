/*
 * Acts only when the run counter has moved since the last frame, then walks all spawn pools and
 * counts the objects still out, keeping running totals and a text for the first imbalance.
 */
#include "app/pool_audit.h"

#include "engine/pool/pool.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/game.h"

namespace app {

void PoolAudit::afterFrame() {
  const int64_t runs = game::runCount();
  // Two starts within one frame give a single check.
  if (runs == lastRuns_) return;
  lastRuns_ = runs;
  ++checks_;
  int64_t out = 0, total = 0;
  std::string where;
  // The player's car is the one pooled object a race keeps from start to end.
  const Car* car = CarController::playerCar();
  const engine::GameObject* player = car ? &car->gameObject() : nullptr;
  for (const engine::SpawnPool* pool : engine::SpawnPool::all()) {
    total += static_cast<int64_t>(pool->instanceCount());
    for (int e = 0; e < pool->entryCount(); ++e) {
      int64_t n = 0;
      // With no car, player is null and every spawned object counts.
      for (const engine::GameObject* o : pool->spawned(e)) n += o != player;
      if (n == 0) continue;
      out += n;
      if (n) where += (where.empty() ? "" : ", ") + pool->poolName + "/" + pool->entryName(e) + " x" + std::to_string(n);
    }
  }
  instances_ = total;
  if (out > 0) {
    ++unbalanced_;
    // Later imbalances only raise unbalanced_.
    if (first_.empty()) first_ = "run " + std::to_string(runs) + ": " + where;
  }
}

}  // namespace app
