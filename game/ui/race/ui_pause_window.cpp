// The race interface's pause window: pausing after its short delay, the pause and resume
// notices, resume, restart and menu, the music, sound and vibration switches, and the
// desktop back key.
#include "game/ui/race/ui_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/data/game_date.h"
#include "game/pools/all_spawn_pool_root.h"
#include "game/shared/game_state.h"
#include "game/shared/race_flow.h"
#include "game/ui/hall/ui_playing.h"
#include "game/ui/race/ui_controller_parts.h"

using S = GameState::State;
using namespace ui_controller_parts;

// ============================================================== pause

int UIController::subscribePause(PauseDelegate fn) {
  // The changed list is built as a copy and then put in place. Both subscribe methods draw ids
  // from the same counter, so an id is not repeated between the two lists; the caller keeps it to
  // unsubscribe.
  auto next = pauseEvent_;
  next.emplace_back(nextSubscriber_, std::move(fn));
  pauseEvent_ = std::move(next);
  return nextSubscriber_++;
}

int UIController::subscribeHidePause(HidePauseDelegate fn) {
  auto next = hidePauseEvent_;
  next.emplace_back(nextSubscriber_, std::move(fn));
  hidePauseEvent_ = std::move(next);
  return nextSubscriber_++;
}

void UIController::unsubscribePause(int id) {
  auto next = pauseEvent_;
  // An id that is not in the list removes nothing.
  std::erase_if(next, [id](const auto& e) { return e.first == id; });
  pauseEvent_ = std::move(next);
}

void UIController::unsubscribeHidePause(int id) {
  auto next = hidePauseEvent_;
  std::erase_if(next, [id](const auto& e) { return e.first == id; });
  hidePauseEvent_ = std::move(next);
}

uint64_t UIController::interfaceObjectId() const { return gameObject().id(); }

void UIController::notify(std::vector<std::pair<int, std::function<void()>>>& list) {

  // The list as it is now: subscriptions changed by a subscriber count from next time.
  const auto snapshot = list;
  // Subscribers run in the order they joined. An empty function is skipped, since calling one
  // would throw std::bad_function_call.
  for (const auto& e : snapshot)
    if (e.second) e.second();
}

void UIController::Pause_PauseBtnClick() {
  // During the resume count the button stops it and the pause window comes back.
  if (resumeCounting_) {
    cancelResumeCountdown();
    return;
  }
  startRoutine(PauseAfterDelay(), kRoutinePause);
}

// Shows exactly one button of each pair: the first when the setting is on, the second when it is
// off.
void UIController::pausePairs() {
  auto pair = [](engine::Button* on, engine::Button* off, bool isOn) {
    if (isOn) {
      show(on);
      hide(off);
    } else {
      hide(on);
      show(off);
    }
  };
  pair(Pause_MusicBtn, Pause_MusicEnableBtn, GameDate::isMusicing);
  pair(Pause_SoundBtn, Pause_SoundEnableBtn, GameDate::isSounding);
  // The vibration pair follows the stored flag as the other two do, rather than showing
  // whatever the last press left.
  pair(Pause_VibrateBtn, Pause_VibrateEnableBtn, GameDate::readVibrate());
}

engine::Routine UIController::PauseAfterDelay() {
  // The state is tested after the wait, not at the press, because the run can end in between. Of
  // two quick presses, the second finds the state already at Pause and is dropped.
  co_await engine::wait_seconds(kPauseDelay);
  // Dropped in Over, and while already paused (the state to resume would be lost).
  if (GameState::state == S::Over || GameState::state == S::Pause || GameState::state == S::Null) co_return;
  fade();
  if (carControllPanel) carControllPanel->alpha = 0.0f;
  // Also clears the arrow flags, so a direction held at the pause does not go on steering after
  // it.
  HideControllBtn();
  GameState::pauseNow();
  if (auto* a = audio()) {
    a->musicPause();
    a->muteClipTrue();
  }
  // Set before the window shows, so it opens with the current settings.
  pausePairs();
  show(GameWindow_Pause);
  // Comes last, so subscribers find the state changed and the window already up.
  notify(pauseEvent_);
}

void UIController::HidePause() {
  if (resumeCounting_) return;
  if (wantsResumeCountdown()) {
    startResumeCountdown();
    return;
  }
  resumeNow(true);
}

void UIController::resumeNow(bool withFade) {
  if (withFade) fade();
  GameState::resume();
  if (carControllPanel) carControllPanel->alpha = 1.0f;
  ShowControllBtn();
  if (auto* a = audio()) {
    if (GameDate::isMusicing) a->musicPlay();
    else a->musicStop();
    if (GameDate::isSounding) {
      a->muteClipFalse();
      // The engine hum loops until something stops it: it comes back only where the car
      // drives, never over a wreck waiting for its put-back.
      if (GameState::state == S::Play || GameState::state == S::Recover) playClip(AudioName::speedUp);
    } else {
      a->stopAllClip();
    }
  }
  hide(GameWindow_Pause);
  notify(hidePauseEvent_);
}

// The best score and the coins of the run being given up are settled before anything starts over.
// The mute set by the pause is lifted here too, if sound is on.
void UIController::Pause_RestartOnClick() {
  JudgeNewBest();
  saveGoldGet();
  if (startObjAnimation) startObjAnimation->stop();
  StopSpeedUpAnimation();
  if (auto* a = audio()) {
    a->stopAllClip();
    if (GameDate::isMusicing) a->musicPlay();
    else a->musicStop();
    if (GameDate::isSounding) a->muteClipFalse();
  }
  // The race flow restarts the race where there is one; otherwise the interface falls back on its
  // own retry.
  if (auto* g = RaceFlow::instance) g->retry();
  else retry();
}

void UIController::Pause_MenuBtnClick() {
  // The same latch as in leaveForHall: once a load has begun, further presses must not settle the
  // run or save its coins again.
  if (!sceneLoadOnce) return;
  JudgeNewBest();
  if (auto* pools = AllSpawnPoolRoot::instance) {
    pools->retry();
    pools->resetPlayer();
  }
  GameState::leaveFromPause();
  if (auto* a = audio()) {
    a->ChangeMusicClip();
    if (GameDate::isMusicing) a->musicPlay();
    else a->musicStop();
    // PauseAfterDelay muted the clips; with sound on, that is undone before leaving so the mute
    // does not follow into the hall.
    if (GameDate::isSounding) a->muteClipFalse();
    a->stopAllClip();
  }
  saveGoldGet();
  UI_playing::currentScene = CurrentSceneName::Main;
  startLoadingHall();
}

// Stores the choice and swaps the two buttons. Resume, restart and menu are where this window
// starts or stops the music, by GameDate::isMusicing.
void UIController::Pause_MusicBtnClick() {
  GameDate::saveMusic(false);
  hide(Pause_MusicBtn);
  show(Pause_MusicEnableBtn);
}

void UIController::Pause_MusicEnableBtnClick() {
  GameDate::saveMusic(true);
  hide(Pause_MusicEnableBtn);
  show(Pause_MusicBtn);
}

// As with the music, leaving the window is what applies this: the clips stay muted by the pause
// until then.
void UIController::Pause_SoundBtnClick() {
  GameDate::saveSound(false);
  hide(Pause_SoundBtn);
  show(Pause_SoundEnableBtn);
}

void UIController::Pause_SoundEnableBtnClick() {
  GameDate::saveSound(true);
  hide(Pause_SoundEnableBtn);
  show(Pause_SoundBtn);
}

// pausePairs reads this flag back through readVibrate the next time the window opens.
void UIController::Pause_VibrateBtnClick() {
  GameDate::saveVibrate(false);
  hide(Pause_VibrateBtn);
  show(Pause_VibrateEnableBtn);
}

void UIController::Pause_VibrateEnableBtnClick() {
  GameDate::saveVibrate(true);
  hide(Pause_VibrateEnableBtn);
  show(Pause_VibrateBtn);
}

void UIController::onFocusLost() {
  // Unlike the back key this never resumes: a player who comes back finds the pause window.
  if (sceneToload || shown(GameWindow_Pause)) return;
  onBackKey();
}

void UIController::onBackKey() {
  if (sceneToload) return;
  if (resumeCounting_) {
    cancelResumeCountdown();
    return;
  }
  if (shown(GameWindow_Pause)) {
    HidePause();
    return;
  }
  if (shown(GameWindow_GameOver) || shown(GameWindow_RateDialoge)) return;
  const S s = GameState::state;
  if (s == S::Play || s == S::Tutorial || s == S::Teaching || s == S::Crash || s == S::Recover)
    Pause_PauseBtnClick();
}
