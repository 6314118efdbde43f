#pragma once
// The speedometer: the speed number and the ten-step gauge image.
#include <string_view>

#include "engine/scene/component.h"

class Car;
namespace engine {
class Label;
class Sprite;
}  // namespace engine

class UI_KM_H : public engine::Component, public engine::Singleton<UI_KM_H> {
 public:
  engine::Label* km = nullptr;       // "curretnSpeed"
  engine::Sprite* speed = nullptr;   // "speed"
  float xProgress = 0.0f;

  // The gauge step 1..10 for a speed ratio: 1 up to 0.1, 2 up to 0.2, ... 10 above 0.9.
  static int gaugeStep(float ratio);
  // "InGame_speed_<k>".
  static std::string_view gaugeSprite(int step);

  void changeKM();
  void updateKmBg(const Car* car, float carSpeed);
  void reset();
  // Kept for the car controller; they change nothing on the speedometer.
  void ShowDanQi() {}
  void HideDanQi() {}
  void ShowBrake() {}
  void HideBrake() {}

  void bind();
  void start() override;
  const char* typeName() const override { return "UI_KM_H"; }
};
