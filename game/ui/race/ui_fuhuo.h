#pragma once
// The shield countdown ring: ten seconds on the readout, a beep each second that doubles
// its pace for the last three, and the ring's closing animation.
#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine {
class Animation;
class Label;
class Sprite;
}  // namespace engine

class UI_FuHuo : public engine::Component, public engine::Singleton<UI_FuHuo> {
 public:
  engine::GameObject* ring = nullptr;        // "ring"
  engine::Label* timeLeft = nullptr;         // "timeLeft"
  engine::Animation* _ringAnimation = nullptr;
  engine::Sprite* ringSprite = nullptr;
  bool flagCount = false;
  float timeToCount = kCountFrom;

  static constexpr float kCountFrom = 10.49f;
  static constexpr float kRingSeconds = 9.9f;
  static constexpr const char* kRingRoutine = "RingRoutine";

  void show();
  void hide() { reset(); }
  void reset();

  void bind();
  void awake() override { bind(); }
  void start() override;
  void update() override;
  const char* typeName() const override { return "UI_FuHuo"; }

 private:
  engine::Routine RingRoutine();
};
