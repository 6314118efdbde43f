/*
 * Hands traffic cars out of the spawn pool and takes them back, keeping listCurrent and the
 * traffic registry in step with what is out. A car enters both lists on hand-out and leaves both
 * before it is despawned.
 */
#include "game/traffic/npc_pool_controller.h"

#include <algorithm>

#include "engine/pool/pool.h"
#include "engine/scene/game_object.h"
#include "game/traffic/ai.h"
#include "game/traffic/ai_controller.h"
#include "game/traffic/traffic_accessories.h"

namespace {
// A car waits here from hand-out until the spawner places it.
const engine::Vec3 kParked(0.0f, 0.0f, -30.0f);
}

void NPCPoolController::awake() { registerInstance(); }

engine::SpawnPool* NPCPoolController::pool() { return gameObject().getComponent<engine::SpawnPool>(); }

engine::GameObject* NPCPoolController::InitEffect(int index) {
  engine::SpawnPool* p = pool();
  if (!p || index < 0 || index >= p->entryCount()) return nullptr;
  engine::GameObject* car = p->spawn(index, kParked);
  if (!car) return nullptr;
  listCurrent.push_back(car);
  if (auto* reg = AIController::instance)
    if (AI* ai = car->getComponent<AI>()) reg->InSertCreatedAis(ai);
  return car;
}

void NPCPoolController::Hide(engine::GameObject* car) {
  // The active test makes a second return of the same car harmless, so it isn't despawned twice.
  if (!car || !car->activeInHierarchy()) return;
  if (auto* reg = AIController::instance)
    if (AI* ai = car->getComponent<AI>()) reg->DeSertCreatedAis(ai);
  auto it = std::find(listCurrent.begin(), listCurrent.end(), car);
  if (it != listCurrent.end()) listCurrent.erase(it);
  if (engine::SpawnPool* p = pool()) p->despawn(car);
}

void NPCPoolController::joinInterface() {
  sirens_.clear();
  gameObject().getComponentsInChildren(sirens_, true);
  for (Car_120* s : sirens_) s->joinInterface();
}

void NPCPoolController::retry() {
  engine::SpawnPool* p = pool();
  // Hide() isn't used here because it erases from listCurrent, which would break this loop; the
  // list is cleared once at the end.
  for (engine::GameObject* car : listCurrent) {
    car->transform().setLocalRotation(engine::identityQuat());
    car->transform().setLocalPosition(kParked);
    if (auto* reg = AIController::instance)
      if (AI* ai = car->getComponent<AI>()) reg->DeSertCreatedAis(ai);
    if (p) p->despawn(car);
  }
  listCurrent.clear();
}
