#pragma once
// Calls from the hall into controllers that other subsystems own: the audio controller.
// Each hook stays empty until that controller is
// wired in; an empty hook is skipped, exactly as a call to an absent controller is. The
// wiring code checks the target's `instance` inside the hook.
#include <functional>

// AudioName values of the sounds the hall plays.
namespace HallAudioId {
constexpr int buy = 1;
constexpr int buyCar = 2;
constexpr int buyCanNotBuy = 3;
constexpr int getGold = 10;
}  // namespace HallAudioId

struct HallHooks {
  // AudioController
  struct Audio {
    std::function<void()> CheckMusicState;
    std::function<void()> musicPlay;
    std::function<void()> musicStop;
    std::function<void(int)> playClip;  // the int is an AudioName value
    std::function<void(int)> stopClip;
  } audio;

  static HallHooks& get() {
    static HallHooks hooks;
    return hooks;
  }
  static void clear() { get() = HallHooks{}; }
};
