// The repair-to-continue flow of the game-over window: a repair item puts the car back; with
// none left, the video notice and a rewarded video that earns one.
#include "game/ui/race/ui_controller.h"

#include "engine/anim/animation.h"
#include "game/audio/audio_controller.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/data/game_date.h"
#include "game/ui/race/ui_controller_parts.h"

using namespace ui_controller_parts;

// ============================================================== revive

void UIController::GameOver_RepairBtnClick() {
  if (GameDate::repairCount > 0) {
    GameDate::saverepairCount(GameDate::repairCount - 1);
    GameDate::readrepairCount();
    setInt(GameOver_RepaireDaoJuCount, GameDate::repairCount);
    StopSpeedUpAnimation();
    if (auto* a = audio()) a->stopAllClip();
    hide(GameWindow_GameOver);
    if (Car* car = carCtrl ? carCtrl->currentCar : nullptr) car->rePair();
    duringProtect = false;
    showDaoju();
    fade();
  } else {
    // A video asked for and not yet answered is not asked for again: a second request
    // would meet the first one playing.
    if (GameDate::whetherReAlive) return;
    ShowAdWarning(1);
    GameDate::whetherReAlive = true;
    GameDate::whetherShowDialogeIfLoadFailed = true;
  }
}

void UIController::ShowAdWarning(int /*_adType*/) {
  show(GameWindow_Ad);
  startRoutine(AdNotice(), kRoutineAd);
}

engine::Routine UIController::AdNotice() {
  co_await engine::wait_seconds(kAdNoticeSeconds);
  hide(GameWindow_Ad);
  GameDate::internalShowVedioAds();
}

void UIController::GameOver_RepairCallBack() {
  // The callback receiver has stored the extra item already (so that it is not lost when
  // this window is gone); the window shows the new count.
  GameDate::readrepairCount();
  setInt(GameOver_RepaireDaoJuCount, GameDate::repairCount);
}
