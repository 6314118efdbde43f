/*
 * Drives one pooled traffic car through cruising, lane changes, braking, crashes and removal.
 * reset() readies it, update() moves it and runs the current state once a frame, and fixedUpdate()
 * looks at the road event and at the other cars in AIController's list to choose the next state. A
 * lane change is first claimed in aiSteeringHelper, which other cars read when they judge their
 * own lanes; update() then blinks, plays the clip and takes the claimed lane over. Contacts wake
 * the physics body, and a hit by the player clears isAlive, after which update() no longer drives
 * the car.
 */
#include "game/traffic/ai.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/json.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/car/player_car_head_lights.h"
#include "game/pickups/car_hit_effect_controller.h"
#include "game/road/road_controller.h"
#include "game/shared/game_state.h"
#include "game/shared/race_interface.h"
#include "game/traffic/ai_controller.h"
#include "game/traffic/ai_creator.h"
#include "game/traffic/npc_pool_controller.h"
#include "game/traffic/road_event_view.h"
#include "game/traffic/traffic_accessories.h"

using engine::Time;
using engine::Vec3;
using S = GameState::State;

namespace {
constexpr int kRoadBlock = 2;  // RoadEx_Type.RoadBlock
constexpr float kThrownHeight = 8.0f;

Car* player() { return CarController::playerCar(); }

// timeWait's two corrections: no negative wait, and a long one becomes half a second.
float correctedWait(float t) {
  // Speeds of zero in the callers' divisions end up here: plus infinity becomes 0.5, while minus
  // infinity and NaN (which fails the > 0 test) become 0.
  if (!std::isfinite(t)) return t > 0.0f ? 0.5f : 0.0f;
  if (t < 0.0f) return 0.0f;
  // The result jumps at the limit: 0.8 stays 0.8 and 1.0 stays 1.0, but 1.5 becomes 0.5.
  if (t > 1.0f) return 0.5f;
  return t;
}
}  // namespace

// Index into the per-level tables distanceRangForSteeringTimeList and lightCountList. Levels past
// the last step keep using entry 5, so both tables need at least six entries.
int AI::levelIndex() { return std::clamp(RoadController::currentLevel, 0, 5); }

// ------------------------------------------------------------------ set-up

void AI::start() { init(); }

// Looks up the parts once per object; later calls return at once, so a reused car keeps the
// pointers. A part that is absent leaves its member as it was, which is why the uses below test
// for null.
void AI::init() {
  if (isInit) return;
  auto& o = gameObject();
  if (auto* body = o.findDeep("cheshen"))
    if (auto* r = body->getComponent<engine::MeshRenderer>()) aiLength = r->bounds().size().z;
  light_Stop = o.findDeep("lights_stop");
  if (auto* l = o.findDeep("tailLight_L")) tailLight_L = l->getComponent<engine::MeshRenderer>();
  if (auto* r = o.findDeep("tailLight_R")) tailLight_R = r->getComponent<engine::MeshRenderer>();
  if (auto* h = o.findDeep("lights_headlights")) lights_headlights = h->getComponent<PlayerCarHeadLights>();
  _animation = o.getComponent<engine::Animation>();
  _rig = o.getComponent<engine::Rigidbody>();
  car_changeRoadLaba = o.getComponent<Car_ChangeRodeLaba>();
  isInit = true;
}

// Expects the caller to have set aiSpeed, laneType and the position already: the cruising speed,
// the target lane and originPos are all copied from them here.
void AI::reset() {
  if (!isInit) init();
  gameObject().setActive(true);
  if (_rig) {
    _rig->setConstraints(engine::FreezePositionX | engine::FreezePositionY | engine::FreezeRotation);
    // A pooled car comes back at rest, whatever threw it last time.
    _rig->setVelocity(Vec3(0.0f));
    _rig->setAngularVelocity(Vec3(0.0f));
    // A cruising car is placed by its own driving every frame: until something touches it
    // it needs no simulation, only its contacts (see wakeBody).
    _rig->setKinematic(true);
  }
  if (_animation) _animation->stop();
  needSteering = true;
  isAlive = true;
  hasForceSlow = false;
  isPassCar = false;
  aiSteeringHelper.reset();
  // Assigned directly because setState() would also set steeringType to Null. The steering type
  // given to the car has to survive until the first cruising update, which tests it.
  aiState = State_Normal;
  steeringVariable = 0.0f;
  flagNeedResetSpeed = false;
  flagTimeToResetSpeed = 0.0f;
  timeToWaitRestartAgain = 0.0f;
  topSpeed = toSpeed = aiSpeed;
  targetLane = laneType;
  const Pairf range = distanceRangForSteeringTimeList[levelIndex()];
  distanceFromCarForSteering = engine::Random::shared().range(range.first, range.second);
  originPos = transform().localPosition();
  tailLightsOff();
  setStopLight(false);
  if (lights_headlights) {
    lights_headlights->reset();
    if (RoadController::instance && RoadController::instance->flagInTunnel) lights_headlights->Show();
  }
  flagHasCrashRock = isWaitOver = flagBehindCrashCar = false;
}

// ------------------------------------------------------------------ states

void AI::setState(int state) {
  if (state == aiState) return;
  if (state != State_Steering) {
    aiSteeringHelper.reset();
    steeringType = SteeringType::Null;
  }
  aiState = state;
  onStateEnter();
}

// The steering state adds its sideways offset to this x, so it has to be the position at the
// moment the state begins.
void AI::onStateEnter() { originPos = transform().localPosition(); }

// Gains one unit of speed per second whatever changeStep says: from 10 to 12 takes two seconds. A
// target at or below the current speed is taken over at once, and reaching it puts the brake light
// out.
bool AI::fastToSpeed(float target, float dt) {
  if (target - aiSpeed > 0.01f) {
    aiSpeed += dt;
    return false;
  }
  setStopLight(false);
  aiSpeed = target;
  return true;
}

// Loses changeStep units of speed per second. A step may carry the speed just below the target,
// and the next call then assigns the target itself; this is why update() can compare aiSpeed and
// toSpeed with ==.
void AI::slowToSpeed(float target, float dt) {
  if (aiSpeed - target > 0.01f) aiSpeed -= changeStep * dt;
  else aiSpeed = target;
}

void AI::backToCruising() {
  // Once back at cruising, reaching a target speed no longer counts as the end of a slowdown.
  flagNeedResetSpeed = true;
  toSpeed = topSpeed;
  changeStep = (topSpeed - aiSpeed) * (topSpeed - aiSpeed) / 40.0f;
  setState(State_Normal);
}

// Uses v²/2d, the even braking that removes the speed difference over the given distance: from 20
// to 10 over 25 units gives 100 / 50 = 2 per second. A zero distance counts as 1 to avoid dividing
// by zero, and the sign is ignored, so overlapping cars still get a usable rate.
void AI::CalChangeStep(float otherSpeed, float distance) {
  const float d = distance == 0.0f ? 1.0f : std::fabs(distance);
  changeStep = (otherSpeed - aiSpeed) * (otherSpeed - aiSpeed) / (2.0f * d);
}

// Plans to finish within half of the gap, leaving the other half as reserve. Slowing from 10 to 0
// with a gap of 20 gives 100 / 20 = 5 per second.
void AI::changeStepForGap(float target, float gap) { CalChangeStep(target, gap / 2.0f); }

// Halves the speed over about four units, since the factor 0.125 is 1 / (2 * 4). From 16 the
// target is 8 and the rate 64 * 0.125 = 8, so it takes one second.
void AI::forceSlow() {
  flagNeedResetSpeed = false;
  toSpeed = aiSpeed * 0.5f;
  setStopLight(true);
  changeStep = (toSpeed - aiSpeed) * (toSpeed - aiSpeed) * 0.125f;
  setState(State_ForceSlow);
  hasForceSlow = true;
}

// Only raises a flag here. fixedUpdate() turns it into State_Stop near the end of its step, so it
// overrides whatever that step decided about lanes and braking.
void AI::CheckOtherAIBehindMe() {
  flagBehindCrashCar = true;
  setStopLight(true);
}

// The first blink comes one second after flagTimeToResetSpeed was zeroed, with the brake light
// staying on until then. The timer then restarts from 0.5, so later blinks follow every half
// second.
void AI::blinkHazards(float dt) {
  flagTimeToResetSpeed += dt;
  if (flagTimeToResetSpeed >= 1.0f) {
    setStopLight(false);
    toggle(tailLight_L);
    toggle(tailLight_R);
    flagTimeToResetSpeed = 0.5f;
  }
}

// ------------------------------------------------------------------ per frame

void AI::update() {
  if (!isAlive) return;
  const float dt = Time::deltaTime();
  const float carSpeed = CarController::carSpeed;
  if (GameState::state != S::Pause) {
    transform().setLocalRotation(engine::identityQuat());
    Vec3 p = transform().localPosition();
    if (flagHasCrashRock) {
      p.z -= carSpeed * dt;  // it rides with the road now
    } else {
      // Eased towards where its own speed would take it: the design's car closes in on
      // the player by a tenth of a frame's worth per frame, which is how the traffic
      // keeps its slow, readable drift.
      const float zTarget = p.z + (aiSpeed - carSpeed) * dt;
      // With a frame of 0.02 s and a car 20 slower than the player, the target lies 0.4 back and
      // the factor is 0.2, so the car moves 0.08. The cap of 1 keeps frames longer than 0.1 s from
      // overshooting the target.
      p.z += (zTarget - p.z) * std::min(10.0f * dt, 1.0f);
    }
    transform().setLocalPosition(p);
  }

  switch (aiState) {
    case State_Normal:
      // The preset lane change gets one attempt per reset: needSteering is cleared below whether
      // or not steering() found a lane.
      if (steeringType != SteeringType::Null && needSteering && transform().localPosition().z < distanceFromCarForSteering) {
        if (steering()) {
          const Pairf range = distanceRangForSteeringTimeList[levelIndex()];
          distanceFromCarForSteering = engine::Random::shared().range(range.first, range.second);
          // The wait is worked out from the freshly drawn distance, not from the one that
          // triggered the change.
          CalCatchUpTime(distanceFromCarForSteering);
          setStopLight(false);
          horn();
          setState(State_Steering);
        }
        needSteering = false;
      }
      if (aiSpeed <= topSpeed) fastToSpeed(toSpeed, dt);
      else aiSpeed = topSpeed;
      break;

    case State_Steering: {
      // CalCatchUpTime() leaves this timer at 0, so the indicator switches in the first frame and
      // then once every oneLightTime.
      lightTimeFlag -= dt;
      if (lightTimeFlag < 0.0f) {
        lightTimeFlag = oneLightTime;
        toggle(steeringType == SteeringType::Left ? tailLight_L : tailLight_R);
      }
      timeWaitFlag -= dt;
      if (timeWaitFlag < 0.0f && !isWaitOver) {
        isWaitOver = true;
        if (_animation) _animation->play(steeringType == SteeringType::Right ? "Move_right" : "Move_left");
      }
      Vec3 lp = transform().localPosition();
      // The x comes from the entry position plus steeringVariable, while z keeps the value the
      // driving above has just set.
      transform().setLocalPosition(Vec3(originPos.x + steeringVariable, lp.y, lp.z));
      // The change is complete once the clip has been started and has stopped. Without an
      // Animation this holds as soon as the wait ends, and the drift in fixedUpdate() then brings
      // the car across.
      if (isWaitOver && !clipPlaying()) {
        tailLightsOff();
        // Has to come before the claim is dropped, or the car would still count as being in its
        // old lane.
        if (aiSteeringHelper) laneType = aiSteeringHelper->laneType;
        timeWaitFlag = timeWait;
        steeringType = SteeringType::Null;
        aiSteeringHelper.reset();
        steeringVariable = 0.0f;
        isWaitOver = false;
        lightTimeFlag = 0.0f;
        setStopLight(false);
        backToCruising();
      }
      break;
    }

    case State_Slow:
    case State_ForceSlow:
      slowToSpeed(toSpeed, dt);
      if (aiSpeed == toSpeed && !flagNeedResetSpeed) backToCruising();
      break;

    case State_Crash:
      flagTimeToResetSpeed += dt;
      slowToSpeed(toSpeed, dt);
      // A crashed car stays slow for at least five seconds after the contact, even if it reached
      // its target speed sooner.
      if (aiSpeed == toSpeed && !flagNeedResetSpeed && flagTimeToResetSpeed >= 5.0f) {
        setStopLight(false);
        backToCruising();
      }
      break;

    // There is no way out of this state by time or speed; the hazard lights go on blinking while
    // the car stands.
    case State_Stop:
      blinkHazards(dt);
      slowToSpeed(toSpeed, dt);
      break;

    case State_WaitToStartAgain: {
      blinkHazards(dt);
      slowToSpeed(toSpeed, dt);
      timeToWaitRestartAgain += dt;
      // Tries to get round the obstacle once every two seconds. The timer restarts after a failed
      // try too, so the lanes are not searched every frame.
      if (timeToWaitRestartAgain >= 2.0f) {
        RoadEventView ex;
        if (roadEventAhead(ex) && steeringToNear()) {
          // Must run before aiSpeed is raised, since the wait is based on the speed the car has
          // while standing.
          CalCatchUpTime((ex.z - ex.length / 2.0f) - transform().localPosition().z, aiSpeed, -CarController::carSpeed);
          tailLightsOff();
          setStopLight(false);
          toSpeed = topSpeed;
          const float previous = aiSpeed;
          // The steering state does not change the speed, so the car needs some before it enters;
          // the rest is regained while cruising.
          aiSpeed = topSpeed / 3.0f;
          changeStep = (topSpeed - previous) * (topSpeed - previous) / 40.0f;
          horn();
          setState(State_Steering);
        }
        timeToWaitRestartAgain = 0.0f;
      }
      break;
    }
    default:
      break;
  }
}

// ------------------------------------------------------------------ physics step

bool AI::roadEventAhead(RoadEventView& ex) const {
  if (!currentRoadEx(ex)) return false;
  if (AiCreator::limitLane == -1 || AiCreator::limitLane != laneType) return false;
  const Vec3 p = transform().localPosition();
  if (p.z > ex.z + ex.length / 2.0f) return false;
  return isInDistance(p, aiLength, laneType, Vec3(0.0f, 0.0f, ex.z), ex.length, ex.Ex_Pos, distanceFromRoadExForSteering);
}

// Call it only after steeringToNear() has returned true: that call claims the lane and sets the
// direction, and this one adds the timing and enters the state.
void AI::startAvoiding(float distance, float speed1, float speed2) {
  CalCatchUpTime(distance, speed1, speed2);
  setStopLight(false);
  horn();
  setState(State_Steering);
}

void AI::fixedUpdate() {
  const Vec3 lp = transform().localPosition();
  if (!isAlive) {
    // A car thrown up by the player's trigger is left to physics until it reaches this height,
    // then goes back to the pool.
    if (lp.y >= kThrownHeight) destroy();
    return;
  }
  if (lp.z < -5.0f || lp.z > AiCreator::deathLine) {
    destroy();
    return;
  }
  AIController* reg = AIController::instance;
  RoadEventView ex;
  const bool exAhead = roadEventAhead(ex);
  // From the car's front to the near edge of the event; it is used only where exAhead is true.
  const float exGap = (ex.z - ex.length / 2.0f) - (lp.z + aiLength / 2.0f);

  if (aiState == State_Slow || aiState == State_ForceSlow || aiState == State_Crash) {
    if (exAhead && steeringToNear()) startAvoiding(exGap, aiSpeed, -CarController::carSpeed);
    if (reg)
      for (size_t i = 0; i < reg->createdAis.size(); ++i) {
        AI* o = reg->createdAis[i];
        if (o == this) continue;
        // Only cars level with this one or ahead of it count, so the one behind gives way.
        // steeringToNear() stands last because it claims a lane when it succeeds.
        if (transform().localPosition().z <= o->transform().localPosition().z && isInDistanceToNear(*this, *o, safeDistance) &&
            steeringToNear())
          startAvoiding(o->transform().localPosition().z - transform().localPosition().z, aiSpeed, o->aiSpeed);
      }
  } else if (aiState == State_Normal) {
    if (exAhead) {
      if (steeringToNear()) {
        // Changing lanes is preferred to braking. With no free lane, only a road block makes the
        // car stop and wait; for another type of event it keeps its speed here.
        startAvoiding(exGap, aiSpeed, -CarController::carSpeed);
      } else if (ex.roadx_Type == kRoadBlock) {
        flagTimeToResetSpeed = 0.0f;
        toSpeed = 0.0f;
        flagNeedResetSpeed = false;
        timeToWaitRestartAgain = 0.0f;
        setStopLight(true);
        changeStepForGap(toSpeed, exGap);
        setState(State_WaitToStartAgain);
      }
    }
    // The loop does not end at the first match, so a car later in the list can replace the
    // decision made for an earlier one or for the road event.
    if (reg)
      for (size_t i = 0; i < reg->createdAis.size(); ++i) {
        AI* o = reg->createdAis[i];
        if (o == this) continue;
        if (!(transform().localPosition().z <= o->transform().localPosition().z && isInDistanceToNear(*this, *o, safeDistance)))
          continue;
        if (steeringToNear()) {
          startAvoiding(o->transform().localPosition().z - transform().localPosition().z, aiSpeed, o->aiSpeed);
        } else if (aiSpeed >= o->aiSpeed) {
          flagTimeToResetSpeed = 0.0f;
          flagNeedResetSpeed = false;
          // Aiming 5 below the car in front lets the gap open: behind a car at 12 this one slows
          // to 7, then returns to cruising and slows again if it gets too close.
          toSpeed = o->aiSpeed - 5.0f;
          setStopLight(true);
          changeStepForGap(toSpeed, getSpaceDistance(*this, *o));
          setState(State_Slow);
        }
      }
  }

  if (Car* car = player())
    if (transform().localPosition().z < car->transform().localPosition().z && !isPassCar && GameState::state == S::Play) {
      isPassCar = true;
      onPassCar();
    }

  if (flagBehindCrashCar) {
    flagTimeToResetSpeed = 0.0f;
    setStopLight(true);
    setState(State_Stop);
    flagBehindCrashCar = false;
  }

  // Pulls the car gently back to its lane centre: with a step of 0.02 s and an offset of 0.5 it
  // moves 0.01. Steering sets x itself, and a stopped car stays where it was pushed.
  if (aiState != State_Steering && aiState != State_Stop && !clipPlaying()) {
    Vec3 p = transform().localPosition();
    p.x += (Lane::convertToXpos(laneType) - p.x) * Time::fixedDeltaTime();
    transform().setLocalPosition(p);
  }
}

void AI::onPassCar() {
  Car* car = player();
  if (!car) return;
  const float d = std::fabs(car->transform().position().x - transform().position().x);
  // Lanes are 3.9 apart, so passing in the next lane (3.9) gives grade 0, two lanes away (7.8)
  // gives 1, and farther gives 2.
  const int grade = d <= 4.0f ? 0 : (d <= 8.0f ? 1 : 2);
  if (RaceInterface::instance) RaceInterface::instance->playPassGoldReward(grade);
}

// ------------------------------------------------------------------ distances

float AI::getSpaceDistance(const AI& back, const AI& front) {
  const float fz = front.transform().localPosition().z, bz = back.transform().localPosition().z;
  return (fz - front.aiLength / 2.0f) - (bz + back.aiLength / 2.0f);
}

bool AI::isInDistance(const Vec3& backPos, float backLength, int backLane, const Vec3& frontPos, float frontLength,
                      int frontLane, float distance) {
  if (backLane != frontLane) return false;
  return (frontPos.z - frontLength / 2.0f) - (backPos.z + backLength / 2.0f) <= distance;
}

// Measures the gap in both directions. While a car changes lanes, the lane it claims counts
// instead of the one it leaves: a car going from lane 2 to 3 conflicts with one in lane 3 but no
// longer with one in lane 2. isChangingLane() must imply that a claim is held, because the claim
// is read without another test.
bool AI::isInDistanceToNear(const AI& r, const AI& f, float distance) {
  const float gap = (f.transform().localPosition().z - f.aiLength / 2.0f) - (r.transform().localPosition().z + r.aiLength / 2.0f);
  if (std::fabs(gap) > distance) return false;
  const bool rc = r.isChangingLane(), fc = f.isChangingLane();
  if (!rc && !fc) return r.laneType == f.laneType;
  if (fc && f.aiSteeringHelper->laneType == r.laneType) return true;
  if (rc && r.aiSteeringHelper->laneType == f.laneType) return true;
  return rc && fc && r.aiSteeringHelper->laneType == f.aiSteeringHelper->laneType;
}

// Tests the lane in targetLane, so the caller must have moved that first. Cars behind block the
// lane as well as those ahead.
bool AI::isInDistaneNearLane(const AI& r, const AI& f, float distance) {
  if (f.claimedLane() != r.targetLane) return false;
  const float gap = (f.transform().localPosition().z - f.aiLength / 2.0f) - (r.transform().localPosition().z + r.aiLength / 2.0f);
  return std::fabs(gap) <= distance;
}

// ------------------------------------------------------------------ lane changes

bool AI::clipPlaying() const { return _animation && _animation->isPlaying(); }

void AI::swapSteeringType() {
  if (steeringType == SteeringType::Left) steeringType = SteeringType::Right;
  else if (steeringType == SteeringType::Right) steeringType = SteeringType::Left;
}

// Tries one lane to the side and leaves targetLane there on success; on refusal it is put back, so
// a second try the other way starts from the same lane. Refused are the road's edges, a closed
// lane whose event is not yet passed, and a lane with a car within safeDistance.
bool AI::isCanSteeringToNear(SteeringType direction) {
  if (direction == SteeringType::Left && targetLane <= 0) return false;
  if (direction == SteeringType::Right && targetLane >= 4) return false;
  if (direction != SteeringType::Left && direction != SteeringType::Right) return false;
  const int previous = targetLane;
  targetLane += direction == SteeringType::Left ? -1 : 1;
  bool refused = false;
  RoadEventView ex;
  if (currentRoadEx(ex) && AiCreator::limitLane != -1 &&
      ex.z + ex.length / 2.0f >= transform().localPosition().z && targetLane == AiCreator::limitLane)
    refused = true;
  if (!refused)
    if (AIController* reg = AIController::instance)
      for (size_t i = 0; i < reg->createdAis.size() && !refused; ++i) {
        AI* o = reg->createdAis[i];
        if (o != this && isInDistaneNearLane(*this, *o, safeDistance)) refused = true;
      }
  if (refused) targetLane = previous;
  return !refused;
}

bool AI::steering() {
  if (clipPlaying()) return false;
  // Steers towards the player: a car more than 2 to the player's right goes left, and the reverse.
  // Within 2 it is already in front of the player and no change is made.
  if (steeringType == SteeringType::Intelligence) {
    const Car* car = player();
    const float dx = transform().localPosition().x - (car ? car->transform().localPosition().x : 0.0f);
    steeringType = dx > 2.0f ? SteeringType::Left : (dx < -2.0f ? SteeringType::Right : SteeringType::Null);
  }
  if (steeringType == SteeringType::Null) return false;
  targetLane = laneType;
  if (!isCanSteeringToNear(steeringType)) {
    swapSteeringType();
    if (!isCanSteeringToNear(steeringType)) return false;
  }
  aiSteeringHelper = AiSteeringHelper{targetLane};
  return true;
}

// More than a test: on success the lane is already claimed and visible to other cars. Left is
// tried before right, so a car in lane 0 ends up with lane 1, and any steering type set earlier is
// overwritten.
bool AI::steeringToNear() {
  if (clipPlaying()) return false;
  steeringType = SteeringType::Left;
  targetLane = laneType;
  if (!isCanSteeringToNear(steeringType)) {
    swapSteeringType();
    if (!isCanSteeringToNear(steeringType)) {
      steeringType = SteeringType::Null;
      return false;
    }
  }
  aiSteeringHelper = AiSteeringHelper{targetLane};
  return true;
}

// Time to cover the distance at the car's own speed, less one second. For a distance of 32, length
// 4 and speed 20 that is 30 / 20 - 1 = 0.5. The blink interval divides the wait plus that second
// by the level's light count: with a count of 3 it is 0.5.
void AI::CalCatchUpTime(float distance) {
  timeWait = correctedWait((distance - aiLength / 2.0f) / aiSpeed - 1.0f);
  lightTimeFlag = 0.0f;
  timeWaitFlag = timeWait;
  oneLightTime = (timeWait + 1.0f) / static_cast<float>(lightCountList[levelIndex()]);
}

// Uses the closing speed instead. Callers facing a road event pass -carSpeed, which adds the two:
// a gap of 60 at speeds 10 and 20 gives 60 / 30 - 1 = 1. Equal speeds would divide by zero and get
// a wait of 1.
void AI::CalCatchUpTime(float distance, float speed1, float speed2) {
  timeWait = speed1 == speed2 ? 1.0f : correctedWait(distance / (speed1 - speed2) - 1.0f);
  lightTimeFlag = 0.0f;
  timeWaitFlag = timeWait;
  oneLightTime = (timeWait + 1.0f) / static_cast<float>(lightCountList[levelIndex()]);
}

// ------------------------------------------------------------------ contacts

void AI::wakeBody() {
  if (_rig && _rig->isKinematic()) _rig->setKinematic(false);
}

void AI::pushAlong(const Vec3& dir, float impulse) {
  if (_rig) _rig->addForce(dir * impulse, engine::ForceMode::Impulse);
}

void AI::showHitEffect(engine::GameObject& other) {
  const Vec3 a = transform().position(), b = other.transform().position();
  if (auto* fx = CarHitEffectController::instance)
    fx->InitEffect(Vec3((a.x + b.x) / 2.0f, 1.0f, (a.z + b.z) / 2.0f), &gameObject());
}

void AI::onCollisionEnter(const engine::Collision& c) {
  wakeBody();
  if (!c.gameObject) return;
  engine::GameObject& other = *c.gameObject;
  const Vec3 forward = transform().forward();
  // Comes before the isAlive test, so a car already knocked out also stops at a rock. Speed zero
  // and flagHasCrashRock make update() carry a live car along with the road.
  if (other.tag == "Rock") {
    if (_animation) _animation->stop();
    pushAlong(-forward, 5.0f);
    aiSteeringHelper.reset();
    // With the road event already gone there is no closed lane to take: the car keeps its own.
    if (AiCreator::limitLane >= 0) laneType = AiCreator::limitLane;
    aiSpeed = toSpeed = 0.0f;
    flagNeedResetSpeed = false;
    flagTimeToResetSpeed = 0.0f;
    setStopLight(true);
    setState(State_Stop);
    flagHasCrashRock = true;
    return;
  }
  if (!isAlive) return;
  const bool isAi = other.tag == "AI", isPlayer = other.tag == "Player";
  if (!isAi && !isPlayer) return;
  showHitEffect(other);
  if (_animation) _animation->stop();
  if (isAi) {
    // Each car handles the contact for itself. The one in front is pushed on and keeps its state;
    // the one behind drops to 70% of its speed, from 20 to 14 at a rate of 36 * 0.125 = 4.5.
    if (transform().position().z > other.transform().position().z) {
      pushAlong(forward, 15.0f);
    } else {
      flagTimeToResetSpeed = 0.0f;
      flagNeedResetSpeed = false;
      toSpeed = aiSpeed * 0.7f;
      setStopLight(true);
      changeStep = (toSpeed - aiSpeed) * (toSpeed - aiSpeed) * 0.125f;
      setState(State_Crash);
    }
  } else {
    isAlive = false;
    if (auto* reg = AIController::instance) reg->CheckAllAi(this);
    pushAlong(forward, 10.0f);
    flagTimeToResetSpeed = 0.0f;
    setStopLight(true);
    setState(State_Stop);
  }
  tailLightsOff();
}

void AI::onTriggerEnter(engine::GameObject& other) {
  wakeBody();
  if (!isAlive) return;
  showHitEffect(other);
  if (_animation) _animation->stop();
  if (other.tag == "Player") {
    isAlive = false;
    if (auto* reg = AIController::instance) reg->CheckAllAi(this);
    // reset() froze the height and the rotation, so the constraints must go before the upward push
    // can lift the car. The next reset() restores them.
    if (_rig) _rig->setConstraints(engine::None);
    pushAlong(Vec3(0.0f, 1.0f, 0.0f), 60.0f);
    flagTimeToResetSpeed = 0.0f;
    setStopLight(true);
    setState(State_Stop);
  }
  tailLightsOff();
}

// ------------------------------------------------------------------ lights, horn, removal

void AI::setStopLight(bool on) {
  if (light_Stop && light_Stop->activeSelf() != on) light_Stop->setActive(on);
}

void AI::toggle(engine::MeshRenderer* light) {
  if (light) light->setEnabled(!light->enabled());
}

// Blinking may leave either light on or off, so both are switched off outright rather than
// toggled.
void AI::tailLightsOff() {
  if (tailLight_L) tailLight_L->setEnabled(false);
  if (tailLight_R) tailLight_R->setEnabled(false);
}

void AI::horn() {
  if (car_changeRoadLaba) car_changeRoadLaba->PlayLabaSound();
}

void AI::ShowHeadLight() {
  if (lights_headlights) lights_headlights->Show();
}

void AI::HidehHeadLight() {
  if (lights_headlights) lights_headlights->Hide();
}

void AI::destroy() {
  isAlive = false;
  // Parks the car behind the road at height 0. With isAlive cleared, fixedUpdate() then looks only
  // at the height, so it does not remove the same car twice.
  transform().setLocalPosition(Vec3(0.0f, 0.0f, -30.0f));
  if (auto* pool = NPCPoolController::instance) pool->Hide(&gameObject());
  else gameObject().setActive(false);
}

void AI::describe(engine::JsonWriter& out) const {
  out.field("aiStyle", aiStyle);
  out.field("laneType", laneType);
  out.field("aiState", aiState);
  out.field("aiSpeed", aiSpeed);
  out.field("isAlive", isAlive);
}
