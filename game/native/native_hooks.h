#pragma once
// Calls from the host's callback receiver into controllers that other subsystems own. The
// receiver does the bookkeeping itself (GameDate), so a reward is never lost when the
// window that asked for it is gone; these hooks only let a window that is still there
// show it. Each hook stays empty until that controller is wired in (game/scenes/); an
// empty hook is skipped. The wiring checks the target's `instance` inside the hook.
#include <functional>

struct NativeHooks {
  // A repair video was watched to the end: the receiver has already stored the extra
  // repair item (GameDate::addRepairFromVideo). The race interface, when it exists,
  // shows the new count in its game-over window ("RepaireDaoJuCount"); it must not add
  // the item again.
  std::function<void()> repairVideoRewarded;

  // AudioController::playClip with an AudioName value (the unlock sound of a car that a
  // video unlocked while the hall was gone).
  std::function<void(int)> playClip;

  static NativeHooks& get() {
    static NativeHooks hooks;
    return hooks;
  }
  static void clear() { get() = NativeHooks{}; }
};
