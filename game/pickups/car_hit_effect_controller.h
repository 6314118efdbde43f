#pragma once
// The crash spark at a traffic car's contacts: spawned from the pool entry "CarHit",
// it follows the traffic car for one second and then goes back to the pool.
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "game/shared/timed_effect_list.h"

namespace engine {
class SpawnPool;
}

class CarHitEffectController : public engine::Component, public engine::Singleton<CarHitEffectController> {
 public:
  static constexpr const char* kEntry = "CarHit";
  static constexpr float kSeconds = 1.0f;
  TimedEffectList effects;

  void InitEffect(const engine::Vec3& position, engine::GameObject* parent);
  void retry();

  void awake() override;
  void update() override;
  const char* typeName() const override { return "CarHitEffectController"; }

 private:
  engine::SpawnPool* pool();
};
