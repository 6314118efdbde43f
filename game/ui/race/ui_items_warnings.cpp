// The race interface's item buttons and warnings: the shield and fog-light buttons with the
// shield's timer and cooldown, the shield ring, fog, the magnet gauge, the road-block
// warning and the red edge frame.
#include "game/ui/race/ui_controller.h"

#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/data/game_date.h"
#include "game/shared/game_state.h"
#include "game/ui/race/ui_controller_parts.h"
#include "game/ui/race/ui_fog.h"
#include "game/ui/race/ui_fuhuo.h"
#include "game/ui/race/ui_magnet.h"

using S = GameState::State;
using namespace ui_controller_parts;

// ============================================================== items and warnings

void UIController::showDaoju() {
  // The widgets named Enable stand in for a button that cannot be used: they show when the count
  // is spent, and the real button is hidden.
  if (GameDate::wudengCount <= 0) {
    hide(InGame_WudengBtn);
    show(InGame_WudengEnable);
  } else {
    show(InGame_WudengBtn);
    hide(InGame_WudengEnable);
  }
  if (GameDate::protectCount <= 0) {
    hide(InGame_ProtectBtn);
    show(InGame_ProtectEnable);
  } else {
    show(InGame_ProtectBtn);
    hide(InGame_ProtectEnable);
    // Hidden only when a shield is left; with none, the cooldown image stays as it was.
    hide(InGame_ProtectCold);
  }
  setInt(InGame_WudengCount, GameDate::wudengCount);
  setInt(InGame_ProtectCount, GameDate::protectCount);
}

void UIController::hideDaoju() {
  hide(InGame_WudengBtn);
  hide(InGame_WudengEnable);
  hide(InGame_ProtectBtn);
  hide(InGame_ProtectEnable);
  setText(InGame_WudengCount, "");
  setText(InGame_ProtectCount, "");
}

// Spends one shield and starts everything that hangs on it: the car's shield, the cooldown image
// that stepProtectCold fills, and ProtectTimer, which ends it. Nothing is spent while the car is
// under repair, outside Play and Teaching, with no shield left, or while one is running.
void UIController::protectClick() {
  Car* car = carCtrl ? carCtrl->currentCar : nullptr;
  if (car && car->flagDuringRepair) return;
  if (GameState::state != S::Play && GameState::state != S::Teaching) return;
  const int count = GameDate::readprotectCount();
  if (count <= 0 || duringProtect) return;
  hide(InGame_ProtectBtn);
  show(InGame_ProtectEnable);
  show(InGame_ProtectCold);
  if (InGame_ProtectCold) InGame_ProtectCold->fillAmount = 0.0f;
  // Holds the time still to run, so the image starts empty and fills as this falls.
  InGame_ProtectColdTime = kShieldCooldown;
  setInt(InGame_ProtectCount, count - 1);
  GameDate::saveprotectCount(count - 1);
  if (car) car->showProtect();  // which shows the countdown ring through ShowRepair
  playClip(AudioName::protect);
  duringProtect = true;
  hide(InGame_ProtectBtn);
  startRoutine(ProtectTimer(), kRoutineProtect);
}

engine::Routine UIController::ProtectTimer() {
  co_await engine::wait_seconds(kShieldSeconds);
  if (GameDate::protectCount > 0) {
    hide(InGame_ProtectEnable);
    hide(InGame_ProtectCold);
    show(InGame_ProtectBtn);
  }
  duringProtect = false;
  if (Car* car = CarController::playerCar()) car->hideProtect();
}

// Runs only while a shield is active and at least one more is left, since otherwise no button is
// waiting to come back.
void UIController::stepProtectCold() {
  if (!duringProtect || GameDate::protectCount < 1) return;
  if (InGame_ProtectColdTime >= 0.0f) {
    // The time passed is kShieldCooldown minus what remains, and the factor fills about 0.103 of
    // the image per second: 4.85 s gives 0.5 and 9.7 s gives 1. Once the remainder is below zero
    // the other branch sets the image exactly full.
    InGame_ProtectColdTime -= engine::Time::deltaTime();
    if (InGame_ProtectCold)
      InGame_ProtectCold->fillAmount = (kShieldCooldown - InGame_ProtectColdTime) * 37.113403f / 360.0f;
  } else if (InGame_ProtectCold) {
    InGame_ProtectCold->fillAmount = 1.0f;
  }
}

// Unlike the shield, the fog light has no timer or cooldown: each press spends one item and hides
// the fog at once, and the next press counts straight away.
void UIController::wudengClick() {
  if (GameState::state != S::Play && GameState::state != S::Teaching) return;
  const int count = GameDate::readwudengCount();
  if (count <= 0) return;
  setInt(InGame_WudengCount, count - 1);
  GameDate::savewudengCount(count - 1);
  if (ui_fog) ui_fog->forceToHide();
  playClip(AudioName::driveFog);
  // Tests the stored count, because the local one still holds the number from before this use.
  if (GameDate::wudengCount == 0) {
    hide(InGame_WudengBtn);
    show(InGame_WudengEnable);
  }
}

void UIController::ShowRepair() {
  if (ui_fuhuo) ui_fuhuo->show();
}

void UIController::HideRepair() {
  if (ui_fuhuo) ui_fuhuo->reset();
}

// Only sets the state on the fog object, whereas hideFog uses forceToHide, the same call the fog
// light makes.
void UIController::showFog() {
  if (ui_fog) ui_fog->fogState = UI_Fog::State_show;
}

void UIController::hideFog() {
  if (ui_fog) ui_fog->forceToHide();
}

void UIController::showMagnet() {
  if (ui_magnet) ui_magnet->show();
}

void UIController::hideMagnet() {
  if (ui_magnet) ui_magnet->reset();
}

// Without a gauge the answer is false, so callers need no null check of their own.
bool UIController::magnetCanChange() const { return ui_magnet && ui_magnet->canChange; }

void UIController::PlayWarning() {
  show(warningCenter);
  // A second warning runs its own blinker beside the first.
  startRoutine(Blinker(), kRoutineBlinker);
}

// The sounds fall at 0.45, 1.35 and 2.25 s and the sign goes at 2.7 s, which puts each sound in
// the middle of a 0.9 s beat.
engine::Routine UIController::Blinker() {
  co_await engine::wait_seconds(0.45);
  playClip(AudioName::warning);
  co_await engine::wait_seconds(0.9);
  playClip(AudioName::warning);
  co_await engine::wait_seconds(0.9);
  playClip(AudioName::warning);
  co_await engine::wait_seconds(0.45);
  hide(warningCenter);
}

void UIController::HideWaring() { hide(warningCenter); }

void UIController::showHongKuang() { show(hongkuangObj); }

void UIController::hideHongKuang() { hide(hongkuangObj); }
