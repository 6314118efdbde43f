#pragma once
// A price that flashes red for a moment when the player cannot afford it: sits on the
// price label's object; the refusal's sound plays as before, and the flash says which
// price it was about.
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

class PriceFlash : public engine::Component {
 public:
  static constexpr float kSeconds = 0.6f;
  static inline const engine::Vec4 kRed{1.0f, 0.25f, 0.2f, 1.0f};

  // Starts the flash of the label's own PriceFlash, if it has one.
  static void flash(engine::Label* price);
  // Starts the flash of the first PriceFlash at or below `root`.
  static void flashBelow(engine::GameObject* root);

  void start() override;
  void update() override;
  void onDisable() override;
  bool flashing() const { return left_ > 0.0f; }
  const char* typeName() const override { return "PriceFlash"; }

 private:
  void begin();
  engine::Vec4 normal_{1.0f};
  bool captured_ = false;
  float left_ = 0.0f;
};
