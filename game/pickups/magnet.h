#pragma once
// The magnet pickup: placed in a random lane ahead, it scrolls and spins; touching it
// starts the magnet power-up on the interface's magnet gauge.
#include "engine/core/math.h"
#include "engine/scene/component.h"

class Magnet : public engine::Component {
 public:
  float carZLength = 4.5f;
  float carXLength = 2.0f;
  static constexpr float length = 1.2f;
  static constexpr float kHeight = 1.2f;
  static constexpr float kSpinStep = 3.0f;  // degrees per frame
  static constexpr float kLeftBehindZ = -10.0f;

  // Placed at startPos along z, in a lane drawn from 0..4.
  void show(float startPos);
  // Back to the magnet pool.
  void hide();
  // The car at local position `car` touches the pickup.
  bool isCarCollsion(const engine::Vec3& car) const;

  void update() override;
  const char* typeName() const override { return "Magnet"; }
};

// Keeps an effect attached to a spinning or turning object upright.
class MagnetEffectRotate : public engine::Component {
 public:
  void lateUpdate() override;
  const char* typeName() const override { return "MagnetEffectRotate"; }
};
