#pragma once
// The magnet gauge: drains over 5 s of play; while it runs, the coins fly to the car.
#include "engine/scene/component.h"

namespace engine {
class Sprite;
}

class UI_Magnet : public engine::Component, public engine::Singleton<UI_Magnet> {
 public:
  static constexpr float kSeconds = 5.0f;
  engine::Sprite* magnetScaleChange = nullptr;  // "magnetChange"
  float yProgress = kSeconds;
  bool canChange = false;  // the magnet is on; read by the coins

  void show();
  void hide();
  void reset() { hide(); }

  void bind();
  void start() override;
  void update() override;
  const char* typeName() const override { return "UI_Magnet"; }
  void describe(engine::JsonWriter& out) const override;
};
