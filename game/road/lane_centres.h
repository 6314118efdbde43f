#pragma once
// The five lanes' centres across the road: -7.8, -3.9, 0, 3.9, 7.8 for lanes 0..4.
#include <algorithm>

namespace lanes {
constexpr int kLaneCount = 5;
constexpr float kLaneWidth = 3.9f;
// A lane outside 0..4 is taken as the nearest one.
constexpr float centreX(int lane) { return static_cast<float>(std::clamp(lane, 0, kLaneCount - 1) - 2) * kLaneWidth; }
}  // namespace lanes
