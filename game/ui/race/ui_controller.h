#pragma once
// The race interface: every readout, button and window of "Scene_Game", on the root of
// the race canvas. The race flow reaches it through `instance`; the car, the road, the
// coins and the traffic, on lower floors, through RaceInterface. It reads the run from
// GameState, the car from CarController and the road from RoadController.
//
// The per-frame step runs in every state, Pause included, and its readouts advance per
// frame; the timed parts (shield, warning, pause delay, game-over delay, video notice,
// rate reward) wait in scaled game time and stand still while paused.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/shared/race_interface.h"

class Car;
class CarController;
class RaceFlow;
class RoadController;
class UI_KM_H;
class UI_Magnet;
class UI_FuHuo;
class UI_Blood;
class UI_Fog;
namespace engine {
class Animation;
class Button;
class GameObject;
class Label;
class Sprite;
class Widget;
struct AsyncLoad;
struct InputState;
}  // namespace engine

class UIController : public engine::Component, public engine::Singleton<UIController>, public RaceInterface {
 public:
  using engine::Singleton<UIController>::instance;

  // --- run values that outlive the scene (every reset sets them again) ---
  static inline float score = 0.0f;
  static inline float preDistance = 0.0f;
  static inline float showSpeedf = 0.0f;
  // goldGetCount (from RaceInterface): coins of this run; each collected coin adds 1.
  // The highest score any run of this process reached (the summary's best_score).
  static inline float bestRunScore = 0.0f;

  // --- references the scene data sets (looked up when left empty) ---
  RaceFlow* gameCtrl = nullptr;  // GameController
  CarController* carCtrl = nullptr;
  RoadController* roadCtrl = nullptr;
  UI_KM_H* ui_km_h = nullptr;
  UI_Magnet* ui_magnet = nullptr;
  UI_FuHuo* ui_fuhuo = nullptr;
  UI_Blood* ui_blood = nullptr;
  UI_Fog* ui_fog = nullptr;

  // --- HUD ---
  engine::GameObject* cam2D = nullptr;
  engine::Label* currentKm = nullptr;
  engine::Label* currentScore = nullptr;
  engine::GameObject* newBest = nullptr;
  bool animationPlayOnce = false;
  engine::Animation* newBestAnimation = nullptr;
  engine::Label* goldCountShowLabel = nullptr;
  engine::Animation* goldAddAniamiton = nullptr;
  float goldGetCountPre = 0.0f;
  engine::GameObject* speedUpObj = nullptr;
  engine::Animation* speedUpObjAnimation = nullptr;
  engine::GameObject* anima_Start = nullptr;
  engine::Animation* startObjAnimation = nullptr;
  int showBaseSpeedList[15] = {};
  int showTopSpeedList[15] = {};
  float accelerateRoadDouble = 1.0f;
  float currentLevelShowBaseSpeed = 0.0f;
  float currentLevelShowTopSpeed = 0.0f;
  float preToTalGoldCount = 0.0f;
  float goldCountChangeStep = 0.0f;
  bool flagCalculateStepOnce = false;
  bool flagGoldCountToUp = false;
  bool flagGoldCountToDown = false;

  // --- items, warnings, controls ---
  engine::GameObject* InGame_WudengContainer = nullptr;
  engine::Button* InGame_WudengBtn = nullptr;
  engine::GameObject* InGame_WudengEnable = nullptr;
  engine::Label* InGame_WudengCount = nullptr;
  engine::GameObject* InGame_ProtectContainer = nullptr;
  engine::Button* InGame_ProtectBtn = nullptr;
  engine::GameObject* InGame_ProtectEnable = nullptr;
  engine::Sprite* InGame_ProtectCold = nullptr;
  float InGame_ProtectColdTime = 0.0f;
  engine::Label* InGame_ProtectCount = nullptr;
  bool duringProtect = false;
  engine::Button* InGame_ChangeCamModeBtn = nullptr;
  engine::GameObject* warningCenter = nullptr;
  engine::GameObject* hongkuangObj = nullptr;
  engine::Button* leftArrowBtn = nullptr;
  engine::Button* rightArrowBtn = nullptr;
  bool isLeftPress = false;
  bool isRightPress = false;
  engine::Widget* carControllPanel = nullptr;
  bool flag_ChangeControllPanelAlpha = false;

  // --- pause window ---
  engine::GameObject* GameWindow_Pause = nullptr;
  engine::Button* Pause_ResumeBtn = nullptr;
  engine::Button* Pause_RestartBtn = nullptr;
  engine::Button* Pause_MenuBtn = nullptr;
  engine::Button* Pause_SoundBtn = nullptr;
  engine::Button* Pause_SoundEnableBtn = nullptr;
  engine::Button* Pause_MusicBtn = nullptr;
  engine::Button* Pause_MusicEnableBtn = nullptr;
  engine::Button* Pause_VibrateBtn = nullptr;
  engine::Button* Pause_VibrateEnableBtn = nullptr;
  engine::Button* pauseBtn = nullptr;

  // --- game-over window, rate dialog, video notice ---
  engine::GameObject* GameWindow_GameOver = nullptr;
  engine::GameObject* GameOver_NewRecord = nullptr;
  engine::Label* GameOver_WinCoinsCount = nullptr;
  engine::Label* GameOver_DriveDistance = nullptr;
  engine::Button* GameOver_RestartBtn = nullptr;
  engine::Button* GameOver_MenuBtn = nullptr;
  engine::Button* GameOver_ShopBtn = nullptr;
  engine::Label* GameOver_RepaireDaoJuCount = nullptr;
  engine::Button* GameOver_RepaireBtn = nullptr;
  engine::GameObject* GameWindow_RateDialoge = nullptr;
  engine::Button* RateDialoge_CancelBtn = nullptr;
  engine::Button* RateDialoge_ConfirmBtn = nullptr;
  engine::GameObject* RateDialoge_E = nullptr;
  engine::GameObject* RateDialoge_C = nullptr;
  engine::GameObject* GameWindow_Ad = nullptr;

  // --- return to the hall ---
  engine::GameObject* GameWindow_Loading = nullptr;
  engine::Sprite* progressSp = nullptr;
  engine::GameObject* rotate = nullptr;
  int rotateSpeed = 0;
  std::shared_ptr<engine::AsyncLoad> async;
  int flag_jindu = 0;
  float flag_displayjindu = 0.0f;
  bool sceneToload = false;
  bool sceneLoadOnce = true;

  // --- pause and resume notifications ---
  using PauseDelegate = std::function<void()>;
  using HidePauseDelegate = std::function<void()>;
  // Subscribers are called in the order they subscribed; the id unsubscribes. A change
  // made while the subscribers are being called counts from the next notification.
  int subscribePause(PauseDelegate fn) override;
  int subscribeHidePause(HidePauseDelegate fn) override;
  void unsubscribePause(int id) override;
  void unsubscribeHidePause(int id) override;
  uint64_t interfaceObjectId() const override;

  // --- timings ---
  static constexpr float kControlsDelay = 3.0f;
  static constexpr float kShieldSeconds = 10.0f;
  static constexpr float kShieldCooldown = 9.7f;
  static constexpr float kPauseDelay = 0.1f;
  static constexpr float kGameOverDelay = 0.1f;
  static constexpr float kAdNoticeSeconds = 1.0f;
  static constexpr float kFadeStep = 0.3f;
  static constexpr float kRateRewardDelay = 5.0f;

  // --- HUD (the run) ---
  void play() { reset(); }
  void reset();
  void UpdateLife() override;
  void PlaySpeedUpAnimation() override;
  void StopSpeedUpAnimation();
  void onShiftUp(bool isOver) override;
  void onAccelerateRoadEnter() override { accelerateRoadDouble = 2.0f; }
  void onAccelerateRoadExit() override { accelerateRoadDouble = 1.0f; }
  // The shown-speed step and the score step, once per frame of Play.
  void updateShowSpeed();
  void updateScore();

  // --- items and warnings ---
  void showDaoju();
  void hideDaoju();
  void protectClick();
  void wudengClick();
  void ShowRepair() override;
  void HideRepair() override;
  void showFog() override;
  void hideFog() override;
  void showMagnet() override;
  void hideMagnet() override;
  bool magnetCanChange() const override;
  void PlayWarning() override;
  void HideWaring();
  void showHongKuang() override;
  void hideHongKuang() override;

  // --- steering controls ---
  void LeftArrowBtnClick() { isLeftPress = true; isRightPress = false; }
  void LeftArrowBtnRelease() { isLeftPress = false; }
  void RightArrowBtnClick() { isRightPress = true; isLeftPress = false; }
  void RightArrowBtnRelease() { isRightPress = false; }
  // Lane-tap steering: a press of an arrow is one lane that way (dir -1 left, +1 right).
  void LaneArrowPress(int dir);
  void ShowControllBtn();
  void HideControllBtn();
  void ChangeCameraModeBtnClick();

  // --- pass feedback ---
  void playPassGoldReward(int whichClip) override;

  // --- pause ---
  void Pause_PauseBtnClick();
  void Pause_ResumeBtnClick() { HidePause(); }
  // Closes the pause window and resumes; with the countdown setting on, after 3-2-1.
  void HidePause();
  // The pause window's resume count is running (the window is closed, the race still).
  bool resumeCounting() const { return resumeCounting_; }
  void Pause_RestartOnClick();
  void Pause_MenuBtnClick();
  void Pause_MusicBtnClick();
  void Pause_MusicEnableBtnClick();
  void Pause_SoundBtnClick();
  void Pause_SoundEnableBtnClick();
  void Pause_VibrateBtnClick();
  void Pause_VibrateEnableBtnClick();

  // --- end of a run ---
  void retry();
  void ShowGameOver();
  void ShowRateDialoge();
  void RateDialoge_CancelBtnClick();
  void RateDialoge_ConfirmBtnClick();
  void ShowGameOverAfterJudge();
  void GameOver_RestartOnClick();
  void GameOver_MenuBtnClick();
  void GameOver_ShopBtnClick();
  void JudgeNewBest();
  void saveGoldGet();

  // --- revive ---
  void GameOver_RepairBtnClick();
  // A repair video was watched: shows the count the callback receiver has stored.
  void GameOver_RepairCallBack();
  void ShowAdWarning(int _adType);

  // --- desktop: Escape or the gamepad's Back ---
  // Opens the pause window during a run; in the pause window, resumes.
  void onBackKey();
  // The player left (the app or tab went to the background, the window lost focus, the
  // phone turned the wrong way): a running race pauses as the pause button pauses it.
  void onFocusLost();

  // The race window open on top: "none", "pause", "gameover", "rate" or "loading".
  const char* openWindow() const;

  // --- component ---
  void start() override;
  void update() override;
  void onDestroy() override;
  const char* typeName() const override { return "UIController"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  bool wasFocused_ = true;
  void lookUp();
  void attach(engine::Button* b, void (UIController::*handler)());
  void fade();
  void fillShowSpeedTables();
  void setBandToLevel();
  void stepTouchSteering();
  void stepControlsFade();
  void stepDistance();
  void stepCoins();
  void stepNewBest();
  void stepProtectCold();
  void stepButtonSteering();
  void stepTouchLaneTaps(const engine::InputState& in);
  void stepLaneSteering();
  void stepGoldRoll();
  void stepLoading();
  void playNewBest(bool withSound);
  void addHistoryEntry();
  void pausePairs();
  void startLoadingHall();
  void leaveForHall(bool changeMusic, int sceneName);
  void notify(std::vector<std::pair<int, std::function<void()>>>& list);

  engine::Routine ShowControlsLater();
  engine::Routine ProtectTimer();
  engine::Routine Blinker();
  engine::Routine PauseAfterDelay();
  engine::Routine ResumeCountdown();
  bool wantsResumeCountdown() const;
  void startResumeCountdown();
  void cancelResumeCountdown();
  void stopResumeCountdown();
  void resumeNow(bool withFade);
  engine::Routine GameOverAfterDelay();
  engine::Routine AdNotice();
  engine::Routine RateReward();
  engine::Routine loadScene();

  std::vector<std::pair<int, std::function<void()>>> pauseEvent_;
  std::vector<std::pair<int, std::function<void()>>> hidePauseEvent_;
  int nextSubscriber_ = 1;
  // The press flags were last set by a finger on a screen half (not by an arrow button).
  bool touchSteering_ = false;
  // Lane taps gathered since the last steering step (arrow presses, fingers on a half).
  int laneTapsPending_ = 0;
  int laneStickWas_ = 0;
  bool resumeCounting_ = false;
};
