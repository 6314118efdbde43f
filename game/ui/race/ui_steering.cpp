// The race interface's steering input: the controls that fade in after the countdown, the
// on-screen arrows and screen halves, keys and gamepad merged into the one steering request
// the car gets per frame in button mode (or into the lane taps of lane-tap steering), and
// the camera framing button.
#include "game/ui/race/ui_controller.h"

#include "engine/anim/animation.h"
#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/widgets.h"
#include "game/camera/camera_mode.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/data/control_settings.h"
#include "game/data/game_date.h"
#include "game/shared/game_state.h"
#include "game/ui/race/ui_controller_parts.h"

using S = GameState::State;
using namespace ui_controller_parts;

// ============================================================== controls

engine::Routine UIController::ShowControlsLater() {
  co_await engine::wait_seconds(kControlsDelay);
  showDaoju();
  ShowControllBtn();
}

void UIController::stepTouchSteering() {
  // Button steering only: the right arrow is there.
  if (!rightArrowBtn || !rightArrowBtn->gameObject().activeInHierarchy()) return;
  auto* eng = engine::Engine::current();
  if (!eng) return;
  const engine::InputState& in = eng->input();
  if (ControlSettings::steeringMode() == SteeringMode::LaneTaps) {
    stepTouchLaneTaps(in);
    return;
  }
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

void UIController::stepTouchLaneTaps(const engine::InputState& in) {
  // Each finger that comes down on a screen half, off the controls, is one lane that way;
  // keeping it there, or sliding it, asks for nothing more.
  for (int i = 0; i < in.touchCount; ++i) {
    const engine::Touch& t = in.touches[i];
    if (t.phase != engine::TouchPhase::Began) continue;
    if (engine::hitTest(gameObject().world(), t.position, in.screenWidth, in.screenHeight).object) continue;
    laneTapsPending_ += static_cast<int>(t.position.x) <= in.screenWidth / 2 ? -1 : 1;
  }
}

void UIController::LaneArrowPress(int dir) {
  if (ControlSettings::steeringMode() == SteeringMode::LaneTaps) laneTapsPending_ += dir < 0 ? -1 : 1;
}

void UIController::stepLaneSteering() {
  int taps = laneTapsPending_;
  laneTapsPending_ = 0;
  // Read every frame, so that a stick already pushed when steering begins counts once.
  if (auto* eng = engine::Engine::current()) taps += CarController::readLaneTaps(eng->input(), laneStickWas_);
  // Taps while the car is not driven (the countdown, a wreck) are dropped, not saved up.
  if (GameState::state != S::Play && GameState::state != S::Teaching) return;
  if (startObjAnimation && startObjAnimation->isPlaying()) return;
  Car* car = carCtrl ? carCtrl->currentCar : nullptr;
  if (!car) return;
  car->laneTaps(taps);
  car->steeringLanes();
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

void UIController::stepButtonSteering() {
  if (GameDate::isAccMode) return;
  if (ControlSettings::steeringMode() == SteeringMode::LaneTaps) {
    stepLaneSteering();
    return;
  }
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
