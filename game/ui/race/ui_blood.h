#pragma once
// The life display: three hearts, full or empty by the car's remaining life.
#include "engine/scene/component.h"

class Car;
namespace engine {
class Sprite;
}

class UI_Blood : public engine::Component {
 public:
  engine::Sprite* blood1 = nullptr;
  engine::Sprite* blood2 = nullptr;
  engine::Sprite* blood3 = nullptr;

  static constexpr const char* kEmpty = "InGame_life1";
  static constexpr const char* kFull = "InGame_life2";

  // Lives 0..3 set the hearts; any other value leaves them as they are. Only as many
  // hearts show as the car starts with (its last ones, from the left): a heart it can
  // never have would read as a life already lost.
  void updateBlood(const Car* car);

  void bind();

 private:
  void showSlots(int lives);
  float slotX_[3] = {0.0f, 0.0f, 0.0f};
  bool slotsKnown_ = false;

 public:
  void start() override { bind(); }
  const char* typeName() const override { return "UI_Blood"; }
};
