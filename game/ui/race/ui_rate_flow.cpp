// The race's rate dialog, shown instead of the game-over window every fifth run until the
// game is rated, and the rate reward paid 5 seconds after the store page opens.
#include "game/ui/race/ui_controller.h"

#include "game/data/game_date.h"
#include "game/ui/race/ui_controller_parts.h"

using namespace ui_controller_parts;

// ============================================================== rate dialog

void UIController::ShowRateDialoge() {
  show(GameWindow_RateDialoge);
  if (GameDate::showEnglishVersion) {
    show(RateDialoge_E);
    hide(RateDialoge_C);
  } else {
    show(RateDialoge_C);
    hide(RateDialoge_E);
  }
}

void UIController::RateDialoge_CancelBtnClick() {
  hide(GameWindow_RateDialoge);
  ShowGameOverAfterJudge();
}

void UIController::RateDialoge_ConfirmBtnClick() {
  GameDate::internalShowApp();
  // The first confirmation stores the rate flag and that the reward is owed: whatever
  // cuts the 5 seconds short, the reward is paid (at the cut, or at the next start).
  if (GameDate::grantRateReward()) startRoutine(RateReward(), kRoutineRate);
  hide(GameWindow_RateDialoge);
  ShowGameOverAfterJudge();
}

engine::Routine UIController::RateReward() {
  co_await engine::wait_seconds(kRateRewardDelay);
  GameDate::payRateReward();
}
