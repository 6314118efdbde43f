/*
 * Puts one event at a time on the road, scrolls it towards the car and takes it off once it has
 * passed. The base show() claims the shared currentRoadEx, and the derived versions place the
 * event and close its lane only if that claim succeeds; hide() gives both back. The strips test
 * each frame in Play whether the car is on them and switch its effects on once per entry, and
 * releaseCar() undoes them. The road block only shows a barrier and a warning.
 */
#include "game/road/road_ex.h"

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/json.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "game/camera/camera_mode.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/car/danqi_controller.h"
#include "game/road/road_traffic.h"
#include "game/shared/danqi.h"
#include "game/shared/game_state.h"
#include "game/shared/lane.h"
#include "game/shared/race_interface.h"

using engine::GameObject;
using engine::Vec3;
using S = GameState::State;

namespace {

DanqiController* flamesOf(Car* car) {
  return car && car->_danqiController ? car->_danqiController->getComponent<DanqiController>() : nullptr;
}

void playCarClip(Car* car, const char* clip) {
  if (car && car->_animation && car->_animation->hasClip(clip)) car->_animation->play(clip);
}

}  // namespace

// ------------------------------------------------------------------ base

RoadEx::~RoadEx() {
  // A pointer left to a destroyed event would make show() refuse each later one.
  if (currentRoadEx == this) currentRoadEx = nullptr;
}

bool RoadEx::paused() { return GameState::state == S::Pause; }

// Uses the same product of speed and frame time that the road controller counts as driven
// distance, so the event keeps pace with the course.
void RoadEx::scrollWithRoad() {
  transform().translate(transform().forward() * (-CarController::carSpeed * engine::Time::deltaTime()));
}

bool RoadEx::show(const Vec3& /*startPos*/, int /*lane*/) {
  if (isShow || currentRoadEx) return false;
  gameObject().setActive(true);
  isShow = true;
  currentRoadEx = this;
  return true;
}

// The early return matters when a run reset hides all three events: one that is not shown must not
// reopen the lane that another has closed.
bool RoadEx::hide() {
  if (!isShow) return false;
  gameObject().setActive(false);
  LaneLimit::set(-1);
  isShow = false;
  if (currentRoadEx == this) currentRoadEx = nullptr;
  return true;
}

// Both ends count as inside. A length of 40 centred at z = 10 covers -10 to 30; the car's own size
// plays no part.
bool RoadEx::isCarIn() const {
  Car* car = CarController::playerCar();
  if (!car) return false;
  const Vec3 me = transform().position();
  const Vec3 c = car->transform().position();
  return c.z >= me.z - length * 0.5f && c.z <= me.z + length * 0.5f && std::fabs(me.x - c.x) <= 2.0f;
}

const char* RoadEx::currentName() {
  if (!currentRoadEx) return "none";
  switch (currentRoadEx->roadx_Type) {
    case RoadEx_Type::Accelerate: return "accelerate";
    case RoadEx_Type::Decelerate: return "decelerate";
    case RoadEx_Type::RoadBlock: return "block";
  }
  return "none";
}

// ------------------------------------------------------------------ strips

void Accelerate::takeParts() {
  // The flag is set before the lookup, so a strip without a renderer is not searched again and
  // keeps a length of 0.
  if (partsTaken_) return;
  partsTaken_ = true;
  initValueOffsetY = 0.0f;
  if (auto* r = gameObject().getComponent<engine::MeshRenderer>()) {
    accMat = r->material();
    length = r->bounds().size().z;
  }
}

bool Accelerate::show(const Vec3& startPos, int lane) {
  if (!RoadEx::show(startPos, lane)) return false;
  initValueOffsetY = 0.0f;
  flagIsCarIn = false;
  transform().setLocalScale(Vec3(1.0f, 1.0f, zScale));
  // Measured at the shown scale, so that the strip begins at startPos.z.
  takeParts();
  // A lane has to be drawn before Ex_Pos is used, because -1 given to LaneLimit means that no lane
  // is closed.
  if (lane == -1) lane = engine::Random::shared().range(0, Lane::kCount);
  Ex_Pos = lane;
  const Vec3 p = transform().localPosition();
  transform().setLocalPosition(Vec3(Lane::convertToXpos(Ex_Pos), p.y, startPos.z + length * 0.5f));
  LaneLimit::set(Ex_Pos);
  return true;
}

void Accelerate::update() {
  // The arrows keep running while the game is paused.
  initValueOffsetY -= kScrollStep;
  if (accMat) accMat->mainTextureOffset = engine::Vec2(0.0f, initValueOffsetY);
  if (!paused()) scrollWithRoad();

  Car* car = CarController::playerCar();
  if (GameState::state == S::Play && car) {
    if (isCarIn()) {
      // The effects start once, on the entry frame, while extremeSpeedUp() has to be called again
      // on each frame of the hold.
      if (!flagIsCarIn) {
        danqi::state = danqi::State::hide;
        if (auto* f = flamesOf(car)) f->ShowAcc();
        if (CameraMode::instance) CameraMode::instance->ShowSpeedEffect();
        if (CarController::instance) CarController::instance->isCarInAccelerate = true;
        flagIsCarIn = true;
      }
      car->extremeSpeedUp();
    } else if (flagIsCarIn) {
      // The boost holds from entry until the strip is gone.
      car->extremeSpeedUp();
    }
  }

  // Gone 20 behind the car: off the road, and the boost ends with it (onDisable).
  if (transform().position().z + length * 0.5f < kGoneBehindZ) hide();
}

// Decelerate inherits this, and the virtual releaseCar() then lets go of the brakes instead of the
// boost. The flag keeps a strip the car never touched from resetting anything.
void Accelerate::onDisable() {
  // Not while the scene is going away: the car controller may already be gone.
  if (flagIsCarIn && !gameObject().destroyed()) releaseCar();
}

void Accelerate::releaseCar() {
  danqi::state = danqi::State::show;
  if (auto* f = flamesOf(CarController::playerCar())) f->HideAcc();
  if (CameraMode::instance) CameraMode::instance->HideSpeedEffect();
  if (CarController::instance) CarController::instance->isCarInAccelerate = false;
  flagIsCarIn = false;
}

void Accelerate::describe(engine::JsonWriter& out) const {
  out.field("isShow", isShow).field("Ex_Pos", Ex_Pos).field("length", length).field("flagIsCarIn", flagIsCarIn);
}

// Replaces the boost strip's update without calling it, so no arrows scroll and the car is
// released as soon as it leaves the strip.
void Decelerate::update() {
  if (!paused()) scrollWithRoad();

  Car* car = CarController::playerCar();
  if (GameState::state == S::Play && car) {
    if (isCarIn()) {
      car->extremeSlowDown();
      if (!flagIsCarIn) {
        danqi::state = danqi::State::hide;
        playCarClip(car, "car_brake");
        car->showBrake();
        if (CarController::instance) CarController::instance->isCarInDecelerate = true;
        flagIsCarIn = true;
      }
    } else if (flagIsCarIn) {
      releaseCar();
    }
  }

  if (transform().position().z + length * 0.5f < kGoneBehindZ) hide();
}

void Decelerate::releaseCar() {
  danqi::state = danqi::State::show;
  Car* car = CarController::playerCar();
  playCarClip(car, "car_brakeRecover");
  if (car) car->hideBrake();
  if (CarController::instance) CarController::instance->isCarInDecelerate = false;
  // Cleared here so that onDisable() does not release the car a second time when the strip goes
  // away.
  flagIsCarIn = false;
}

// ------------------------------------------------------------------ road block

void RoadBlock::takeParts() {
  if (partsTaken_) return;
  partsTaken_ = true;
  // The order is fixed: show() picks by index. The depth of "zuo" serves as the length for all
  // three barriers, and stays 0 without its collider.
  blockList = {gameObject().findDeep("zuo"), gameObject().findDeep("center"), gameObject().findDeep("you")};
  if (blockList[0])
    if (auto* box = blockList[0]->getComponent<engine::BoxCollider>()) length = box->size().z;
}

void RoadBlock::start() { takeParts(); }

bool RoadBlock::show(const Vec3& startPos, int lane) {
  if (!RoadEx::show(startPos, lane)) return false;
  // Repeated here because the length is needed below even if start() has not run yet; the second
  // call does nothing.
  takeParts();
  if (lane == -1) lane = engine::Random::shared().range(0, Lane::kCount);
  Ex_Pos = blockIndex = lane;
  const bool middle = lane == 1 || lane == 3;
  if (middle && blockList[1]) blockList[1]->transform().setLocalPosition(Vec3(Lane::convertToXpos(lane), 0.0f, 0.0f));
  transform().setPosition(Vec3(0.0f, 0.0f, startPos.z + length * 0.5f));
  LaneLimit::set(Ex_Pos);
  // Lane 0 gives index 0, lanes 1 and 3 give 1, and any other lane gives 2. blockIndex holds the
  // lane, not this index.
  const int shown = middle ? 1 : (lane == 0 ? 0 : 2);
  for (int i = 0; i < 3; ++i)
    if (blockList[i]) blockList[i]->setActive(i == shown);
  if (RaceInterface::instance) RaceInterface::instance->PlayWarning();
  return true;
}

void RoadBlock::lateUpdate() {
  if (!paused()) scrollWithRoad();
}

void RoadBlock::fixedUpdate() {
  // With a length of 4, the block goes once its centre is below -12, when its far end is more than
  // 10 behind z = 0.
  if (transform().localPosition().z + length * 0.5f < kGoneBehindZ) hide();
}

void RoadBlock::describe(engine::JsonWriter& out) const {
  out.field("isShow", isShow).field("Ex_Pos", Ex_Pos).field("length", length).field("blockIndex", blockIndex);
}
