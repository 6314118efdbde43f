/*
 * Turns speed requests and steering input into the shared CarController::carSpeed and the car's
 * pose. Requests collect in carStateCache through setCarState(); lateUpdate() commits the winner
 * and fires its sounds and interface calls, and update() then moves the speed by the committed
 * state's rule on each Play frame. Those rules work between a base and a top speed, which
 * shiftUp() raises. The three steering schemes share steeringAngle and write x and rotation, while
 * update() rebuilds the depth from its offsets. reset() must have run before any of this, as it
 * fills the speed limits from the gear table.
 */
#include "game/car/car.h"

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_controller.h"
#include "game/car/car_camera.h"
#include "game/car/car_controller.h"
#include "game/car/player_car_head_lights.h"
#include "game/shared/game_state.h"
#include "game/shared/race_interface.h"

using engine::Quat;
using engine::Time;
using engine::Vec3;
using S = GameState::State;

namespace {
// Boost and slow strips close their gap at 2.5 times a speed span per second.
constexpr float accelerationOnAccelerationRoad = 2.5f;
constexpr float accelerationOnDecelerationRoad = 2.5f;
// The boost strip's target lies this far above the gear's top speed.
constexpr float kExtremeAboveTop = 25.0f;

// With no controller present the car counts as accelerating and not braking, so the speed rules
// still work without one.
bool controllerSpeedUp() { return CarController::instance ? CarController::instance->isSpeedUp : true; }
bool controllerBrike() { return CarController::instance ? CarController::instance->isBrike : false; }
}  // namespace

Car::Car() : gearSpeedPairs(CarTuning{}.gearSpeedPairs) {}

// Must come before start(): the first start() or reset() stores blood as the full count, and a
// later change to blood is overwritten by the next reset. A table that is too short is skipped,
// but the other values still apply.
void Car::applyTuning(const CarTuning& t) {
  // The crash impulses and the speed gauge read the sixth gear: a shorter table is not usable.
  if (t.gearSpeedPairs.size() >= 6) gearSpeedPairs = t.gearSpeedPairs;
  speedUpSensitivity = t.speedUpSensitivity;
  deceleration = t.deceleration;
  sensitivity = t.sensitivity;
  blood = t.blood;
}

void Car::findParts() {
  auto& o = gameObject();
  wheel_L = o.findDeep("veh_wheel_fl");
  wheel_R = o.findDeep("veh_wheel_fr");
  wheel_B = o.findDeep("veh_wheel_b");
  wheel_Back_L = o.findDeep("Wheel_Back_L");
  wheel_Back_R = o.findDeep("Wheel_Back_R");
  stopLight = o.findDeep("lights_stop");
  lights_headlights = o.findDeep("lights_headlights");
  shadow = o.findDeep("veh_shadow");
  _danqiController = o.findDeep("danqiController");
  initPoint_front = o.findDeep("InitPoint_Front");
  magnetEffect = o.findDeep("magnetEffect");
  carRepair = o.findDeep("carRepair");
  _animation = o.getComponent<engine::Animation>();
}

void Car::start() {
  // Before reset(), which already switches the shadow, lights and wheels through these pointers.
  findParts();
  if (!isInit) {
    originBlood = blood;
    isInit = true;
  }
  reset();
}

void Car::reset() {
  if (CarCamera::instance) CarCamera::instance->resetCam();

  step = 0.0f;
  for (auto* w : {wheel_L, wheel_R, wheel_B})
    if (w) w->transform().setLocalRotation(engine::identityQuat());

  if (shadow) shadow->setActive(true);
  if (stopLight) stopLight->setActive(false);
  if (lights_headlights) {
    if (auto* l = lights_headlights->getComponent<PlayerCarHeadLights>()) l->reset();
    else lights_headlights->setActive(false);
  }

  // The same guard as in start(), for a reset() that arrives first. The full count is taken once;
  // taking it again after a loss would make the reduced count the new maximum.
  if (!isInit) {
    originBlood = blood;
    isInit = true;
  }
  hideProtect();
  hideRepairRightNow();

  // Has to match the z set below: update() rebuilds z from birthPos plus the two offsets, so a
  // different value would make the car jump on the next driving frame.
  birthPos = 6.0f;
  recover_Zoffset = carRush = carBrake = steeringAngle = 0.0f;
  transform().setPosition(Vec3(0.0f, 0.2f, 6.0f));
  transform().setRotation(engine::identityQuat());
  resetBody();

  isAlive = true;
  blood = originBlood;
  if (RaceInterface::instance) RaceInterface::instance->UpdateLife();

  shiftUpExIndex = 0;
  gearIndex = 0;
  currentBaseSpeed = static_cast<float>(gearSpeedPairs[0].first);
  currentTopSpeed = static_cast<float>(gearSpeedPairs[0].second);
  CarController::carSpeed = 0.0f;

  // With the default table gear 0 gives 20 and 35, so the strips work between 20 and 60.
  extremeLowSpeed = currentBaseSpeed;
  extremeHighSpeed = currentTopSpeed + kExtremeAboveTop;
  // All three together, so lateUpdate() sees no change and plays no leaving effects for the old
  // state. The null priority of 0 also lets any real request in this same frame win.
  carState = carPreState = carStateCache = State_Null;

  // The ring and its running sum are cleared as a pair; steering() only ever adds differences to
  // the sum, so a leftover would bias the tilt for good.
  for (int& g : gravityQueue) g = 0;
  gravityQueueIndex = 0;
  preAllOfGravities = 0;
  laneTween.reset();
  if (_animation) _animation->stop();
}

// ------------------------------------------------------------------ per frame

void Car::update() {
  const S st = GameState::state;
  if (st == S::Null || st == S::UI) return;
  const float dt = Time::deltaTime();

  if (st == S::Teaching || st == S::Play || st == S::Recover || st == S::Tutorial) {
    // In Crash and Over the depth is left alone.
    Vec3 p = transform().position();
    p.z = birthPos + carRush + recover_Zoffset;
    transform().setPosition(p);
  }

  if (st == S::Play) {
    // The committed state stays until another request replaces it, so one request works on for
    // many frames. Brake (6) has no rule here: its speed is set once on entry and then held.
    switch (carState.first) {
      case 0: speedUpImp(dt); break;
      case 1: slowDownImp(dt); break;
      case 4: extremeSpeedUpImp(dt); break;
      case 5: extremeSlowDownImp(dt); break;
      default: break;
    }
  }

  // Per frame, not per second: the wheels roll with the speed as the frames go by.
  step += CarController::carSpeed * 0.5f;

  if (st == S::Crash || st == S::Over) {
    // Loses 1.5 degrees per frame: from 30 the wheels stand still on the 20th frame. The spin is
    // multiplied from the left, so it turns about the world's x axis whatever the wheel's own
    // pose.
    crashPreSpeed = crashPreSpeed > 0.0f ? crashPreSpeed - 1.5f : 0.0f;
    const Quat spin = glm::angleAxis(crashPreSpeed * engine::kDeg2Rad, Vec3(1.0f, 0.0f, 0.0f));
    for (auto* w : {wheel_L, wheel_R, wheel_B})
      if (w) w->transform().setRotation(spin * w->transform().rotation());
  }
}

void Car::lateUpdate() {
  // Only ids are compared, so repeating the current request does not restart its sounds.
  if (carStateCache.first == carState.first) return;
  carPreState = carState;
  carState = carStateCache;
  // A change applied in the frame the game pauses happens silently.
  if (GameState::state != S::Pause) onCarStateEnter();
}

void Car::onCarStateEnter() {
  AudioController* audio = AudioController::instance;
  switch (carState.first) {
    case 0:  // State_SpeedUp
      // Also brings the engine hum back after a strip, whose entry stopped all clips.
      if (audio) audio->playClip(AudioName::speedUp);
      break;
    case 4:  // State_ExtremeSpeedUp
      // Tells speedUpImp() that speed above the top came from a strip and should ease down, not
      // snap.
      isExtremeSpeedUpToSlowOver = false;
      if (RaceInterface::instance) RaceInterface::instance->onAccelerateRoadEnter();
      if (audio) audio->stopAllClip();
      if (audio) audio->playClip(AudioName::accelerate);
      break;
    case 5:  // State_ExtremeSlowDown
      if (audio) audio->stopAllClip();
      if (audio) audio->playClip(AudioName::decelerate);
      break;
    case 6:  // State_Brake
      CarController::carSpeed = currentBaseSpeed;
      break;
    default:
      break;
  }
  // Leaving effects come second: going from 4 to 5, the stopAllClip() above would otherwise cut
  // off the penqi clip started here.
  switch (carPreState.first) {
    case 4:
      if (RaceInterface::instance) RaceInterface::instance->onAccelerateRoadExit();
      if (audio) audio->stopClip(AudioName::accelerate);
      if (audio) audio->playClip(AudioName::penqi);
      break;
    case 5:
      if (audio) audio->stopClip(AudioName::decelerate);
      if (audio) audio->playClip(AudioName::penqi);
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------------ speed requests

void Car::speedUp() { setCarState(State_SpeedUp); }
void Car::slowDown(bool /*isBrike*/) { setCarState(State_SlowDown); }
void Car::extremeSpeedUp() { setCarState(State_ExtremeSpeedUp); }
void Car::extremeSlowDown() { setCarState(State_ExtremeSlowDown); }

// The first request at a new time replaces the cache whatever its priority; later ones at the same
// time need a strictly higher one. So speedUp() and extremeSpeedUp() in one frame give state 4 in
// either order, while between speedUp() and slowDown() the first call wins.
void Car::setCarState(Pair s) {
  const double now = Time::time();
  if (std::fabs(timeStamp - now) >= 0.0001) {
    carStateCache = s;
    timeStamp = now;
  } else if (s.second > carStateCache.second) {
    carStateCache = s;
  }
}

// ------------------------------------------------------------------ speed rules

void Car::speedUpImp(float dt) {
  if (!controllerSpeedUp()) return;
  float& v = CarController::carSpeed;
  // In gear 0 the span is 15, so at sensitivity 0.1 the speed gains 1.5 per second and needs ten
  // seconds from 20 to 35.
  const float span = currentTopSpeed - currentBaseSpeed;
  if (v < currentTopSpeed) {
    v = std::min(v + speedUpSensitivity * dt * span, currentTopSpeed);
    // Once below the top speed the strip's excess is used up. The easing branch may step slightly
    // under the top; the next frame climbs back and, with this flag set, holds it there.
    isExtremeSpeedUpToSlowOver = true;
  } else if (isExtremeSpeedUpToSlowOver) {
    v = currentTopSpeed;
  } else {
    // Just off a boost strip: ease back down towards the top speed.
    v = std::max(v - speedUpSensitivity * dt * span, currentBaseSpeed);
  }
}

void Car::slowDownImp(float dt) {
  if (!controllerBrike()) return;
  float& v = CarController::carSpeed;
  // Gear 0 with deceleration 0.5 loses 7.5 per second, so 35 falls to 20 in two seconds. A speed
  // below the base is lifted to it at once.
  if (v > currentBaseSpeed) v = std::max(v - deceleration * dt * (currentTopSpeed - currentBaseSpeed), currentBaseSpeed);
  else v = currentBaseSpeed;
}

void Car::extremeSpeedUpImp(float dt) {
  float& v = CarController::carSpeed;
  // In gear 0 the gap is 40, so the speed gains 100 per second and goes from 20 to 60 in 0.4
  // seconds.
  if (v < extremeHighSpeed)
    v = std::min(v + accelerationOnAccelerationRoad * dt * (extremeHighSpeed - currentBaseSpeed), extremeHighSpeed);
  else
    v = extremeHighSpeed;
}

void Car::extremeSlowDownImp(float dt) {
  float& v = CarController::carSpeed;
  if (v > extremeLowSpeed)
    v = std::max(v - accelerationOnDecelerationRoad * dt * (currentTopSpeed - extremeLowSpeed), extremeLowSpeed);
  else
    v = extremeLowSpeed;
}

// ------------------------------------------------------------------ gears and recovery

bool Car::shiftUp() {
  const float dt = Time::deltaTime();
  const int n = static_cast<int>(gearSpeedPairs.size());
  const int g = gearIndex;
  if (g < n - 1) {
    const Pair next = gearSpeedPairs[g + 1];
    const Pair cur = gearSpeedPairs[g];
    // Called once per frame until it returns true. Only the base speed measures progress: 20 to 25
    // takes one second, with the top rising alongside. Where two gears share a base, as 30/45 and
    // 30/50 do, the first call completes the step and the top jumps.
    if (currentBaseSpeed < static_cast<float>(next.first)) {
      currentBaseSpeed += dt * static_cast<float>(next.first - cur.first);
      currentTopSpeed += dt * static_cast<float>(next.second - cur.second);
      return false;
    }
    currentBaseSpeed = static_cast<float>(next.first);
    // The strip limits move only when a step completes; during the climb they keep the previous
    // gear's values.
    extremeLowSpeed = currentBaseSpeed;
    gearIndex = g + 1;
    currentTopSpeed = static_cast<float>(next.second);
    extremeHighSpeed = currentTopSpeed + kExtremeAboveTop;
    return true;
  }
  // Past the last gear come nine extra steps of 2, about a second each. From 35/60 the first leads
  // to 37/62 and the ninth to 53/78; after that each call returns true and changes nothing.
  if (shiftUpExIndex > shiftUpExCount - 1) return true;
  const Pair last = gearSpeedPairs[n - 1];
  const float target = static_cast<float>(last.first + shiftUpExValue * shiftUpExIndex + shiftUpExValue);
  if (currentBaseSpeed < target) {
    currentBaseSpeed += shiftUpExValue * dt;
    currentTopSpeed += shiftUpExValue * dt;
    return false;
  }
  currentBaseSpeed = target;
  extremeLowSpeed = target;
  currentTopSpeed = static_cast<float>(last.second + shiftUpExValue * shiftUpExIndex + shiftUpExValue);
  extremeHighSpeed = currentTopSpeed + kExtremeAboveTop;
  shiftUpExIndex += 1;
  return true;
}

bool Car::recoverSpeed(float needTime) {
  float& v = CarController::carSpeed;
  if (currentBaseSpeed > v) {
    const float dt = Time::deltaTime();
    // A linear climb that takes needTime from standstill and less from a higher speed. The frame
    // that reaches the base still returns false; the next call reports true.
    v = std::min(v + dt * currentBaseSpeed / needTime, currentBaseSpeed);
    return false;
  }
  v = currentBaseSpeed;
  return true;
}

// ------------------------------------------------------------------ steering

void Car::updateXmoveFac() {
  const int top = gearSpeedPairs.back().second;
  const int half = top / 2;
  const float v = CarController::carSpeed;
  // Sideways agility grows with speed up to half the last gear's top, whatever gear is in use:
  // with a top of 60, speed 15 gives 50, and 30 or more gives 100.
  carXmoveFac = v <= static_cast<float>(half) ? v * 100.0f * 2.0f / static_cast<float>(top) : 100.0f;
}

float Car::tiltTarget() const {
  // The first division is an integer one and drops the remainder: a sum of 10 gives 2, then 0.025,
  // and a sum of 3 gives 0.
  return static_cast<float>(preAllOfGravities / gravityQueueCount) / static_cast<float>(sectionOfGravity);
}

void Car::turnBody(const Quat& target, float dt, bool interpolate) {
  if (interpolate) transform().setRotation(engine::slerp(transform().rotation(), target, dt * sensitivity));
  else transform().setRotation(target);
}

void Car::moveSideways(float dt) {
  const Quat q = glm::normalize(transform().rotation());
  const Vec3 p = transform().position();
  // The body's yaw drives the sideways motion, so turnBody() has to run first. q.y is about the
  // sine of half the yaw: at 7 degrees, sensitivity 20 and factor 100 the car moves some 7.3 units
  // per second.
  transform().setPosition(Vec3(p.x + q.y * dt * (sensitivity + carXmoveFac), 0.2f, p.z));
}

void Car::updateWheels() {
  const float qy = glm::normalize(transform().rotation()).y;
  for (auto* w : {wheel_L, wheel_R}) {
    if (!w) continue;
    const float wz = w->transform().localRotation().z;
    w->transform().setLocalRotation(engine::eulerDegrees(step, 150.0f * qy, wz));
  }
  if (wheel_B) wheel_B->transform().setLocalRotation(engine::eulerDegrees(step, 0.0f, 0.0f));
}

void Car::steering(const Vec3& g) {
  const float dt = Time::deltaTime();
  // Out-of-range or broken readings would overflow the integer sample.
  float gx = std::isfinite(g.x) ? std::clamp(g.x, -1000.0f, 1000.0f) : 0.0f;
  const int s = static_cast<int>(gx * static_cast<float>(sectionOfGravity));
  // Read before it is overwritten, so the sum can swap the oldest sample for the new one. A steady
  // tilt of 0.5 gives samples of 40 and targets of 0.125, 0.25, 0.375 and 0.5 over four frames.
  const int old = gravityQueue[gravityQueueIndex];
  gravityQueue[gravityQueueIndex] = s;
  gravityQueueIndex = (gravityQueueIndex + 1) % gravityQueueCount;
  preAllOfGravities += s - old;
  const float target = tiltTarget();

  updateXmoveFac();
  steeringAngle = engine::moveTowards(steeringAngle, target, sensitivity * dt);
  turnBody(engine::eulerDegrees(carBrake, steeringAngle * 20.0f, steeringAngle * 12.0f), dt, true);
  moveSideways(dt);
  updateWheels();
}

void Car::steeringBtnClick(bool isLeft, bool isRight, bool isNoControll) {
  const float dt = Time::deltaTime();
  updateXmoveFac();
  if (isLeft || isRight) {
    steeringAngle = engine::moveTowards(steeringAngle, isLeft ? -1.0f : 1.0f, sensitivity * dt);
    turnBody(engine::eulerDegrees(carBrake, steeringAngle * 7.0f, steeringAngle * 5.0f), dt, true);
    moveSideways(dt);
  } else if (isNoControll) {
    // The lerp alone only approaches zero, and the leftover yaw would keep the car creeping
    // sideways; below 0.001 it is cut to zero.
    if (std::fabs(steeringAngle) > 0.001f) steeringAngle = engine::lerp(steeringAngle, 0.0f, sensitivity * dt);
    else steeringAngle = 0.0f;
    turnBody(engine::eulerDegrees(carBrake, steeringAngle * 7.0f, steeringAngle * 5.0f), dt, false);
    moveSideways(dt);
  }
  updateWheels();
}

void Car::laneTaps(int taps) {
  const float x = transform().position().x;
  for (int i = 0; i < std::abs(taps); ++i) laneTween.tap(taps < 0 ? -1 : 1, x);
}

void Car::steeringLanes() {
  const float dt = Time::deltaTime();
  updateXmoveFac();
  const Vec3 p = transform().position();
  float share = 0.0f;
  // The tween supplies x itself, so the yaw here is only for looks; calling moveSideways() as well
  // would shift the car twice.
  const float x = laneTween.step(dt, p.x, share);
  // The body leans into the slide as button steering leans it, and is straight at rest.
  steeringAngle = share;
  turnBody(engine::eulerDegrees(carBrake, steeringAngle * 7.0f, steeringAngle * 5.0f), dt, false);
  transform().setPosition(Vec3(x, 0.2f, p.z));
  updateWheels();
}

void Car::describe(engine::JsonWriter& out) const {
  out.field("gear", gearIndex);
  out.field("base", currentBaseSpeed);
  out.field("top", currentTopSpeed);
  out.field("carState", static_cast<int>(carState.first));
  out.field("steeringAngle", steeringAngle);
  out.field("blood", blood);
}
