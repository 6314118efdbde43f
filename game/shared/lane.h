#pragma once
// The five lanes of the highway: their numbering, the x of their centres, which lane a
// lateral position lies in, and the lane a traffic car claims while it changes lanes.
#include <optional>

class Lane {
 public:
  Lane() = delete;
  static constexpr int Left1 = 0;   // outermost left
  static constexpr int Left2 = 1;
  static constexpr int Center = 2;
  static constexpr int Right1 = 3;
  static constexpr int Right2 = 4;
  static constexpr int kCount = 5;
  static constexpr float kWidth = 3.9f;

  // Centre x of lane `pos`; 0 (the centre lane's x) for an index outside 0..4.
  static constexpr float convertToXpos(int pos) {
    return pos >= 0 && pos < kCount ? (static_cast<float>(pos) - 2.0f) * kWidth : 0.0f;
  }
  // The lane holding lateral position `pos`. A boundary belongs to lane 1 or 3, the lanes
  // next to the centre, never to 0, 2 or 4.
  static constexpr int inLane(float pos) {
    if (pos < -5.85f) return 0;
    if (pos <= -1.95f) return 1;
    if (pos < 1.95f) return 2;
    if (pos <= 5.85f) return 3;
    return 4;
  }
};

// The lane a traffic car is moving into while it changes lanes. Held in place (no heap):
// a car has one claim at most, and lane changes happen all the time.
struct AiSteeringHelper {
  int laneType = 0;
};
using SteeringClaim = std::optional<AiSteeringHelper>;
