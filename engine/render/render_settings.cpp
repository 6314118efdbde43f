/*
 * Computes how much surface colour survives the fog at a given distance, and restores the default
 * settings.
 */
#include "engine/render/render_settings.h"

namespace engine {

float RenderSettings::fogFactor(float d) {
  if (!fog) return 1.0f;
  switch (fogMode) {
    case FogMode::Linear: {
      float span = fogEndDistance - fogStartDistance;
      // Without a positive span to divide by, the fog becomes a hard edge at the end distance.
      if (span <= 0.0f) return d < fogEndDistance ? 1.0f : 0.0f;
      // With the defaults, distance 85 gives (150 - 85) / 130 = 0.5.
      return clamp01((fogEndDistance - d) / span);
    }
    case FogMode::Exponential: return clamp01(std::exp(-fogDensity * d));
    case FogMode::ExponentialSquared: return clamp01(std::exp(-(fogDensity * d) * (fogDensity * d)));
  }
  return 1.0f;
}

void RenderSettings::reset() {
  ambientLight = Vec4(0.45f, 0.45f, 0.5f, 1.0f);
  fog = false;
  fogColor = Vec4(0.75f, 0.8f, 0.85f, 1.0f);
  fogMode = FogMode::Linear;
  fogStartDistance = 20.0f;
  fogEndDistance = 150.0f;
  fogDensity = 0.02f;
}

}  // namespace engine
