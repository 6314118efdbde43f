/*
 * Takes brake effects from the pool on its own object, hangs them on the player car and keeps them
 * in a timed list, from which update returns those whose kSeconds are over and retry returns the
 * rest.
 */
#include "game/car/car_brake_effect_controller.h"

#include "engine/core/time.h"
#include "engine/pool/pool.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"

void CarBrakeEffectController::awake() { registerInstance(); }

engine::SpawnPool* CarBrakeEffectController::pool() { return gameObject().getComponent<engine::SpawnPool>(); }

void CarBrakeEffectController::InitEffect(const engine::Vec3& position) {
  engine::SpawnPool* p = pool();
  Car* car = CarController::playerCar();
  engine::GameObject* fx = p ? p->spawn(kEntry, position, engine::identityQuat(), car ? &car->gameObject() : nullptr) : nullptr;
  if (!fx) return;
  fx->transform().setPosition(position);
  fx->transform().setLocalRotation(engine::eulerDegrees(0.0f, 180.0f, 0.0f));
  effects.add(fx, kSeconds);
}

void CarBrakeEffectController::update() {
  effects.tick(engine::Time::deltaTime(), [this](engine::GameObject* fx) {
    // Taken off the car before the despawn, so an idle pooled effect doesn't stay among the car's
    // children.
    fx->setParent(&gameObject(), true);
    if (engine::SpawnPool* p = pool()) p->despawn(fx);
  });
}

void CarBrakeEffectController::retry() {
  engine::SpawnPool* p = pool();
  for (engine::GameObject* fx : effects.listCurrent) {
    fx->setParent(&gameObject(), true);
    if (p) p->despawn(fx);
  }
  effects.clear();
}
