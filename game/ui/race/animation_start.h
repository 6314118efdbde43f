#pragma once
// The start countdown overlay: "3", "2", "1" and "Go" with their sounds, raised by the
// events of the clip "N_AnimationStart".
#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine {
class Label;
}

class AnimationStart : public engine::Component {
 public:
  engine::Label* timeLabel = nullptr;  // "timeToDaoJiShi"
  engine::GameObject* go = nullptr;    // "Go"
  engine::GameObject* part_01 = nullptr;
  engine::GameObject* part_02 = nullptr;
  engine::GameObject* part_03 = nullptr;
  engine::GameObject* part_04 = nullptr;

  static constexpr float kGoSeconds = 0.8f;
  static constexpr const char* kHideGoRoutine = "HideGo";

  // The clip's opening: the pieces and the digit come back, "Go" goes.
  void Begin();
  void Event01();
  void Event02();
  void Event03();
  void Event04();

  // The countdown after a pause, drawn as the start's: "3", "2", "1" with the lamps
  // lighting one by one and the start's beeps; the clip itself is not played.
  void ShowResumeCount(int n);
  // Its end: the pieces and the digit go (the next start's clip brings them back).
  void EndResumeCount();

  void bind();
  void start() override { bind(); }
  const char* typeName() const override { return "AnimationStart"; }

 private:
  engine::Routine HideGo();
};
