// The player car's contacts (wreck by traffic, road block or rail; the red frame at the
// road's edge), the crash timer, putting the car back, the grace period and the shield,
// and the visual toggles other subsystems switch on the car.
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_controller.h"
#include "game/car/car.h"
#include "game/car/car_brake_effect_controller.h"
#include "game/car/car_camera.h"
#include "game/car/car_controller.h"
#include "game/car/crash_partner.h"
#include "game/car/player_car_head_lights.h"
#include "game/data/game_date.h"
#include "game/shared/game_state.h"
#include "game/shared/race_flow.h"
#include "game/shared/race_interface.h"
#include "game/shared/scene_fade_in.h"

using engine::Vec3;
using S = GameState::State;

namespace {
constexpr int kRockOrSideHit = 3;  // the crash sound of a road block or the rail
}

// ------------------------------------------------------------------ contacts

void Car::onTriggerEnter(engine::GameObject& other) {
  // A wrecked car takes no further contacts, so one accident that touches several things costs one
  // life. The flag comes back only when the car is put back.
  if (!isAlive) return;
  if (other.tag == "AI" || other.tag == "Rock") crash(true, other, true);
  else if (other.tag == "Side") crash(false, other, true);
  else if (other.tag == "LimitSide") {
    if (RaceInterface::instance) RaceInterface::instance->showHongKuang();
  }
}

// Unlike the entry handler this one does not test isAlive.
void Car::onTriggerExit(engine::GameObject& other) {
  // Also while wrecked: the frame must not stay up once the car has left the strip.
  if (other.tag == "LimitSide" && RaceInterface::instance) RaceInterface::instance->hideHongKuang();
}

void Car::onCollisionEnter(const engine::Collision& c) {
  // A contact whose other object is gone has no tag to read and is ignored.
  if (!isAlive || !c.gameObject) return;
  const engine::GameObject& other = *c.gameObject;
  if (other.tag == "AI" || other.tag == "Rock") crash(true, other, false);
  else if (other.tag == "Side") crash(false, other, false);
}

// Turns the car from a self-placed body into a thrown one, takes a life and starts the crash
// timer. headOn picks a forward tumble over a sideways push; byTrigger says the contact came
// through a trigger box, which then has to be made solid.
void Car::crash(bool headOn, const engine::GameObject& other, bool byTrigger) {
  // Set before anything else, so that contacts reported while the car tumbles return early in both
  // handlers.
  isAlive = false;
  GameDate::internalVibrate();
  blood -= 1;
  if (RaceInterface::instance) RaceInterface::instance->UpdateLife();
  // Everything is silenced before the crash clip starts; the other way round the crash sound would
  // be cut off too.
  if (AudioController::instance) AudioController::instance->stopAllClip();
  if (auto* audio = AudioController::instance) {
    if (other.tag == "AI") {
      if (const CrashPartner* ai = other.getComponent<CrashPartner>()) {
        const int t = ai->crashSize();
        // Sizes 0 to 2 serve directly as the sound choice. For another size, or traffic without a
        // CrashPartner, the previous choice stays.
        if (t >= 0 && t <= 2) audio->playWhichHit = t;
      }
    } else {
      audio->playWhichHit = kRockOrSideHit;
    }
  }
  if (AudioController::instance) AudioController::instance->playClip(AudioName::crash);

  // Read now because carSpeed is set to zero further down, and the strength of the throw depends
  // on it.
  const float v = CarController::carSpeed;
  crashPreSpeed = v;
  if (shadow) shadow->setActive(false);
  auto* body = gameObject().getComponent<engine::Rigidbody>();
  if (body) {
    // A kinematic body ignores forces, so it has to become dynamic and lose its constraints before
    // the push below.
    body->setKinematic(false);
    body->setUseGravity(true);
    body->setConstraints(engine::None);
  }
  if (byTrigger)
    if (auto* box = gameObject().getComponent<engine::BoxCollider>()) box->setTrigger(false);

  // The sixth gear's speed is the full-speed mark: r is 0 at standstill and 1 at that speed. A top
  // of zero gives r = 0 instead of a division by zero, which leaves just the constant parts of the
  // throw.
  const float top = static_cast<float>(gearSpeedPairs[5].second);
  const float r = top > 0.0f ? v / top : 0.0f;
  Vec3 dv, dw;
  if (headOn) {
    // At half of top speed r is 0.5, giving 6.5 up and 4.5 forward with a pitch of 55; at r = 1 it
    // is 10, 7 and 100.
    dv = Vec3(0.0f, 7.0f * r + 3.0f, 5.0f * r + 2.0f);
    dw = Vec3(90.0f * r + 10.0f, 0.0f, 0.0f);
  } else if (transform().localPosition().x < 0.0f) {
    // A car left of the centre line is pushed towards positive x, back over the road: at r = 1 by
    // 12 sideways and 7 up, with a yaw of 20.
    dv = Vec3(10.0f * r + 2.0f, 5.0f * r + 2.0f, 0.0f);
    dw = Vec3(0.0f, 15.0f * r + 5.0f, 0.0f);
  } else {
    dv = Vec3(-(10.0f * r + 2.0f), -(5.0f * r + 2.0f), 0.0f);
    dw = Vec3(0.0f, -(15.0f * r + 5.0f), 0.0f);
  }
  if (body) {
    // VelocityChange adds to the velocity directly, so the numbers above hold whatever the body's
    // mass is.
    body->addForce(dv, engine::ForceMode::VelocityChange);
    body->addTorque(dw, engine::ForceMode::VelocityChange);
  }

  waitCrash();
  requestGameState(S::Crash);
  CarController::carSpeed = 0.0f;
  hideProtect();
  hideRepairRightNow();
  if (stopLight) stopLight->setActive(true);
  if (CarCamera::instance) CarCamera::instance->StopShakeCam();
  // CarController::update holds back changes to the flame state while one of these is set; left
  // on, they would carry over into the drive after the recovery.
  if (auto* ctrl = CarController::instance) ctrl->isCarInAccelerate = ctrl->isCarInDecelerate = false;
}

// ------------------------------------------------------------------ crash timer

void Car::waitCrash() {
  // A timer still waiting is dropped first, so that a single one decides what follows the crash.
  stopRoutine(kCrashRoutine);
  startRoutine(waitFuncWaitCrash(), kCrashRoutine);
}

// If the race has left the Crash state during the wait, for instance through a restart, the timer
// does nothing. Otherwise the life already taken in crash() decides: going from 1 to 0 ends the
// game, from 3 to 2 puts the car back.
engine::Routine Car::waitFuncWaitCrash() {
  co_await engine::wait_seconds(kCrashSeconds);
  if (GameState::state != S::Crash) co_return;
  if (blood <= 0) {
    if (RaceFlow::instance) RaceFlow::instance->gameOver();
  } else {
    recover();
  }
}

// ------------------------------------------------------------------ putting the car back

void Car::recover() { putBack(false); }
void Car::rePair() { putBack(true); }

// Common path for going on after a crash and for a repair. A repair refills the lives, keeps
// carRush and carBrake and skips the fade; the rest is the same for both.
void Car::putBack(bool repair) {
  if (!repair)
    if (auto* fade = SceneFadeIn::instance) fade->reset(0.3f);
  if (CarCamera::instance) CarCamera::instance->resetCam();
  step = 0.0f;
  for (auto* w : {wheel_L, wheel_R, wheel_B})
    if (w) w->transform().setLocalRotation(engine::identityQuat());
  if (shadow) shadow->setActive(true);
  if (stopLight) stopLight->setActive(false);
  if (repair) {
    // Refilled before the interface is told, so that the update follows the new count.
    blood = originBlood;
    if (RaceInterface::instance) RaceInterface::instance->UpdateLife();
  }
  isAlive = true;
  recover_Zoffset = -10.0f;
  if (!repair) carRush = carBrake = 0.0f;
  steeringAngle = 0.0f;
  // The car returns to the middle of the road, ten units behind birthPos: with birthPos at 5 it
  // stands at z = -5.
  transform().setPosition(Vec3(0.0f, 0.2f, birthPos + recover_Zoffset));
  transform().setRotation(engine::identityQuat());
  // Gravity and the speed left from the tumble must go, or the car would drift away from the place
  // just given to it.
  resetBody();
  carState = carPreState = carStateCache = State_Null;
  if (_animation) {
    _animation->stop();
    _animation->play("car_Recover");
  }
  requestGameState(S::Recover);
  // Ends a shield first, then opens a new grace period, so the car comes back protected by the
  // timed hold alone.
  hideProtect();
  showRepair();
  // The queue, its index and preAllOfGravities are cleared together, so that no readings from
  // before the wreck remain.
  for (int& g : gravityQueue) g = 0;
  gravityQueueIndex = 0;
  preAllOfGravities = 0;
  // The reset lane is the centre one, matching x = 0 above. A slide left unfinished would still
  // aim at its old lane.
  laneTween.reset();
  if (AudioController::instance) AudioController::instance->playClip(AudioName::speedUp);
}

// Takes back what crash() did to the body. Motion is zeroed while the body is still dynamic, and
// kinematic comes last.
void Car::resetBody() {
  auto* body = gameObject().getComponent<engine::Rigidbody>();
  if (body) {
    body->setUseGravity(false);
    body->setVelocity(Vec3(0.0f));
    body->setAngularVelocity(Vec3(0.0f));
    body->setConstraints(engine::FreezePositionY | engine::FreezeRotationX);
    // The car places itself by its steering each frame: a kinematic body follows those
    // writes and still reports its contacts.
    body->setKinematic(true);
  }
  if (auto* box = gameObject().getComponent<engine::BoxCollider>()) box->setTrigger(false);
}

// ------------------------------------------------------------------ grace period and shield
// The shield and the grace period each hold the switch that lets traffic and road blocks
// pass through the car; the car is vulnerable again only once neither holds it. A crash
// and a reset end both.

void Car::applyProtection() {
  // Reads the combined result of both holds, so it has to run after each change of isGraceOn or
  // isShieldOn.
  if (auto* physics = engine::BulletPhysics::current())
    for (int layer : kProtectedLayers) physics->ignoreLayerCollision(kPlayerLayer, layer, isProtected());
}

void Car::showRepair() {
  isGraceOn = true;
  applyProtection();
  // A second call restarts the full time; without the cancel the first call's timer would end the
  // new period early.
  cancelInvoke("hideRepair");
  invoke("hideRepair", kRepairSeconds, [this] {
    isGraceOn = false;
    applyProtection();
  });
}

// Ends the grace period before its time. The pending timer goes too, so it cannot fire into a
// later period.
void Car::hideRepairRightNow() {
  cancelInvoke("hideRepair");
  if (RaceInterface::instance) RaceInterface::instance->HideRepair();
  if (carRepair) carRepair->setActive(false);
  isGraceOn = false;
  applyProtection();
}

// No timer runs here: the shield lasts until hideProtect() is called, and a running grace period
// is left alone.
void Car::showProtect() {
  if (RaceInterface::instance) RaceInterface::instance->ShowRepair();
  if (carRepair) carRepair->setActive(true);
  isShieldOn = true;
  applyProtection();
}

void Car::hideProtect() {
  if (carRepair) carRepair->setActive(false);
  isShieldOn = false;
  applyProtection();
}

// ------------------------------------------------------------------ visual toggles

void Car::showBrake() {
  if (stopLight) stopLight->setActive(true);
  // Marks are laid at the world position of each rear wheel the car has.
  if (auto* marks = CarBrakeEffectController::instance)
    for (auto* wheel : {wheel_Back_L, wheel_Back_R})
      if (wheel) marks->InitEffect(wheel->transform().position());
}

void Car::hideBrake() {
  // Marks already laid are left to run out by themselves.
  if (stopLight) stopLight->setActive(false);
}

void Car::showMangetEffect() {
  if (magnetEffect) magnetEffect->setActive(true);
}

void Car::hideMangetEffect() {
  if (magnetEffect) magnetEffect->setActive(false);
}

void Car::ShowHeadLight() {
  if (!lights_headlights) return;
  // With the fading component the beams come in gradually; without it the whole object is switched
  // at once.
  if (auto* l = lights_headlights->getComponent<PlayerCarHeadLights>()) l->Show();
  else lights_headlights->setActive(true);
}

void Car::HidehHeadLight() {
  if (!lights_headlights) return;
  if (auto* l = lights_headlights->getComponent<PlayerCarHeadLights>()) l->Hide();
  else lights_headlights->setActive(false);
}
