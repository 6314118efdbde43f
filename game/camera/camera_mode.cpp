#include "game/camera/camera_mode.h"

#include "engine/anim/animation.h"
#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/data/game_date.h"

using engine::Quat;
using engine::Vec3;

int CameraMode::currentMode() {
  const int m = GameDate::CameraMode;
  return (m >= 0 && m < kModeCount) ? m : kDefaultMode;
}

void CameraMode::start() {
  registerInstance();
  CarCamera::instance = this;
  camAnimation = gameObject().getComponent<engine::Animation>();
  speed = gameObject().findDeep("FxSpeed_color");
  // The car may have reset (and asked for resetCam) before this camera registered; the
  // camera's starting pose is its framing's resting pose either way.
  resetCam();
}

void CameraMode::update() {
  // No on-screen framing button on desktop yet: C does what "ChangeCameraModeBtn" does.
  if (engine::Engine* eng = engine::Engine::current())
    if (eng->input().keyDown(engine::Key::C)) ChangeCameraMode();
}

void CameraMode::lateUpdate() {
  const float s = engine::Time::smoothDeltaTime();
  const int mode = currentMode();
  auto& t = transform();

  // The target rebuilt below takes effect in the next frame.
  t.setRotation(engine::slerp(t.rotation(), targetRot, kRotationRate * s));
  const Vec3& e = CamRotShake[mode];
  targetRot = engine::eulerDegrees(e.x, e.y + shakeY, 0.0f);

  // Sideways only: height and depth stay those of the framing (the car never moves in depth).
  const Vec3 goal(carPrePosition + targetPos.x, targetPos.y, targetPos.z);
  t.setPosition(engine::lerp(t.position(), goal, kPositionRate * s));

  if (Car* car = CarController::playerCar()) carPrePosition = car->transform().position().x;
}

void CameraMode::resetCam() {
  HideSpeedEffect();
  StopShakeCam();
  const int mode = currentMode();
  targetPos = CamPosArray[mode];
  transform().setPosition(targetPos);
  targetRot = CamRotArray[mode];
  transform().setRotation(targetRot);
  carPrePosition = transform().position().x;
}

void CameraMode::ChangeCameraMode() {
  // From the framing on show, so a damaged saved index moves on to 0 like framing 2 does.
  const int mode = (currentMode() + 1) % kModeCount;
  GameDate::saveCameraMode(mode);
  targetPos = CamPosArray[mode];
  targetRot = CamRotArray[mode];
}

void CameraMode::StopShakeCam() {
  if (camAnimation) camAnimation->stop();
  shakeX = 0.0f;
  shakeY = 0.0f;
}

void CameraMode::ShowSpeedEffect() {
  if (speed) speed->setActive(true);
}

void CameraMode::HideSpeedEffect() {
  if (speed) speed->setActive(false);
}

void CameraMode::describe(engine::JsonWriter& out) const {
  out.field("mode", currentMode());
  out.field("speedEffect", speed != nullptr && speed->activeSelf());
}
