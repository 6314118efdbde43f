/*
 * Takes a spark from the pool on this object, hangs it on the struck car and starts its timer in
 * effects. The update hands it back when the time is up, and retry hands back whatever is still
 * out.
 */
#include "game/pickups/car_hit_effect_controller.h"

#include "engine/core/time.h"
#include "engine/pool/pool.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"

void CarHitEffectController::awake() { registerInstance(); }

engine::SpawnPool* CarHitEffectController::pool() { return gameObject().getComponent<engine::SpawnPool>(); }

void CarHitEffectController::InitEffect(const engine::Vec3& position, engine::GameObject* parent) {
  engine::SpawnPool* p = pool();
  engine::GameObject* fx = p ? p->spawn(kEntry, position) : nullptr;
  if (!fx) return;
  // Placed in the world first, then it keeps that place on the traffic car.
  fx->transform().setPosition(position);
  if (parent) fx->setParent(parent, true);
  // A reused spark may still hold particles from its last burst, so they are cleared before the
  // new one.
  if (auto* sparks = fx->getComponentInChildren<engine::ParticleSystem>()) {
    sparks->clear();
    sparks->emit(24);
  }
  effects.add(fx, kSeconds);
}

void CarHitEffectController::update() {
  effects.tick(engine::Time::deltaTime(), [this](engine::GameObject* fx) {
    // Taken off the traffic car first, so the pooled spark no longer hangs on it.
    fx->setParent(&gameObject(), true);
    if (engine::SpawnPool* p = pool()) p->despawn(fx);
  });
}

void CarHitEffectController::retry() {
  engine::SpawnPool* p = pool();
  for (engine::GameObject* fx : effects.listCurrent)
    if (p) p->despawn(fx);
  effects.clear();
}
