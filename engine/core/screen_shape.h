#pragma once
// The shapes of screen the game lays itself out for: landscape from 4:3 to 21:9. A
// window narrower than 4:3 (a portrait window on a desktop) shows the game in a centred
// 4:3 area with bars above and below instead of squeezing it; the 3D view and the
// interface both use that area. Wider than 21:9 the 3D view still fills the window, and
// the interface keeps to a centred 21:9 band.
#include <algorithm>

namespace engine {

inline constexpr float kMinScreenAspect = 4.0f / 3.0f;
inline constexpr float kMaxScreenAspect = 21.0f / 9.0f;

// A rectangle in window pixels, origin bottom-left (as GL's viewport).
struct PixelArea {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where the game draws inside a window of w x h pixels.
inline PixelArea gameArea(int w, int h) {
  if (w <= 0 || h <= 0) return {0, 0, std::max(w, 0), std::max(h, 0)};
  if (static_cast<float>(w) >= kMinScreenAspect * static_cast<float>(h)) return {0, 0, w, h};
  const int areaH = std::max(1, static_cast<int>(static_cast<float>(w) / kMinScreenAspect + 0.5f));
  return {0, (h - areaH) / 2, w, areaH};
}

}  // namespace engine
