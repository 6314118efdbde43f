/*
 * Spawns the driven car at the start and then runs each frame in three steps: countdown and
 * hand-over, driving, recovery. The steps pass control to each other through GameState, and
 * isRecoverOver and isWhetherRecover tell a fresh start from the return after a crash, since both
 * go through Tutorial. While driving, steer() reads keys, gamepad or tilt and calls the car's
 * method for the steering mode in force. start() has to run first, as it sets currentCar; without
 * a car the driving calls are skipped.
 */
#include "game/car/car_controller.h"

#include <cmath>

#include "engine/core/json.h"
#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_controller.h"
#include "game/car/car.h"
#include "game/car/danqi_controller.h"
#include "game/car/player_pool_controller.h"
#include "game/data/control_settings.h"
#include "game/data/game_date.h"
#include "game/shared/danqi.h"
#include "game/shared/game_state.h"
#include "game/shared/moving_average.h"
#include "game/shared/race_flow.h"
#include "game/shared/race_interface.h"

using S = GameState::State;
using engine::InputState;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;

namespace {
// Stick travel below this counts as centred.
constexpr float kStickDeadZone = 0.15f;
// Button steering takes the stick as a held button past this travel.
constexpr float kStickButtonTravel = 0.5f;

// The nitro flames of the player's car, when it has them.
DanqiController* playerFlames() {
  Car* car = CarController::playerCar();
  return car && car->_danqiController ? car->_danqiController->getComponent<DanqiController>() : nullptr;
}
}  // namespace


void CarController::start() {
  registerInstance();
  // A saved index outside the eight cars (a damaged store) drives car 0; the store keeps
  // its value. The hall and the car's sounds use the same index.
  carIndex = GameDate::drivenCarIndex();
  // Without a pool, or when it has no such car, currentCar stays null.
  if (auto* pool = PlayerPoolController::instance) {
    if (engine::GameObject* car = pool->InitEffect(carIndex)) {
      car->setParent(&gameObject(), true);
      currentCar = car->getComponent<Car>();
    }
  }
}

void CarController::play() {
  // reset() also resets the flames, so their retry() below starts from a cleared state.
  reset();
  if (DanqiController* flames = playerFlames()) flames->retry();
}

void CarController::retry() {
  reset();
  if (DanqiController* flames = playerFlames()) flames->retry();
}

// With both flags cleared, the next Tutorial frame starts a full countdown instead of handing
// straight over to Play.
void CarController::reset() {
  isRecoverOver = false;
  isWhetherRecover = false;
  // A countdown still running from before the reset would end the new one early.
  stopRoutine(kCountdownRoutine);
  if (currentCar) currentCar->reset();
  if (DanqiController* flames = playerFlames()) flames->reset();
  CarSpeedAverage::clear();
}

void CarController::onPlayEnter() {
  // A gear shift still waiting from before is dropped, and the drive begins with the car speeding
  // up.
  isTimeToShift = false;
  isSpeedUp = true;
  isBrike = false;
}

// Requests Play without looking at the state it wakes in, so a countdown no longer wanted has to
// be stopped from outside, as reset() does.
engine::Routine CarController::WaitToDaoJiShi() {
  co_await engine::wait_seconds(kCountdownSeconds);
  if (AudioController::instance) AudioController::instance->stopClip(AudioName::carStart);
  requestGameState(S::Play);
}

float CarController::readSteerInput(const InputState& in) {
  const bool left = in.key(Key::Left) || in.key(Key::A) || in.button(PadButton::DpadLeft);
  const bool right = in.key(Key::Right) || in.key(Key::D) || in.button(PadButton::DpadRight);
  // Keys and d-pad go before the stick. Both sides held give 0 and the stick is not asked.
  if (left || right) return left == right ? 0.0f : (left ? -1.0f : 1.0f);
  if (in.padConnected) {
    const float x = in.axis(PadAxis::LeftX);
    // Travel past the dead zone is passed on unscaled: 0.15 gives 0, 0.2 gives 0.2.
    if (std::fabs(x) > kStickDeadZone) return std::clamp(x, -1.0f, 1.0f);
  }
  return 0.0f;
}

int CarController::readLaneTaps(const InputState& in, int& stickWas) {
  // Each press counts by itself: Left and A in the same frame make -2, Left and Right cancel out.
  int taps = 0;
  if (in.keyDown(Key::Left)) --taps;
  if (in.keyDown(Key::A)) --taps;
  if (in.buttonDown(PadButton::DpadLeft)) --taps;
  if (in.keyDown(Key::Right)) ++taps;
  if (in.keyDown(Key::D)) ++taps;
  if (in.buttonDown(PadButton::DpadRight)) ++taps;
  int stick = 0;
  if (in.padConnected) {
    const float x = in.axis(PadAxis::LeftX);
    stick = x <= -kStickButtonTravel ? -1 : (x >= kStickButtonTravel ? 1 : 0);
  }
  // Counts only a change of side. Held at -0.7 the stick gives -1 once, then 0; swung straight
  // over to +0.7 it gives +1. Back under half travel it is ready to count again.
  if (stick != 0 && stick != stickWas) taps += stick;
  stickWas = stick;
  return taps;
}

void CarController::steer() {
  if (!currentCar) return;
  engine::Engine* eng = engine::Engine::current();
  const InputState* in = eng ? &eng->input() : nullptr;
  switch (ControlSettings::steeringMode()) {
    case SteeringMode::Tilt: {
      // With no engine the reading is a device lying flat, which has no sideways part.
      engine::Vec3 g = in ? ControlSettings::adjustDeviceTilt(in->acceleration) : engine::Vec3(0.0f, 0.0f, -1.0f);
      // Without a tilting device, keys and the stick stand in for the sideways tilt.
      if (in) {
        const bool any = in->key(Key::Left) || in->key(Key::A) || in->key(Key::Right) || in->key(Key::D) ||
                         in->button(PadButton::DpadLeft) || in->button(PadButton::DpadRight) ||
                         (in->padConnected && std::fabs(in->axis(PadAxis::LeftX)) > kStickDeadZone);
        // Replaces just the sideways part of the reading. Left and Right together therefore give x
        // = 0, whatever the device's own tilt.
        if (any) g.x = ControlSettings::adjustStandInTilt(readSteerInput(*in));
      }
      currentCar->steering(g);
      break;
    }
    case SteeringMode::Buttons:
      if (steerFromKeys) {
        const float axis = in ? readSteerInput(*in) : 0.0f;
        // The stick becomes a plain button here: 0.3 counts as released, 0.5 as held.
        const bool left = axis <= -kStickButtonTravel;
        const bool right = axis >= kStickButtonTravel;
        currentCar->steeringBtnClick(left, right, !left && !right);
      }
      break;
    case SteeringMode::LaneTaps:
      if (steerFromKeys) {
        // Called with 0 taps too, and followed by the lane step each time, because a slide goes on
        // over several frames after its tap.
        currentCar->laneTaps(in ? readLaneTaps(*in, laneStickWas_) : 0);
        currentCar->steeringLanes();
      }
      break;
  }
}

void CarController::update() {
  // 1. countdown and hand-over
  switch (GameState::state) {
    case S::Null:
      return;
    case S::Tutorial:
    case S::Teaching:
      // Tutorial lasts many frames, so this flag lets the countdown start once.
      if (!isRecoverOver) {
        if (AudioController::instance) AudioController::instance->playClip(AudioName::carStart);
        isRecoverOver = true;
        startRoutine(WaitToDaoJiShi(), kCountdownRoutine);
      }
      // After a recovery isRecoverOver is still set: no second countdown starts, and Play is
      // requested in the first Tutorial frame.
      if (isWhetherRecover) {
        requestGameState(S::Play);
        isWhetherRecover = false;
      }
      break;
    default:
      break;
  }

  // 2. driving (the state may have become Play just above)
  if (GameState::state == S::Play) {
    steer();
    if (isTimeToShift && currentCar) {
      // The request stays up until the car reports the shift done, so a refused one is tried again
      // next frame. The interface hears of each try.
      const bool done = currentCar->shiftUp();
      isTimeToShift = !done;
      if (RaceInterface::instance) RaceInterface::instance->onShiftUp(done);
    }
    if (isSpeedUp) {
      if (currentCar) currentCar->speedUp();
      // The flag holds back the change and does not reverse it: the flames keep the state they
      // had.
      if (!isCarInDecelerate) danqi::state = danqi::State::show;
    } else {
      if (currentCar) currentCar->slowDown(isBrike);
      if (!isCarInAccelerate) danqi::state = danqi::State::hide;
    }
  } else if (!isWhetherRecover) {
    // Not applied while a hand-over from recovery is pending.
    danqi::state = danqi::State::hide;
  }

  // 3. recovery back to the base speed
  if (GameState::state == S::Recover && currentCar && currentCar->recoverSpeed(kRecoverSeconds)) {
    // Being the last step, this leaves the hand-over to the next frame's first step.
    requestGameState(S::Tutorial);
    isWhetherRecover = true;
  }
}

void CarController::describe(engine::JsonWriter& out) const {
  out.field("carSpeed", carSpeed);
  out.field("carIndex", carIndex);
  out.field("isTimeToShift", isTimeToShift);
}
