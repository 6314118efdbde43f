#pragma once
// The hall's controller (menu scene "Scene_UI"): the main menu, the settings window, the
// loading window that leads into the race, the switching to the car-choice window and the
// rate dialog, and the coin counter of the car-choice window. It tells the native host
// through the escape flag whether the host's back-key handling may act: "True" only while
// the main menu is the open window.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/data/game_date.h"

namespace engine {
class GameObject;
class Sprite;
class Label;
struct AsyncLoad;
}  // namespace engine

namespace car_table {
struct ItemInfo;
}

// The hall's open window.
// Records is our own window (the stored runs); the others are the hall's classic four.
enum class CurrentSceneName : int32_t { Main = 0, Set = 1, Choose = 2, RateDialoge = 6, Records = 7 };

class UI_playing : public engine::Component, public engine::Singleton<UI_playing> {
 public:
  // The window the hall opens with; outlives the scene (the race sets it before leaving).
  static inline CurrentSceneName currentScene = CurrentSceneName::Main;
  // The race scene the play button loads.
  static constexpr std::string_view kRaceScene = "Scene_Game";
  // Reward for the first rate confirmation, and its delay in scaled seconds.
  static constexpr int kRateReward = GameDate::kRateReward;
  static constexpr float kRateRewardDelay = 5.0f;

  // --- windows (looked up by name below this object when it starts) ---
  engine::GameObject* GameWindow_MainMenu = nullptr;
  engine::GameObject* GameWindow_Choose = nullptr;
  engine::GameObject* GameWindow_Loading = nullptr;
  engine::GameObject* GameWindow_Set = nullptr;
  engine::GameObject* GameWindow_RateDialoge = nullptr;
  engine::GameObject* GameWindow_Black = nullptr;
  engine::GameObject* GameWindow_Ad = nullptr;
  engine::Sprite* progressSp = nullptr;     // "ProgressFront"
  engine::GameObject* rotate = nullptr;     // "Rotate", inside the loading window

  // --- settings window ---
  engine::GameObject* SetPanel_musicBtn = nullptr;          // "MusicBtn"
  engine::GameObject* SetPanel_musicEnableBtn = nullptr;    // "MusicEnableBtn"
  engine::GameObject* SetPanel_soundBtn = nullptr;          // "SoundBtn"
  engine::GameObject* SetPanel_soundEnableBtn = nullptr;    // "SoundEnableBtn"
  engine::GameObject* SetPanel_vibrateBtn = nullptr;        // "VibrationBtn"
  engine::GameObject* SetPanel_vibrateEnableBtn = nullptr;  // "VibrationEnableBtn"
  engine::GameObject* SetPanel_control01Btn = nullptr;      // "Control_01Btn": tilt selected (a mark)
  engine::GameObject* SetPanel_control01EnableBtn = nullptr;// "Control_01EnableBtn"
  engine::GameObject* SetPanel_control02Btn = nullptr;      // "Control_02Btn": buttons selected (a mark)
  engine::GameObject* SetPanel_control02EnableBtn = nullptr;// "Control_02EnableBtn"

  // --- car-choice window (looked up inside "GameWindow_Choose") ---
  engine::GameObject* Choose_leftBtn = nullptr;       // "LeftBtn"
  engine::GameObject* Choose_rightBtn = nullptr;      // "RightBtn"
  engine::GameObject* Choose_backBtn = nullptr;       // "BackBtn"
  engine::GameObject* Choose_driveBtn = nullptr;      // "DriveBtn"
  engine::GameObject* Choose_drived = nullptr;        // "Drived": the car on show is the driven one
  engine::GameObject* Choose_lock = nullptr;          // "Lock": the car on show is locked
  engine::Label* Choose_carName = nullptr;            // "carName"
  engine::Label* Choose_carPrice = nullptr;           // "carPrice": the coin price (the window-wide lookup)
  engine::GameObject* Choose_UnlockNormalBtn = nullptr;  // "UnlockNormalBtn": unlock with coins
  engine::GameObject* Choose_WatchAdsBtn = nullptr;      // "UnlockFreeBtn": unlock with videos
  engine::Label* Choose_WatchAdsInfo = nullptr;       // "carPrice" inside "UnlockFreeBtn": videos watched/needed
  engine::Sprite* lifeBar = nullptr;
  engine::Sprite* carBar = nullptr;
  engine::Sprite* biaoBar = nullptr;
  engine::Label* Choose_jinbiCount = nullptr;         // "jinbiCount": the coin counter
  engine::Label* Main_jinbiCount = nullptr;           // "menuJinbiCount": the main menu's coin counter
  engine::Label* Choose_wudengCount = nullptr;        // "wudengCount"
  engine::Label* Choose_protectCount = nullptr;       // "protectCount"
  engine::Label* Choose_repairCount = nullptr;        // "repaireCount"
  engine::GameObject* Choose_buyFogBtn = nullptr;     // "BuyBtnFog"
  engine::GameObject* Choose_buyProtectBtn = nullptr; // "BuyBtnProtect"
  engine::GameObject* Choose_buyRepaireBtn = nullptr; // "BuyBtnRepair"
  engine::Label* Choose_jieshao01 = nullptr;          // item descriptions
  engine::Label* Choose_jieshao02 = nullptr;
  engine::Label* Choose_jieshao03 = nullptr;
  int currentCarIndex = 0;                            // the car on show, 0..7

  // --- records window (main menu "RecordsBtn") ---
  engine::GameObject* GameWindow_Records = nullptr;

  // --- rate dialog ---
  engine::GameObject* RateDialoge_CancelBtn = nullptr;
  engine::GameObject* RateDialoge_ConfirmBtn = nullptr;
  engine::GameObject* RateDialoge_E = nullptr;
  engine::GameObject* RateDialoge_C = nullptr;

  // --- loading ---
  std::shared_ptr<engine::AsyncLoad> async;
  int flag_jindu = 0;
  float flag_displayjindu = 0.0f;
  bool sceneToload = false;
  bool sceneLoadOnce = true;
  int rotateSpeed = 0;

  // --- coin counter ---
  // Whole coins: a float steps in 2s above 2^24 and would stop the counter short of the total.
  int64_t preToTalGoldCount = 0;  // the number shown
  int64_t goldCountChangeStep = 0;
  bool flagCalculateStepOnce = false;
  bool flagGoldCountToUp = false;
  bool flagGoldCountToDown = false;

  // --- main menu ---
  void MainMenuPlayBtn();
  // The records window's rows from the score history (a board's page gives them back).
  void fillRecords();
  void MainMenuCarBtnClick();
  void MainMenuSetBtn();
  void MainMenuRateBtn();
  void MainMenuMoreGames();

  // --- window switching ---
  void ShowSet();
  void HideSet();
  void ShowChoose();
  void HideChoose();
  void ShowRateDialoge();
  void HideRateDialoge();

  // --- settings ---
  void SetBackBtn();
  void SetMusicBtn();
  void SetMusicEnableBtn();
  void SetSoundBtn();
  void SetSoundEnableBtn();
  void SetVibrateBtn();
  void SetVibrateEnableBtn();
  void SetControl01EnableBtn();
  void SetControl02EnableBtn();

  // --- car choice ---
  void ChooseLeftBtn();
  void ChooseRightBtn();
  void ChooseBackBtn();
  void ChooseDriveBtnClick();
  void Choose_UnlockNormalBtnClick();
  void Choose_WatchAdsBtnClick();
  void ChooseBuyWudeng();
  void ChooseBuyProtect();
  void ChooseBuyRepair();
  // Fills the window: coins, item counts and descriptions, the car on show.
  void RefreshChooseInfo();
  // Shows the car `currentCarIndex` in one of its three looks: locked, driven, unlocked.
  void swtichShowCar();
  // The three parameter bars of car `index` (all 0 outside the table).
  void Choose_CarCanShu(int index);
  // The video notice for 1 s (scaled), then the video request.
  void ShowAdWarning(int _adType);
  // A video asked for here was watched to the end (called by the receiver). Counts it for
  // the car remembered at the request and unlocks that car at the number needed.
  void Choose_WatchAdsBtnClickCallBack();

  // --- rate dialog ---
  void RateDialoge_CancelBtnClick();
  void RateDialoge_ConfirmBtnClick();

  // --- records window ---
  void MainMenuRecordsBtn();
  void ShowRecords();
  void HideRecords();
  // The row's play button: watch the stored run of history row `place`.
  void WatchRecord(int place);

  // One step of the coin counter toward GameDate::goldAmounts (called every frame).
  void UpdateGoldCount();

  // --- component ---
  void start() override;
  void update() override;
  void onDestroy() override;
  const char* typeName() const override { return "UI_playing"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  void lookUp();
  void bindButtons();
  void showGold(int64_t value);
  void showVibratePair();
  void bindChooseButtons();
  void lookUpChoose();
  void showItemCounts();
  void buy(const car_table::ItemInfo& item, engine::Label* countLabel);
  void showUnlockedLook();
  void showVideoCount(int count, int needed);
  engine::Routine LoadGameScene();
  engine::Routine WaitToAddRateReward();
  engine::Routine WaitToHideAdWarning();
  bool adWarningWaiting_ = false;  // the notice shows and the video is not yet asked for
};
