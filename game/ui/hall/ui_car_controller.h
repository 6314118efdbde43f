#pragma once
// The hall's 3D car showcase. On start it registers `instance`, collects "Car1" .. "Car8"
// below itself into `carsList` (index 0 .. 7) and shows the driven car, hiding the others.
// The car choice shows and hides the entries itself while the player browses.
//
// The cars stand on a turntable ("Turntable", holding the eight entries) that turns
// slowly while the hall is open, so every side of the car on show comes round. It turns
// on unscaled time: a menu decoration that should not care about the game's time scale.
#include <array>

#include "engine/scene/component.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

class UI_CarController : public engine::Component, public engine::Singleton<UI_CarController> {
 public:
  static constexpr int kCarCount = 8;
  static constexpr float kTurnDegreesPerSecond = 18.0f;

  std::array<engine::GameObject*, kCarCount> carsList{};  // a missing entry stays null
  engine::GameObject* turntable = nullptr;                 // "Turntable" below the showcase

  // Shows entry `index` and hides the others. An index outside 0..7 (a damaged saved
  // value) shows car 0, the car the race drives in that case.
  void showOnly(int index);

  void start() override;
  void update() override;
  const char* typeName() const override { return "UI_CarController"; }
  void describe(engine::JsonWriter& out) const override;
};

// Builds the showcase under `parent`: "CarShowcase" with the UI_CarController, the
// turntable with the eight cars ("Car1" .. "Car8", each holding its model "model"), a
// floor, the light, the ambient light and the camera ("ShowcaseCamera", tagged
// "MainCamera"). The camera puts the car's centre kShowcaseCarScreenY of the screen
// height below its top, between the car-choice window's name label above and its bars
// below, and about 330 of 540 pixels wide so the browse arrows at the sides stay clear.
constexpr float kShowcaseCarScreenY = 0.34f;
constexpr float kShowcaseFov = 40.0f;        // vertical, degrees
constexpr float kShowcaseElevation = 24.0f;  // degrees above the car
constexpr float kShowcaseDistance = 16.5f;
engine::GameObject* buildHallShowcase(engine::World& world, engine::GameObject* parent);
