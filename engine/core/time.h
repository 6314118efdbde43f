#pragma once
#include <cstdint>

namespace engine {

// Frame timing as game code reads it. The loop (engine/platform/engine.h) writes it.
// Inside the physics-step hooks deltaTime() answers the fixed step, as physics code expects.
struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

  static float deltaTime() { return inFixedStep ? (timeScale > 0 ? kFixedDeltaTime : 0.0f) : delta; }
  static float unscaledDeltaTime() { return unscaledDelta; }
  static float smoothDeltaTime() { return smoothDelta; }
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  static double time() { return scaledTime; }          // scaled seconds since start
  static double unscaledTime() { return realTime; }    // unscaled run time
  static int64_t frameCount() { return frames; }

  static inline float timeScale = 1.0f;

  // Written by the loop only.
  static inline float delta = 0.0f;
  static inline float unscaledDelta = 0.0f;
  static inline float smoothDelta = 0.0f;
  static inline double scaledTime = 0.0;
  static inline double realTime = 0.0;
  static inline int64_t frames = 0;
  static inline bool inFixedStep = false;

  static void resetAll() {
    timeScale = 1.0f; delta = unscaledDelta = smoothDelta = 0.0f;
    scaledTime = realTime = 0.0; frames = 0; inFixedStep = false;
  }
};

}  // namespace engine
