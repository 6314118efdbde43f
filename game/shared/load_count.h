#pragma once
// The paced percentage shown while a scene loads: the shown count climbs one step a frame
// toward the load's progress, so even an instant load takes 99 frames to hand over. The
// loading scene and the hall's race load both count this way.
#include "engine/scene/world.h"

struct LoadCount {
  // The target for a load: its progress as a whole percentage below 0.9, else 99. A scene
  // that does not exist is done at once with no progress: it counts as loaded, so the
  // count still ends.
  static int target(const engine::AsyncLoad& load) {
    float p = load.isDone ? 1.0f : load.progress;
    return p < 0.9f ? static_cast<int>(p * 100.0f) : 99;
  }
  // One frame of counting; true once the count has reached a target of 99. A frame either
  // adds 1 to the shown count or, once the count has caught up, reads the target again,
  // never both: a fresh target is first counted towards in the frame after it was read.
  static bool step(const engine::AsyncLoad& load, int& flag_jindu, float& flag_displayjindu) {
    if (flag_displayjindu < static_cast<float>(flag_jindu)) {
      flag_displayjindu += 1.0f;
      return false;
    }
    if (flag_jindu < 99) {
      flag_jindu = target(load);
      return false;
    }
    return true;
  }
};
