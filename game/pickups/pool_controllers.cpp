/*
 * Lends out coins, magnets and pick-up flashes from the spawn pool on each controller's own object
 * and keeps a list of what is out. Coins and magnets stay listed until they are handed back or
 * retry recalls them; flashes run on a timer that update ticks. The pool is fetched in awake, so
 * nothing can be spawned before that, and without a pool InitEffect returns null.
 */
#include "game/pickups/pool_controllers.h"

#include <algorithm>

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/pickups/gold.h"
#include "game/pickups/magnet.h"

using engine::GameObject;
using engine::Vec3;

void PooledObjectList::takePool(GameObject& owner) {
  pool = owner.getComponent<engine::SpawnPool>();
  // Room for the pool's present instances plus 16 more, so the list seldom has to grow while
  // objects are handed out.
  if (pool) listCurrent.reserve(pool->instanceCount() + 16);
}

// An object that is not listed is ignored, so forgetting one twice leaves the list unchanged.
void PooledObjectList::forget(GameObject* o) {
  auto it = std::find(listCurrent.begin(), listCurrent.end(), o);
  if (it != listCurrent.end()) listCurrent.erase(it);
}

// ------------------------------------------------------------------ coins

void GoldPoolController::awake() {
  registerInstance();
  takePool(gameObject());
}

GameObject* GoldPoolController::InitEffect(const Vec3& localPos) {
  if (!pool) return nullptr;
  GameObject* coin = pool->spawn(kEntry, localPos);
  if (!coin) return nullptr;
  coin->transform().setLocalPosition(localPos);
  coin->transform().setLocalScale(Vec3(1.0f, 1.0f, 1.5f));
  // Reset comes after the placing because it sets the height itself, and it clears what an earlier
  // flight left behind.
  if (auto* g = coin->getComponent<Gold>()) g->reset();
  listCurrent.push_back(coin);
  return coin;
}

void GoldPoolController::Hide(GameObject* coin) {
  if (!coin) return;
  if (pool) pool->despawn(coin);
  forget(coin);
}

void GoldPoolController::retry() {
  // Despawns directly instead of through Hide, which erases from listCurrent and would invalidate
  // this loop.
  for (GameObject* coin : listCurrent) {
    coin->transform().setLocalRotation(engine::identityQuat());
    if (pool) pool->despawn(coin);
  }
  listCurrent.clear();
}

void GoldPoolController::describe(engine::JsonWriter& out) const { out.field("listCurrent", static_cast<int>(listCurrent.size())); }

// ------------------------------------------------------------------ magnets

void MagnetPoolController::awake() {
  registerInstance();
  takePool(gameObject());
}

GameObject* MagnetPoolController::InitEffect(float zTarget) {
  if (!pool) return nullptr;
  GameObject* magnet = pool->spawn(kEntry, Vec3(0.0f, 0.0f, zTarget));
  if (!magnet) return nullptr;
  magnet->transform().setLocalRotation(engine::eulerDegrees(0.0f, 20.0f, -20.0f));
  magnet->transform().setLocalScale(Vec3(1.5f));
  // Replaces the whole position: the zero x and height given to spawn become a drawn lane and the
  // pickup's own height, while z stays zTarget.
  if (auto* m = magnet->getComponent<Magnet>()) m->show(zTarget);
  listCurrent.push_back(magnet);
  return magnet;
}

void MagnetPoolController::HideEffect(GameObject* magnet) {
  if (!magnet) return;
  if (pool) pool->despawn(magnet);
  forget(magnet);
}

void MagnetPoolController::retry() {
  for (GameObject* magnet : listCurrent)
    if (pool) pool->despawn(magnet);
  listCurrent.clear();
}

void MagnetPoolController::describe(engine::JsonWriter& out) const { out.field("listCurrent", static_cast<int>(listCurrent.size())); }

// ------------------------------------------------------------------ pick-up flashes

void PickupFlashController::takeOwnPool() {
  pool = gameObject().getComponent<engine::SpawnPool>();
  if (pool) effects.reserve(pool->instanceCount() + 16);
}

void GoldEffectController::awake() {
  registerInstance();
  takeOwnPool();
}

void MagnetEffectController::awake() {
  registerInstance();
  takeOwnPool();
}

GameObject* PickupFlashController::InitEffect(const Vec3& p) {
  if (!pool) return nullptr;
  GameObject* flash = pool->spawn(entry_, p);
  if (!flash) return nullptr;
  // Parented first, so that the flash rides with the front of the car.
  Car* car = CarController::playerCar();
  if (GameObject* front = car ? car->initPoint_front : nullptr) flash->setParent(front, true);
  flash->transform().setPosition(p);
  // Set after parenting, so the angles are relative to the front of the car when there is one.
  flash->transform().setLocalRotation(engine::eulerDegrees(-30.0f, 180.0f, 180.0f));
  effects.add(flash, kLifetime);
  return flash;
}

// The flash goes back under this controller before it is despawned, so a pooled one does not stay
// attached to the car.
void PickupFlashController::giveBack(GameObject* flash) {
  flash->setParent(&gameObject(), true);
  if (pool) pool->despawn(flash);
}

void PickupFlashController::update() {
  effects.tick(engine::Time::deltaTime(), [this](GameObject* flash) { giveBack(flash); });
}

void PickupFlashController::retry() {
  // The timers go with the list: none can act on a flash already taken back.
  for (GameObject* flash : effects.listCurrent) giveBack(flash);
  effects.clear();
}
