#pragma once
// The brake marks behind the player's rear wheels: one "WheelSlip_Prefab" per wheel and
// brake, riding with the player car for one and a half seconds.
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "game/shared/timed_effect_list.h"

namespace engine {
class SpawnPool;
}

class CarBrakeEffectController : public engine::Component, public engine::Singleton<CarBrakeEffectController> {
 public:
  static constexpr const char* kEntry = "WheelSlip_Prefab";
  static constexpr float kSeconds = 1.5f;
  TimedEffectList effects;

  void InitEffect(const engine::Vec3& position);
  void retry();

  void awake() override;
  void update() override;
  const char* typeName() const override { return "CarBrakeEffectController"; }

 private:
  engine::SpawnPool* pool();
};
