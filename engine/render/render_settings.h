#pragma once
// Scene-wide lighting and fog, as game code sets them (the tunnel dims the ambient light;
// fog closes in at higher levels).
#include "engine/core/math.h"

namespace engine {

enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  static inline Vec4 ambientLight{0.45f, 0.45f, 0.5f, 1.0f};
  static inline bool fog = false;
  static inline Vec4 fogColor{0.75f, 0.8f, 0.85f, 1.0f};
  static inline FogMode fogMode = FogMode::Linear;
  static inline float fogStartDistance = 20.0f;   // linear: no fog nearer than this
  static inline float fogEndDistance = 150.0f;    // linear: only fog beyond this
  static inline float fogDensity = 0.02f;         // exponential modes

  // Fraction of the surface colour kept at `distance` from the camera (1: no fog).
  static float fogFactor(float distance);
  static void reset();
};

}  // namespace engine
