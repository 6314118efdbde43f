// The countdown after a pause (a setting, off by default): resume closes the pause window,
// the start overlay counts 3-2-1 over the still race, and only then does the race move
// again. The race stays paused meanwhile, so the count runs in unscaled time; the back key
// or the pause button during it goes back to the pause window.
#include "game/ui/race/ui_controller.h"

#include "engine/anim/animation.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_controller.h"
#include "game/data/control_settings.h"
#include "game/shared/game_state.h"
#include "game/ui/race/animation_start.h"
#include "game/ui/race/ui_controller_parts.h"

using S = GameState::State;
using namespace ui_controller_parts;

namespace {
// The clip's own steps are a second apart.
constexpr float kResumeStepSeconds = 1.0f;
constexpr const char* kRoutineResumeCount = "ResumeCountdown";
constexpr AudioName kCountBeeps[] = {AudioName::daojishi3, AudioName::daojishi2, AudioName::daojishi1};
}  // namespace

bool UIController::wantsResumeCountdown() const {
  if (!ControlSettings::resumeCountdown || GameState::state != S::Pause) return false;
  // Paused during the start's own count: its overlay is up and says the same thing.
  return !(startObjAnimation && startObjAnimation->isPlaying());
}

void UIController::startResumeCountdown() {
  fade();
  hide(GameWindow_Pause);
  // The effects stay muted until the race moves; only the count's beeps are heard.
  if (auto* a = audio())
    for (AudioName n : kCountBeeps)
      if (auto* s = a->source(n)) s->mute = false;
  resumeCounting_ = true;
  startRoutine(ResumeCountdown(), kRoutineResumeCount);
}

void UIController::cancelResumeCountdown() {
  if (!resumeCounting_) return;
  stopRoutine(kRoutineResumeCount);
  resumeCounting_ = false;
  if (auto* o = anima_Start ? anima_Start->getComponent<AnimationStart>() : nullptr) o->EndResumeCount();
  hide(anima_Start);
  if (GameState::state != S::Pause) return;
  if (auto* a = audio()) a->muteClipTrue();
  pausePairs();
  show(GameWindow_Pause);
}

engine::Routine UIController::ResumeCountdown() {
  AnimationStart* overlay = anima_Start ? anima_Start->getComponent<AnimationStart>() : nullptr;
  show(anima_Start);
  for (int n = 3; n >= 1; --n) {
    if (overlay) overlay->ShowResumeCount(n);
    co_await engine::wait_seconds_realtime(kResumeStepSeconds);
  }
  if (overlay) overlay->EndResumeCount();
  hide(anima_Start);
  resumeCounting_ = false;
  if (GameState::state == S::Pause) resumeNow(false);
}

void UIController::stopResumeCountdown() {
  stopRoutine(kRoutineResumeCount);
  resumeCounting_ = false;
}
