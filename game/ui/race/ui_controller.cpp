#include "game/ui/race/ui_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/camera/camera_mode.h"
#include "game/car/car.h"
#include "game/data/game_date.h"
#include "game/race/all_spawn_pool_root.h"
#include "game/race/car_controller.h"
#include "game/race/game_controller.h"
#include "game/race/game_state.h"
#include "game/race/load_count.h"
#include "game/race/race_hooks.h"
#include "game/race/scene_fade_in.h"
#include "game/road/road_controller.h"
#include "game/ui/hall/ui_playing.h"
#include "game/ui/race/hud_text.h"
#include "game/ui/race/run_ledger.h"
#include "game/ui/race/ui_blood.h"
#include "game/ui/race/ui_fog.h"
#include "game/ui/race/ui_fuhuo.h"
#include "game/ui/race/ui_km_h.h"
#include "game/ui/race/ui_magnet.h"

using S = GameState::State;
using engine::GameObject;

namespace {

constexpr const char* kHallScene = "Scene_UI";
constexpr const char* kClipStart = "N_AnimationStart";
constexpr const char* kClipSpeedUp = "N_SpeedUp";
constexpr const char* kClipNewBest = "newBestWarnint";

// Routine names: a reset stops every one of them.
constexpr const char* kRoutineControls = "ShowControlsLater";
constexpr const char* kRoutineProtect = "ProtectTimer";
constexpr const char* kRoutineBlinker = "Blinker";
constexpr const char* kRoutinePause = "PauseAfterDelay";
constexpr const char* kRoutineGameOver = "GameOverAfterDelay";
constexpr const char* kRoutineAd = "AdNotice";
constexpr const char* kRoutineRate = "RateReward";
constexpr const char* kRoutineLoad = "loadScene";

// Button steering takes the stick as a held button past this travel.
constexpr float kStickButtonTravel = 0.5f;

AudioController* audio() { return AudioController::instance; }
// Single sounds go through the race's audio hooks, as the car's do.
void playClip(AudioName n) { callHook(RaceHooks::get().audio.playClip, audioIndex(n)); }
void stopClip(AudioName n) { callHook(RaceHooks::get().audio.stopClip, audioIndex(n)); }
void show(GameObject* o) {
  if (o) o->setActive(true);
}
void hide(GameObject* o) {
  if (o) o->setActive(false);
}
GameObject* objectOf(engine::Component* c) { return c ? &c->gameObject() : nullptr; }
void show(engine::Component* c) { show(objectOf(c)); }
void hide(engine::Component* c) { hide(objectOf(c)); }
bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }

template <class T>
T* componentBelow(GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  GameObject* o = root->findDeep(name);
  return o ? o->getComponent<T>() : nullptr;
}

void setText(engine::Label* l, std::string_view s) {
  if (l) hud_text::assign(l->text, s);
}
void setInt(engine::Label* l, int64_t v) {
  if (l) hud_text::assignInt(l->text, v);
}

}  // namespace

// ============================================================== start-up and lookup

void UIController::attach(engine::Button* b, void (UIController::*handler)()) {
  if (b) b->onClick.push_back([this, handler] { (this->*handler)(); });
}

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

void UIController::start() {
  if (!gameCtrl) gameCtrl = GameController::instance;
  if (!carCtrl) carCtrl = CarController::instance;
  if (!roadCtrl) roadCtrl = RoadController::instance;
  lookUp();
  registerInstance();
  // The interface sends the car its one steering request per frame, keys and gamepad
  // merged into it.
  CarController::steerFromKeys = false;
  // A rate reward promised by a run that was cut short (the process ended within its
  // 5 seconds) is paid now.
  GameDate::payRateReward();
  reset();
  flagCalculateStepOnce = flagGoldCountToUp = flagGoldCountToDown = false;
  preToTalGoldCount = static_cast<float>(GameDate::goldAmounts);
}

void UIController::onDestroy() {
  // Leaving the scene cancels the rate reward's routine: pay what it owed.
  GameDate::payRateReward();
  CarController::steerFromKeys = true;
}

void UIController::fade() {
  if (auto* f = SceneFadeIn::instance) f->reset(kFadeStep);
}

// ============================================================== reset and per frame

void UIController::fillShowSpeedTables() {
  showBaseSpeedList[0] = 60;
  showTopSpeedList[0] = 120;
  for (int i = 0; i < 14; ++i) {
    const int step = i + 1 <= 5 ? 20 : 10;
    showBaseSpeedList[i + 1] = showBaseSpeedList[i] + step;
    showTopSpeedList[i + 1] = showTopSpeedList[i] + step;
  }
}

void UIController::setBandToLevel() {
  const int level = std::clamp(RoadController::currentLevel, 0, 14);
  currentLevelShowBaseSpeed = static_cast<float>(showBaseSpeedList[level]);
  currentLevelShowTopSpeed = static_cast<float>(showTopSpeedList[level]);
}

void UIController::reset() {
  fade();
  engine::Time::timeScale = 1.0f;
  goldGetCount = 0;
  goldGetCountPre = 0.0f;
  run_ledger::RunCoins::newRun();
  setText(goldCountShowLabel, "0");
  score = 0.0f;
  preDistance = 0.0f;
  showSpeedf = 0.0f;
  fillShowSpeedTables();
  setBandToLevel();
  setText(currentScore, "0");
  duringProtect = false;
  accelerateRoadDouble = 1.0f;
  HideWaring();
  GameState::interfaceReset();

  // A rate reward cut short by this reset is paid at once instead of being lost.
  const bool rewardPending = isRoutineRunning(kRoutineRate);
  for (const char* r : {kRoutineProtect, kRoutineBlinker, kRoutinePause, kRoutineGameOver, kRoutineAd, kRoutineRate,
                        kRoutineLoad, kRoutineControls})
    stopRoutine(r);
  if (rewardPending) GameDate::payRateReward();

  HideControllBtn();
  startRoutine(ShowControlsLater(), kRoutineControls);
  hideDaoju();

  if (startObjAnimation) startObjAnimation->setSpeed(kClipStart, 1.0f);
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

engine::Routine UIController::ShowControlsLater() {
  co_await engine::wait_seconds(kControlsDelay);
  showDaoju();
  ShowControllBtn();
}

void UIController::update() {
  stepLoading();
  stepTouchSteering();
  stepControlsFade();
  stepDistance();
  stepCoins();
  if (ui_km_h) {
    ui_km_h->changeKM();
    ui_km_h->updateKmBg(carCtrl ? carCtrl->currentCar : nullptr, CarController::carSpeed);
  }
  stepNewBest();
  stepProtectCold();
  if (GameState::state == S::Play) {
    if (startObjAnimation) {
      startObjAnimation->setSpeed(kClipStart, 1.0f);
      if (!startObjAnimation->isPlaying()) hide(anima_Start);
    }
    if (speedUpObjAnimation) speedUpObjAnimation->setSpeed(kClipSpeedUp, 1.0f);
    if (newBestAnimation) newBestAnimation->setSpeed(kClipNewBest, 1.0f);
    if (speedUpObjAnimation && !speedUpObjAnimation->isPlaying()) hide(speedUpObj);
    updateShowSpeed();
    updateScore();
  }
  if (GameState::state == S::Crash && ui_km_h) ui_km_h->reset();
  stepButtonSteering();
  stepGoldRoll();

  if (auto* eng = engine::Engine::current()) {
    const auto& in = eng->input();
    if (in.keyDown(engine::Key::Escape) || in.buttonDown(engine::PadButton::Back)) onBackKey();
  }
}

void UIController::stepLoading() {
  if (!sceneToload) return;
  rotateSpeed += 3;
  if (rotate) rotate->transform().setLocalEulerAngles(engine::Vec3(0.0f, 180.0f, static_cast<float>(rotateSpeed)));
  if (progressSp) progressSp->fillAmount = flag_displayjindu / 100.0f;
}

void UIController::stepTouchSteering() {
  // Button steering only: the right arrow is there.
  if (!rightArrowBtn || !rightArrowBtn->gameObject().activeInHierarchy()) return;
  auto* eng = engine::Engine::current();
  if (!eng) return;
  const engine::InputState& in = eng->input();
  int first = -1;
  for (int i = 0; i < in.touchCount; ++i)
    if (in.touches[i].phase != engine::TouchPhase::Ended && in.touches[i].phase != engine::TouchPhase::Canceled) {
      first = i;
      break;
    }
  if (first < 0) {
    // The finger that steered by a screen half is gone. Flags an arrow button holds
    // (a script's press) are the button's to clear.
    if (touchSteering_) isLeftPress = isRightPress = false;
    touchSteering_ = false;
    return;
  }
  const engine::Vec2 p = in.touches[first].position;
  const engine::HitResult hit = engine::hitTest(gameObject().world(), p, in.screenWidth, in.screenHeight);
  if (hit.object) return;  // on a control: an arrow button sets the flags itself
  isLeftPress = static_cast<int>(p.x) <= in.screenWidth / 2;
  isRightPress = !isLeftPress;
  touchSteering_ = true;
}

void UIController::stepControlsFade() {
  if (!flag_ChangeControllPanelAlpha || !carControllPanel) return;
  if (carControllPanel->alpha < 1.0f) {
    carControllPanel->alpha += 0.04f;
  } else {
    carControllPanel->alpha = 1.0f;
    flag_ChangeControllPanelAlpha = false;
  }
}

void UIController::stepDistance() {
  auto* road = RoadController::instance;
  if (!road || road->distance < 1.0f || !currentKm) return;
  char buf[hud_text::kBufferSize];
  hud_text::assign(currentKm->text, buf, hud_text::formatDistance(buf, road->distance));
}

void UIController::stepCoins() {
  const float count = static_cast<float>(goldGetCount);
  if (goldGetCountPre < count) {
    if (goldAddAniamiton) goldAddAniamiton->play();
    goldGetCountPre = std::min(goldGetCountPre + 1.0f, count);
  } else if (goldGetCount <= 0) {
    goldGetCount = 0;
    goldGetCountPre = 0.0f;
  } else {
    goldGetCountPre = std::max(goldGetCountPre - 1.0f, count);
  }
  setInt(goldCountShowLabel, static_cast<int64_t>(goldGetCountPre));
}

void UIController::playNewBest(bool withSound) {
  if (newBestAnimation) {
    newBestAnimation->setSpeed(kClipNewBest, 1.0f);
    newBestAnimation->play();
  }
  if (withSound) playClip(AudioName::eatDaoJu);
  animationPlayOnce = true;
}

void UIController::stepNewBest() {
  if (!animationPlayOnce && goldGetCount > GameDate::bestScore) playNewBest(true);
}

void UIController::stepProtectCold() {
  if (!duringProtect || GameDate::protectCount < 1) return;
  if (InGame_ProtectColdTime >= 0.0f) {
    InGame_ProtectColdTime -= engine::Time::deltaTime();
    if (InGame_ProtectCold)
      InGame_ProtectCold->fillAmount = (kShieldCooldown - InGame_ProtectColdTime) * 37.113403f / 360.0f;
  } else if (InGame_ProtectCold) {
    InGame_ProtectCold->fillAmount = 1.0f;
  }
}

void UIController::stepButtonSteering() {
  if (GameDate::isAccMode) return;
  if (GameState::state != S::Play && GameState::state != S::Teaching) return;
  if (startObjAnimation && startObjAnimation->isPlaying()) return;
  Car* car = carCtrl ? carCtrl->currentCar : nullptr;
  if (!car) return;
  bool left = isLeftPress, right = isRightPress;
  // Keys, d-pad and stick add to the on-screen controls.
  if (auto* eng = engine::Engine::current()) {
    const float axis = CarController::readSteerInput(eng->input());
    left = left || axis <= -kStickButtonTravel;
    right = right || axis >= kStickButtonTravel;
  }
  if (left && !right) car->steeringBtnClick(true, false, false);
  else if (right && !left) car->steeringBtnClick(false, true, false);
  else car->steeringBtnClick(false, false, true);
}

void UIController::stepGoldRoll() {
  const float target = static_cast<float>(GameDate::goldAmounts);
  float& p = preToTalGoldCount;
  if (flagCalculateStepOnce && ((flagGoldCountToUp && p >= target) || (flagGoldCountToDown && p <= target))) {
    p = target;
    stopClip(AudioName::getGold);
    flagCalculateStepOnce = flagGoldCountToUp = flagGoldCountToDown = false;
  }
  auto fixStep = [this](float diff) {
    if (flagCalculateStepOnce) return;
    goldCountChangeStep = diff > 100.0f ? diff / 100.0f : 1.0f;
    flagCalculateStepOnce = true;
  };
  if (p < target) {
    if (flagGoldCountToDown && !flagGoldCountToUp) return;
    flagGoldCountToUp = true;
    fixStep(target - p);
    p += goldCountChangeStep;
    playClip(AudioName::getGold);
  } else if (p > target) {
    if (flagGoldCountToUp && !flagGoldCountToDown) return;
    flagGoldCountToDown = true;
    fixStep(p - target);
    p -= goldCountChangeStep;
    playClip(AudioName::getGold);
  }
}

// ============================================================== HUD operations

void UIController::UpdateLife() {
  if (ui_blood) ui_blood->updateBlood(carCtrl ? carCtrl->currentCar : CarController::playerCar());
}

void UIController::PlaySpeedUpAnimation() {
  show(speedUpObj);
  if (speedUpObjAnimation) speedUpObjAnimation->play();
  playClip(AudioName::switchSpeed);
}

void UIController::StopSpeedUpAnimation() {
  if (speedUpObjAnimation) speedUpObjAnimation->stop();
  hide(speedUpObj);
}

void UIController::onShiftUp(bool isOver) {
  const int level = RoadController::currentLevel;
  if (isOver) {
    setBandToLevel();
    return;
  }
  if (level < 1 || level >= 15) return;
  const float dt = engine::Time::deltaTime();
  currentLevelShowBaseSpeed += dt * static_cast<float>(showBaseSpeedList[level] - showBaseSpeedList[level - 1]);
  currentLevelShowTopSpeed += dt * static_cast<float>(showTopSpeedList[level] - showTopSpeedList[level - 1]);
}

void UIController::updateShowSpeed() {
  Car* car = carCtrl ? carCtrl->currentCar : nullptr;
  if (!car) return;
  const float v = CarController::carSpeed;
  const float b = car->currentBaseSpeed, t = car->currentTopSpeed;
  const float lo = currentLevelShowBaseSpeed, hi = currentLevelShowTopSpeed;
  if (v >= b && t > b) showSpeedf = lo + (v - b) / (t - b) * (hi - lo);
  else if (v >= b) showSpeedf = lo;
  else showSpeedf = b > 0.0f ? v / b * lo : 0.0f;
}

void UIController::updateScore() {
  auto* road = RoadController::instance;
  if (!road) return;
  const float d = road->distance;
  const float a = std::clamp((showSpeedf - currentLevelShowBaseSpeed) / 10.0f + 1.0f, 1.0f, 5.0f);
  score += accelerateRoadDouble * ((d - preDistance) * a * 1.5f / 5.0f);
  preDistance = d;
  bestRunScore = std::max(bestRunScore, score);
  const auto& history = GameDate::scoreHistroy;
  if (!history.empty() && !animationPlayOnce && score > static_cast<float>(history.front().Score)) playNewBest(false);
  setInt(currentScore, score > 0.0f ? static_cast<int64_t>(score) : 0);
}

// ============================================================== items and warnings

void UIController::showDaoju() {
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

void UIController::wudengClick() {
  if (GameState::state != S::Play && GameState::state != S::Teaching) return;
  const int count = GameDate::readwudengCount();
  if (count <= 0) return;
  setInt(InGame_WudengCount, count - 1);
  GameDate::savewudengCount(count - 1);
  if (ui_fog) ui_fog->forceToHide();
  playClip(AudioName::driveFog);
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
bool UIController::magnetCanChange() const { return ui_magnet && ui_magnet->canChange; }

void UIController::PlayWarning() {
  show(warningCenter);
  // A second warning runs its own blinker beside the first.
  startRoutine(Blinker(), kRoutineBlinker);
}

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

// ============================================================== controls

void UIController::ShowControllBtn() {
  if (carControllPanel) carControllPanel->alpha = 0.0f;
  if (GameDate::isAccMode) {
    hide(leftArrowBtn);
    hide(rightArrowBtn);
  } else {
    show(leftArrowBtn);
    show(rightArrowBtn);
  }
  show(InGame_WudengContainer);
  show(InGame_ProtectContainer);
  show(InGame_ChangeCamModeBtn);
  show(pauseBtn);
  flag_ChangeControllPanelAlpha = true;
}

void UIController::HideControllBtn() {
  isLeftPress = isRightPress = false;
  if (carControllPanel) carControllPanel->alpha = 0.0f;
}

void UIController::ChangeCameraModeBtnClick() {
  if (auto* cam = CameraMode::instance) cam->ChangeCameraMode();
}

void UIController::playPassGoldReward(int whichClip) {
  playClip(whichClip == 0 ? AudioName::carPass1 : whichClip == 1 ? AudioName::carPass2 : AudioName::carPass3);
}

// ============================================================== pause

int UIController::subscribePause(PauseDelegate fn) {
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
  std::erase_if(next, [id](const auto& e) { return e.first == id; });
  pauseEvent_ = std::move(next);
}
void UIController::unsubscribeHidePause(int id) {
  auto next = hidePauseEvent_;
  std::erase_if(next, [id](const auto& e) { return e.first == id; });
  hidePauseEvent_ = std::move(next);
}
void UIController::notify(std::vector<std::pair<int, std::function<void()>>>& list) {
  // The list as it is now: subscriptions changed by a subscriber count from next time.
  const auto snapshot = list;
  for (const auto& e : snapshot)
    if (e.second) e.second();
}

void UIController::Pause_PauseBtnClick() { startRoutine(PauseAfterDelay(), kRoutinePause); }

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
  co_await engine::wait_seconds(kPauseDelay);
  // Dropped in Over, and while already paused (the state to resume would be lost).
  if (GameState::state == S::Over || GameState::state == S::Pause || GameState::state == S::Null) co_return;
  fade();
  if (carControllPanel) carControllPanel->alpha = 0.0f;
  HideControllBtn();
  GameState::pauseNow();
  if (auto* a = audio()) {
    a->musicPause();
    a->muteClipTrue();
  }
  pausePairs();
  show(GameWindow_Pause);
  notify(pauseEvent_);
}

void UIController::HidePause() {
  fade();
  GameState::resume();
  if (carControllPanel) carControllPanel->alpha = 1.0f;
  ShowControllBtn();
  if (auto* a = audio()) {
    if (GameDate::isMusicing) a->musicPlay();
    else a->musicStop();
    if (GameDate::isSounding) {
      a->muteClipFalse();
      playClip(AudioName::speedUp);
    } else {
      a->stopAllClip();
    }
  }
  hide(GameWindow_Pause);
  notify(hidePauseEvent_);
}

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
  if (auto* g = GameController::instance) g->retry();
  else retry();
}

void UIController::Pause_MenuBtnClick() {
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
    if (GameDate::isSounding) a->muteClipFalse();
    a->stopAllClip();
  }
  saveGoldGet();
  UI_playing::currentScene = CurrentSceneName::Main;
  startLoadingHall();
}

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

void UIController::onBackKey() {
  if (sceneToload) return;
  if (shown(GameWindow_Pause)) {
    HidePause();
    return;
  }
  if (shown(GameWindow_GameOver) || shown(GameWindow_RateDialoge)) return;
  const S s = GameState::state;
  if (s == S::Play || s == S::Tutorial || s == S::Teaching || s == S::Crash || s == S::Recover)
    Pause_PauseBtnClick();
}

// ============================================================== end of a run

void UIController::JudgeNewBest() {
  if (goldGetCount > GameDate::bestScore) GameDate::saveBestScore(goldGetCount > 0 ? goldGetCount : 0);
}

void UIController::saveGoldGet() { run_ledger::RunCoins::credit(goldGetCount); }

void UIController::addHistoryEntry() {
  GameDate::saveHistoryScore(score > 0.0f ? static_cast<int>(score) : 0, GameDate::EquippedCarName);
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
  show(GameWindow_GameOver);
  playClip(AudioName::gameOver);
}

void UIController::GameOver_RestartOnClick() {
  fade();
  if (auto* a = audio()) a->stopAllClip();
  if (auto* g = GameController::instance) g->retry();
  else retry();
}

void UIController::leaveForHall(bool changeMusic, int sceneName) {
  if (!sceneLoadOnce) return;
  if (auto* pools = AllSpawnPoolRoot::instance) {
    pools->retry();
    pools->resetPlayer();
  }
  if (auto* a = audio()) {
    a->stopAllClip();
    if (changeMusic) a->ChangeMusicClip();
  }
  addHistoryEntry();
  UI_playing::currentScene = static_cast<CurrentSceneName>(sceneName);
  startLoadingHall();
}

void UIController::GameOver_MenuBtnClick() { leaveForHall(true, static_cast<int>(CurrentSceneName::Main)); }
void UIController::GameOver_ShopBtnClick() { leaveForHall(false, static_cast<int>(CurrentSceneName::Choose)); }

void UIController::startLoadingHall() {
  show(GameWindow_Loading);
  rotateSpeed = 0;
  sceneToload = true;
  startRoutine(loadScene(), kRoutineLoad);
  sceneLoadOnce = false;
}

engine::Routine UIController::loadScene() {
  async = gameObject().world().loadSceneAsync(kHallScene);
  async->allowSceneActivation = false;
  flag_jindu = LoadCount::target(*async);
  flag_displayjindu = 0.0f;
  while (!LoadCount::step(*async, flag_jindu, flag_displayjindu)) co_await engine::wait_end_of_frame();
  async->allowSceneActivation = true;
}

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

// ============================================================== read-outs for tools

const char* UIController::openWindow() const {
  if (shown(GameWindow_Loading)) return "loading";
  if (shown(GameWindow_Pause)) return "pause";
  if (shown(GameWindow_RateDialoge)) return "rate";
  if (shown(GameWindow_GameOver)) return "gameover";
  return "none";
}

void UIController::describe(engine::JsonWriter& out) const {
  out.field("score", score);
  out.field("goldGetCount", goldGetCount);
  out.field("window", std::string_view(openWindow()));
  out.field("duringProtect", duringProtect);
  out.field("isLeftPress", isLeftPress);
  out.field("isRightPress", isRightPress);
}
