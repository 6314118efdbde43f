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

namespace engine {
class GameObject;
class Sprite;
class Label;
struct AsyncLoad;
}  // namespace engine

// The hall's open window.
enum class CurrentSceneName : int32_t { Main = 0, Set = 1, Choose = 2, RateDialoge = 6 };

class UI_playing : public engine::Component, public engine::Singleton<UI_playing> {
 public:
  // The window the hall opens with; outlives the scene (the race sets it before leaving).
  static inline CurrentSceneName currentScene = CurrentSceneName::Main;
  // The race scene the play button loads.
  static constexpr std::string_view kRaceScene = "Scene_Game";
  // Reward for the first rate confirmation, and its delay in scaled seconds.
  static constexpr int kRateReward = 10000;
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

  // --- car-choice window (its own handlers come with the car choice) ---
  engine::GameObject* Choose_backBtn = nullptr;  // "BackBtn" inside "GameWindow_Choose"
  engine::Label* Choose_jinbiCount = nullptr;    // "jinbiCount": the coin counter
  int currentCarIndex = 0;                       // the car on show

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
  float preToTalGoldCount = 0.0f;  // the number shown
  float goldCountChangeStep = 0.0f;
  bool flagCalculateStepOnce = false;
  bool flagGoldCountToUp = false;
  bool flagGoldCountToDown = false;

  // --- main menu ---
  void MainMenuPlayBtn();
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

  // --- car choice / rate dialog buttons handled here ---
  void ChooseBackBtn();
  void RateDialoge_CancelBtnClick();
  void RateDialoge_ConfirmBtnClick();

  // One step of the coin counter toward GameDate::goldAmounts (called every frame).
  void UpdateGoldCount();

  // --- component ---
  void start() override;
  void update() override;
  const char* typeName() const override { return "UI_playing"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  void lookUp();
  void bindButtons();
  void showGold(float value);
  engine::Routine LoadGameScene();
  engine::Routine WaitToAddRateReward();
};
