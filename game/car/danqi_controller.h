#pragma once
// The player car's nitro flames: applies the wanted flame state (danqi::state) after each
// frame when it has changed, and shows the blue boost effect on the boost strip. The
// flames pulse in length with danqiScaleChange.
#include <array>
#include <string_view>

#include "engine/scene/component.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

class DanqiController : public engine::Component {
 public:
  static constexpr float kHiddenStartSize = 0.6f;

  engine::GameObject* fire = nullptr;       // "danqi"
  engine::ParticleSystem* left_01 = nullptr;  // "left/01" below fire
  engine::ParticleSystem* left_02 = nullptr;
  engine::ParticleSystem* right_01 = nullptr;
  engine::ParticleSystem* right_02 = nullptr;
  engine::GameObject* accEffect = nullptr;  // "AccEffect"

  void reset();
  void retry();
  void ShowAcc();
  void HideAcc();

  void start() override;
  void lateUpdate() override;
  const char* typeName() const override { return "DanqiController"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  void findParts();
  bool found_ = false;
};

// Pulses a flame's length by 0.05 per physics step, its root staying in place; how deep
// depends on the car (found by the name of the car two levels up).
class danqiScaleChange : public engine::Component {
 public:
  bool decrease = true;
  bool increase = false;
  int fuzhu_JudgeScale = 0;  // 0 no pulse, 1 down to 0.65, 2 down to 0.75
  static constexpr float kStep = 0.05f;

  // The pulse depth for a car object of that name.
  static int judgeScaleFor(std::string_view carName);

  void start() override;
  void fixedUpdate() override;
  const char* typeName() const override { return "danqiScaleChange"; }
};
