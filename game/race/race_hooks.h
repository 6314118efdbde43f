#pragma once
// Calls from the race flow and the player car into controllers of other subsystems
// (interface, road, traffic, audio, nitro flames, camera, physics, pooled effects).
// Each hook stays empty until that controller is wired in; an empty hook is skipped,
// exactly as a call to an absent controller is. The wiring code is expected to check the
// target's `instance` inside the hook, so a controller that goes away is skipped too.
#include <functional>
#include <utility>

#include "game/shared/audio_name.h"

class Car;

// AudioName values of the sounds the race flow and the car play, as the hooks' ints.
namespace AudioId {
constexpr int carStart = audioIndex(AudioName::carStart);
constexpr int speedUp = audioIndex(AudioName::speedUp);
constexpr int accelerate = audioIndex(AudioName::accelerate);
constexpr int decelerate = audioIndex(AudioName::decelerate);
constexpr int penqi = audioIndex(AudioName::penqi);
}  // namespace AudioId

struct RaceHooks {
  // UIController
  struct Ui {
    std::function<void()> play;
    std::function<void()> retry;          // also resets the interface: Tutorial, time scale 1
    std::function<void()> ShowGameOver;
    std::function<void()> UpdateLife;
    std::function<void(bool)> onShiftUp;  // argument: the gear step is complete
    std::function<void()> onAccelerateRoadEnter;
    std::function<void()> onAccelerateRoadExit;
    std::function<void()> showHongKuang;  // red edge frame on
    std::function<void()> hideHongKuang;  // red edge frame off
    std::function<void()> ShowRepair;     // shield countdown on
    std::function<void()> HideRepair;     // shield countdown off
  } ui;

  // RoadController
  struct Road {
    std::function<void()> play;
    std::function<void()> retry;
    std::function<void()> onRecoverEnter;
  } road;

  // AIController (traffic registry)
  struct Ai {
    std::function<void()> play;
    std::function<void()> retry;
    std::function<void()> onRecoverEnter;
  } ai;

  // AudioController; the int is an AudioName value
  struct Audio {
    std::function<void(int)> playClip;
    std::function<void(int)> stopClip;
    std::function<void()> stopAllClip;
  } audio;

  // DanqiController of the current car (nitro flames)
  struct Danqi {
    std::function<void()> reset;
    std::function<void()> retry;
  } danqi;

  // Parts of the player car's reset owned by other subsystems
  struct CarParts {
    std::function<void()> resetCam;               // CameraMode.resetCam
    std::function<void(Car&)> resetHeadLights;    // PlayerCarHeadLights.reset; absent: the object is hidden
    std::function<void()> StopShakeCam;           // CameraMode.StopShakeCam
  } car;

  // AllSpawnPoolRoot.retry fan-out, called in this order
  struct Pools {
    std::function<void()> GoldPoolController;
    std::function<void()> MagnetEffectController;
    std::function<void()> GoldEffectController;
    std::function<void()> CarHitEffectController;
    std::function<void()> MagnetPoolController;
    std::function<void()> RewardGoldSpawnPoolController;
    std::function<void()> NPCPoolController;
    std::function<void()> CarBrakeEffectController;
  } pools;

  // Shaders warmed up when the race controller starts
  std::function<void()> warmUpShaders;

  static RaceHooks& get() {
    static RaceHooks hooks;
    return hooks;
  }
  static void clear() { get() = RaceHooks{}; }
};

// Calls a hook when it is wired.
template <class F, class... A>
inline void callHook(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}
