// The race interface's end of a run: the coins credited and the best kept, the score
// history, the restart, and the game-over window with its restart, menu and shop buttons.
#include "game/ui/race/ui_controller.h"

#include "engine/anim/animation.h"
#include "game/audio/audio_controller.h"
#include "game/data/game_date.h"
#include "game/shared/race_flow.h"
#include "game/ui/hall/ui_playing.h"
#include "game/ui/race/run_ledger.h"
#include "game/ui/race/ui_controller_parts.h"

using namespace ui_controller_parts;

// ============================================================== end of a run

void UIController::JudgeNewBest() {
  if (goldGetCount > GameDate::bestScore) GameDate::saveBestScore(goldGetCount > 0 ? goldGetCount : 0);
}

void UIController::saveGoldGet() { run_ledger::RunCoins::credit(goldGetCount); }

void UIController::addHistoryEntry() {
  GameDate::saveHistoryScore(score > 0.0f ? static_cast<int>(score) : 0, GameDate::EquippedCarName, goldGetCount);
}

void UIController::retry() {
  addHistoryEntry();
  showDaoju();
  hide(GameWindow_Pause);
  hide(GameWindow_GameOver);
  hide(GameWindow_RateDialoge);
  hide(GameWindow_Ad);
  reset();
}

void UIController::ShowGameOver() {
  if (GameDate::adsCount % 5 == 0 && !GameDate::WhetherHasRateApp) ShowRateDialoge();
  else startRoutine(GameOverAfterDelay(), kRoutineGameOver);
  GameDate::saveadsCount(GameDate::adsCount + 1);
}

engine::Routine UIController::GameOverAfterDelay() {
  co_await engine::wait_seconds(kGameOverDelay);
  ShowGameOverAfterJudge();
}

void UIController::ShowGameOverAfterJudge() {
  fade();
  StopSpeedUpAnimation();
  hideDaoju();
  setInt(GameOver_RepaireDaoJuCount, GameDate::repairCount);
  if (goldGetCount > GameDate::bestScore) {
    show(GameOver_NewRecord);
    GameDate::saveBestScore(goldGetCount > 0 ? goldGetCount : 0);
  } else {
    hide(GameOver_NewRecord);
  }
  setInt(GameOver_WinCoinsCount, goldGetCount);
  // Only the coins not credited yet: a repaired run was credited at its earlier end.
  saveGoldGet();
  if (GameOver_DriveDistance && currentKm) GameOver_DriveDistance->text = currentKm->text + "KM";
  // The window covers the HUD's score, by which the records rank the run: it shows it too.
  if (auto* overScore = componentBelow<engine::Label>(GameWindow_GameOver, "overScore"))
    overScore->text = currentScore ? currentScore->text : "0";
  show(GameWindow_GameOver);
  playClip(AudioName::gameOver);
}

void UIController::GameOver_RestartOnClick() {
  fade();
  if (auto* a = audio()) a->stopAllClip();
  if (auto* g = RaceFlow::instance) g->retry();
  else retry();
}

void UIController::GameOver_MenuBtnClick() { leaveForHall(true, static_cast<int>(CurrentSceneName::Main)); }

void UIController::GameOver_ShopBtnClick() { leaveForHall(false, static_cast<int>(CurrentSceneName::Choose)); }
