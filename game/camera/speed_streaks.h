#pragma once
// The speed-streak effect of the race camera ("FxSpeed_color"): a tube of thin light
// streaks around the view, open in the middle so the car stays clear, whose texture
// rushes towards the camera while the object is active.
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class World;
class Material;
}  // namespace engine

class SpeedStreaks : public engine::Component {
 public:
  float scrollPerSecond = 2.5f;  // texture lengths per second of game time

  void start() override;
  void update() override;
  const char* typeName() const override { return "SpeedStreaks"; }

 private:
  engine::Material* material_ = nullptr;
};

// Builds "FxSpeed_color" under the camera object, inactive.
engine::GameObject* buildSpeedStreaks(engine::World& world, engine::GameObject* camera);
