// The race interface's start-up: looking up its objects and buttons, the run reset, the
// per-frame step that drives every readout and control, and the read-outs for tools. The
// windows and flows it drives live beside it: ui_hud.cpp, ui_items_warnings.cpp,
// ui_steering.cpp, ui_pause_window.cpp, ui_game_over_window.cpp, ui_rate_flow.cpp,
// ui_revive_flow.cpp and ui_hall_return.cpp.
#include "game/ui/race/ui_controller.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/widgets.h"
#include "game/camera/camera_mode.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/data/game_date.h"
#include "game/road/road_controller.h"
#include "game/shared/game_state.h"
#include "game/shared/race_flow.h"
#include "game/shared/scene_fade_in.h"
#include "game/ui/race/run_ledger.h"
#include "game/ui/race/ui_blood.h"
#include "game/ui/race/ui_controller_parts.h"
#include "game/ui/race/ui_fog.h"
#include "game/ui/race/ui_fuhuo.h"
#include "game/ui/race/ui_km_h.h"
#include "game/ui/race/ui_magnet.h"

using S = GameState::State;
using engine::GameObject;
using namespace ui_controller_parts;

// ============================================================== start-up and lookup

void UIController::attach(engine::Button* b, void (UIController::*handler)()) {
  // Wraps the member function in a lambda bound to this object; a button that was not found is
  // skipped. Handlers are added to the button's list, not replaced, so attaching the same one
  // twice would run it twice per press.
  if (b) b->onClick.push_back([this, handler] { (this->*handler)(); });
}

// Finds every part by its object name, then attaches the click handlers. Names shared by several
// windows, such as "RestartBtn" and "MenuBtn", are searched below their own window, because a
// search from the root could return the other window's button. Renaming an object in the scene
// therefore breaks the link here without a compile error.
void UIController::lookUp() {
  GameObject* root = &gameObject();
  auto obj = [root](std::string_view n) { return root->findDeep(n); };
  auto btn = [](GameObject* below, std::string_view n) { return componentBelow<engine::Button>(below, n); };

  cam2D = obj("Camera");
  GameWindow_Pause = obj("GameWindow_Pause");
  Pause_ResumeBtn = btn(GameWindow_Pause, "ResumeBtn");
  Pause_RestartBtn = btn(GameWindow_Pause, "RestartBtn");
  Pause_MenuBtn = btn(GameWindow_Pause, "MenuBtn");
  Pause_SoundBtn = btn(GameWindow_Pause, "SoundBtn");
  Pause_SoundEnableBtn = btn(GameWindow_Pause, "SoundEnableBtn");
  Pause_MusicBtn = btn(GameWindow_Pause, "MusicBtn");
  Pause_MusicEnableBtn = btn(GameWindow_Pause, "MusicEnableBtn");
  Pause_VibrateBtn = btn(GameWindow_Pause, "VibrateBtn");
  Pause_VibrateEnableBtn = btn(GameWindow_Pause, "VibrateEnableBtn");
  GameWindow_Loading = obj("GameWindow_Loading");
  progressSp = componentBelow<engine::Sprite>(root, "ProgressFront");
  rotate = GameWindow_Loading ? GameWindow_Loading->findDeep("Rotate") : nullptr;
  GameWindow_GameOver = obj("GameWindow_GameOver");
  GameOver_NewRecord = GameWindow_GameOver ? GameWindow_GameOver->findDeep("newRecord") : nullptr;
  GameOver_WinCoinsCount = componentBelow<engine::Label>(GameWindow_GameOver, "winCoinsCount");
  GameOver_DriveDistance = componentBelow<engine::Label>(GameWindow_GameOver, "driveDistance");
  GameOver_RestartBtn = btn(GameWindow_GameOver, "RestartBtn");
  GameOver_MenuBtn = btn(GameWindow_GameOver, "MenuBtn");
  GameOver_ShopBtn = btn(GameWindow_GameOver, "ShopBtn");
  GameOver_RepaireDaoJuCount = componentBelow<engine::Label>(GameWindow_GameOver, "RepaireDaoJuCount");
  GameOver_RepaireBtn = btn(GameWindow_GameOver, "RepaireBtn");
  pauseBtn = btn(root, "PauseBtn");
  currentKm = componentBelow<engine::Label>(root, "currentKm");
  currentScore = componentBelow<engine::Label>(root, "curretnScore");
  newBest = obj("newBestContainer");
  // A missing object leaves its component pointer null as well, so code using these pointers has
  // to test them first, as update() does.
  newBestAnimation = newBest ? newBest->getComponent<engine::Animation>() : nullptr;
  goldCountShowLabel = componentBelow<engine::Label>(root, "currentCoins");
  goldAddAniamiton = componentBelow<engine::Animation>(root, "goldAnimation");
  InGame_WudengContainer = obj("WudengContainer");
  InGame_WudengBtn = btn(root, "WudengBtn");
  InGame_WudengEnable = obj("WudengEnable");
  InGame_WudengCount = componentBelow<engine::Label>(root, "WudengDaoJuCount");
  InGame_ProtectContainer = obj("ProtectContainer");
  InGame_ProtectBtn = btn(root, "ProtectBtn");
  InGame_ProtectEnable = obj("ProtectEnable");
  InGame_ProtectCold = componentBelow<engine::Sprite>(root, "ProtectCold");
  InGame_ProtectCount = componentBelow<engine::Label>(root, "ProtectDaoJuCount");
  InGame_ChangeCamModeBtn = btn(root, "ChangeCameraModeBtn");
  hongkuangObj = obj("hongkuang");
  speedUpObj = obj("SpeedUpContainer");
  speedUpObjAnimation = speedUpObj ? speedUpObj->getComponent<engine::Animation>() : nullptr;
  warningCenter = obj("LuzhangCenter");
  anima_Start = obj("AnimationStartContainer");
  startObjAnimation = anima_Start ? anima_Start->getComponent<engine::Animation>() : nullptr;
  leftArrowBtn = btn(root, "leftArrowBtn");
  rightArrowBtn = btn(root, "rightArrowBtn");
  carControllPanel = componentBelow<engine::Widget>(root, "ControllerContainer");
  GameWindow_RateDialoge = obj("GameWindow_RateDialoge");
  RateDialoge_CancelBtn = btn(GameWindow_RateDialoge, "CancelBtn");
  RateDialoge_ConfirmBtn = btn(GameWindow_RateDialoge, "ConfirmBtn");
  RateDialoge_E = GameWindow_RateDialoge ? GameWindow_RateDialoge->findDeep("E") : nullptr;
  RateDialoge_C = GameWindow_RateDialoge ? GameWindow_RateDialoge->findDeep("C") : nullptr;
  GameWindow_Ad = obj("GameWindow_Ad");

  attach(Pause_ResumeBtn, &UIController::Pause_ResumeBtnClick);
  attach(Pause_RestartBtn, &UIController::Pause_RestartOnClick);
  attach(Pause_MenuBtn, &UIController::Pause_MenuBtnClick);
  attach(Pause_SoundBtn, &UIController::Pause_SoundBtnClick);
  attach(Pause_SoundEnableBtn, &UIController::Pause_SoundEnableBtnClick);
  attach(Pause_MusicBtn, &UIController::Pause_MusicBtnClick);
  attach(Pause_MusicEnableBtn, &UIController::Pause_MusicEnableBtnClick);
  attach(Pause_VibrateBtn, &UIController::Pause_VibrateBtnClick);
  attach(Pause_VibrateEnableBtn, &UIController::Pause_VibrateEnableBtnClick);
  attach(GameOver_RestartBtn, &UIController::GameOver_RestartOnClick);
  attach(GameOver_MenuBtn, &UIController::GameOver_MenuBtnClick);
  attach(GameOver_ShopBtn, &UIController::GameOver_ShopBtnClick);
  attach(GameOver_RepaireBtn, &UIController::GameOver_RepairBtnClick);
  attach(pauseBtn, &UIController::Pause_PauseBtnClick);
  attach(InGame_WudengBtn, &UIController::wudengClick);
  attach(InGame_ProtectBtn, &UIController::protectClick);
  attach(InGame_ChangeCamModeBtn, &UIController::ChangeCameraModeBtnClick);
  attach(RateDialoge_CancelBtn, &UIController::RateDialoge_CancelBtnClick);
  attach(RateDialoge_ConfirmBtn, &UIController::RateDialoge_ConfirmBtnClick);

  // The widget components below the root, when the scene data left them unset.
  if (!ui_km_h) ui_km_h = componentBelow<UI_KM_H>(root, "UI_KM_H");
  if (!ui_magnet) ui_magnet = componentBelow<UI_Magnet>(root, "UI_Magnet");
  if (!ui_fuhuo) ui_fuhuo = componentBelow<UI_FuHuo>(root, "UI_FuHuo");
  if (!ui_blood) ui_blood = componentBelow<UI_Blood>(root, "UI_Blood");
  if (!ui_fog) ui_fog = componentBelow<UI_Fog>(root, "UI_Fog");
  // Hidden widgets have not started yet; they need their parts all the same.
  if (ui_km_h) ui_km_h->bind();
  if (ui_magnet) ui_magnet->bind();
  if (ui_fuhuo) ui_fuhuo->bind();
  if (ui_blood) ui_blood->bind();
  if (ui_fog) ui_fog->bind();
}

// Controllers already set are kept, and the singletons fill only the gaps. lookUp() has to come
// before reset(), which writes labels and starts the opening clip through the pointers found
// there. The instance is published after lookUp() too, so a caller reaching the interface through
// it finds the widgets bound.
void UIController::start() {
  if (!gameCtrl) gameCtrl = RaceFlow::instance;
  if (!carCtrl) carCtrl = CarController::instance;
  if (!roadCtrl) roadCtrl = RoadController::instance;
  lookUp();
  registerInstance();
  RaceInterface::instance = this;
  // The interface sends the car its one steering request per frame, keys and gamepad
  // merged into it.
  CarController::steerFromKeys = false;
  // A rate reward promised by a run that was cut short (the process ended within its
  // 5 seconds) is paid now.
  GameDate::payRateReward();
  reset();
  flagCalculateStepOnce = flagGoldCountToUp = flagGoldCountToDown = false;
  // The rolling coin counter opens at the stored total instead of climbing from zero. It is read
  // after payRateReward(), so a reward paid there is already part of the number.
  preToTalGoldCount = static_cast<float>(GameDate::goldAmounts);
}

void UIController::onDestroy() {
  // Leaving the scene cancels the rate reward's routine: pay what it owed.
  GameDate::payRateReward();
  // The flag is static and outlives this component. start() cleared it because the interface
  // merges the keys into its own steering request; without this line the keys would stay switched
  // off after the interface is gone.
  CarController::steerFromKeys = true;
}

void UIController::fade() {
  if (auto* f = SceneFadeIn::instance) f->reset(kFadeStep);
}

// ============================================================== reset and per frame

void UIController::fillShowSpeedTables() {
  // Fills one entry per level, 0 to 14, with the top speed 60 above the base throughout. The first
  // five steps add 20 and the other nine add 10, so the base goes from 60 to 160 at level 5 and
  // 250 at level 14, while the top goes from 120 to 220 and 310.
  showBaseSpeedList[0] = 60;
  showTopSpeedList[0] = 120;
  for (int i = 0; i < 14; ++i) {
    const int step = i + 1 <= 5 ? 20 : 10;
    showBaseSpeedList[i + 1] = showBaseSpeedList[i] + step;
    showTopSpeedList[i + 1] = showTopSpeedList[i] + step;
  }
}

void UIController::setBandToLevel() {
  // A level beyond the tables takes the nearest end: level 20 reads entry 14 and shows the band
  // 250 to 310.
  const int level = std::clamp(RoadController::currentLevel, 0, 14);
  currentLevelShowBaseSpeed = static_cast<float>(showBaseSpeedList[level]);
  currentLevelShowTopSpeed = static_cast<float>(showTopSpeedList[level]);
}

// Brings the interface back to the start of a run: first the numbers and texts, then the routines
// left over from the previous run, and last the new opening clip and the delayed controls.
// Anything started before the stopping loop under a name in its list would be stopped again by it.
void UIController::reset() {
  fade();
  // The time scale is global, so a run begun while it was 0 would stay frozen.
  engine::Time::timeScale = 1.0f;
  goldGetCount = 0;
  goldGetCountPre = 0.0f;
  // Goes together with clearing goldGetCount. If 30 credited coins were carried over, the first 30
  // coins of the new run would count as already paid and never reach the stored total.
  run_ledger::RunCoins::newRun();
  setText(goldCountShowLabel, "0");
  score = 0.0f;
  preDistance = 0.0f;
  showSpeedf = 0.0f;
  fillShowSpeedTables();
  // Reads the tables, so they must be filled first.
  setBandToLevel();
  setText(currentScore, "0");
  duringProtect = false;
  accelerateRoadDouble = 1.0f;
  HideWaring();
  GameState::interfaceReset();

  // A rate reward cut short by this reset is paid at once instead of being lost.
  const bool rewardPending = isRoutineRunning(kRoutineRate);
  // The pending reward is asked for before this loop, because stopping the routine would turn the
  // answer to false. Routines waiting from the last run would otherwise wake up in the middle of
  // the new one and act on it.
  for (const char* r : {kRoutineProtect, kRoutineBlinker, kRoutinePause, kRoutineGameOver, kRoutineAd, kRoutineRate,
                        kRoutineLoad, kRoutineControls})
    stopRoutine(r);
  stopResumeCountdown();
  laneTapsPending_ = 0;
  if (rewardPending) GameDate::payRateReward();

  HideControllBtn();
  // The controls are hidden at once and brought back by this routine. It has to start after the
  // loop above, which stops any earlier routine of the same name.
  startRoutine(ShowControlsLater(), kRoutineControls);
  hideDaoju();

  if (startObjAnimation) startObjAnimation->setSpeed(kClipStart, 1.0f);
  // The overlay is shown before its clip plays; update() hides it again once the state is Play and
  // the clip has ended.
  show(anima_Start);
  if (startObjAnimation) startObjAnimation->play(kClipStart);

  isLeftPress = isRightPress = false;
  touchSteering_ = false;
  animationPlayOnce = false;
  flag_ChangeControllPanelAlpha = false;
  setText(currentKm, "0.0");
  sceneToload = false;
  sceneLoadOnce = true;
}

// Advances the whole interface by one frame. The steps outside the Play block are called in every
// state, while the shown speed and the score move only during Play. Input from the back key and
// the window focus is handled last, after the readouts.
void UIController::update() {
  stepLoading();
  stepTouchSteering();
  stepControlsFade();
  stepDistance();
  stepCoins();
  if (ui_km_h) {
    ui_km_h->changeKM();
    // Without a car controller the widget is given a null car, so it must accept one.
    ui_km_h->updateKmBg(carCtrl ? carCtrl->currentCar : nullptr, CarController::carSpeed);
  }
  stepNewBest();
  stepProtectCold();
  if (GameState::state == S::Play) {
    if (startObjAnimation) {
      // Repeated on each Play frame, so clips that were slowed or held in another state run at
      // normal speed again as soon as play goes on. An overlay whose clip has finished is then
      // hidden.
      startObjAnimation->setSpeed(kClipStart, 1.0f);
      if (!startObjAnimation->isPlaying()) hide(anima_Start);
    }
    if (speedUpObjAnimation) speedUpObjAnimation->setSpeed(kClipSpeedUp, 1.0f);
    if (newBestAnimation) newBestAnimation->setSpeed(kClipNewBest, 1.0f);
    if (speedUpObjAnimation && !speedUpObjAnimation->isPlaying()) hide(speedUpObj);
    updateShowSpeed();
    updateScore();
  }
  // Comes after changeKM() in the same frame, so during a crash the reset has the last word on the
  // speed readout.
  if (GameState::state == S::Crash && ui_km_h) ui_km_h->reset();
  stepButtonSteering();
  stepGoldRoll();

  if (auto* eng = engine::Engine::current()) {
    const auto& in = eng->input();
    // Escape and the gamepad's Back button share one test, so pressing both in the same frame
    // still calls the handler once.
    if (in.keyDown(engine::Key::Escape) || in.buttonDown(engine::PadButton::Back)) onBackKey();
    // Reacts only to the change from focused to unfocused, so a window left in the background
    // reports the loss once and not on every frame. wasFocused_ must be updated after the test, or
    // the change would never be seen.
    if (wasFocused_ && !in.focused) onFocusLost();
    wasFocused_ = in.focused;
  }
}

// ============================================================== read-outs for tools

const char* UIController::openWindow() const {
  // The first match wins, so the order matters when windows overlap: with the rate dialog shown
  // over the game-over window the answer is "rate", and the loading window outranks the others.
  if (shown(GameWindow_Loading)) return "loading";
  if (shown(GameWindow_Pause)) return "pause";
  if (shown(GameWindow_RateDialoge)) return "rate";
  if (shown(GameWindow_GameOver)) return "gameover";
  return "none";
}

// The window's name is worked out at the moment of the call from what is shown, so there is no
// stored copy to keep in step.
void UIController::describe(engine::JsonWriter& out) const {
  out.field("score", score);
  out.field("goldGetCount", goldGetCount);
  out.field("window", std::string_view(openWindow()));
  out.field("duringProtect", duringProtect);
  out.field("isLeftPress", isLeftPress);
  out.field("isRightPress", isRightPress);
}
