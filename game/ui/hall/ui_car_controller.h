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
// turntable with the eight cars ("Car1" .. "Car8", each holding its model), a floor, the
// lights, the sky colour and the camera ("ShowcaseCamera", tagged "MainCamera"). The camera
// frames the car a little above the middle of the portrait screen, leaving the top band
// (title, coins) and the bottom third (name, bars, buttons) to the hall's windows.
engine::GameObject* buildHallShowcase(engine::World& world, engine::GameObject* parent);
