#pragma once
// Head-light beams on the road ahead of a car (the player's and each traffic car's),
// faded in and out over about eleven frames: a per-frame fade, as the tunnels' lights are.
#include "engine/scene/component.h"

namespace engine {
class Material;
}

class PlayerCarHeadLights : public engine::Component {
 public:
  bool isCanWork = false;
  bool isShow = false;
  bool isHide = false;
  float a = 0.05f;  // current opacity

  void Show();
  void Hide();
  void reset();

  void start() override;
  void update() override;
  const char* typeName() const override { return "PlayerCarHeadLights"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  void apply();
  engine::Material* mat = nullptr;
};
