#pragma once
// The three animated materials of the shield visual around the player's car: the shell's
// scrolling stripes with their grey pulse (CarRepair), the flowing cells (ProtectChange)
// and the flip-book ring on the ground (ShowTimeProtect). Each sits on its own object of
// the shield, which is shown only while a shield or the grace period lasts.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

class CarRepair : public engine::Component {
 public:
  engine::Material* protectMat = nullptr;  // its renderer's material
  float initValueOffsetY = 0.0f;
  float matA = 0.0f;
  bool flagDown = false;
  engine::Vec4 color{41.0f / 255.0f, 41.0f / 255.0f, 41.0f / 255.0f, 0.0f};

  void start() override;
  void fixedUpdate() override;
  const char* typeName() const override { return "CarRepair"; }
};

class ProtectChange : public engine::Component {
 public:
  engine::Material* protectMat = nullptr;
  float initValueOffsetY = 0.0f;

  void start() override;
  void fixedUpdate() override;
  const char* typeName() const override { return "ProtectChange"; }
};

class ShowTimeProtect : public engine::Component {
 public:
  std::vector<std::shared_ptr<engine::Texture>> protect_texs;  // scene data
  int showIndex = 0;
  float timeToChange = 0.12f;
  float time = 0.0f;

  void start() override;
  void update() override;
  const char* typeName() const override { return "ShowTimeProtect"; }

 private:
  engine::Material* mat_ = nullptr;
};
