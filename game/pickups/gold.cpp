/*
 * Runs one coin from the moment the pool resets it until it is handed back. Each unpaused frame
 * moves it one way, either in flight to the car or along with the road, then drops it if it is
 * behind the player or collects it if it touches the car. Collecting raises the run's counters,
 * plays the chime and asks for a flash at the front of the car.
 */
#include "game/pickups/gold.h"

#include <cmath>

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_controller.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/pickups/pool_controllers.h"
#include "game/shared/coin_total.h"
#include "game/shared/game_state.h"
#include "game/shared/race_interface.h"
#include "game/shared/race_stats.h"

using engine::Vec3;

namespace {
const Vec3 kUp(0.0f, 1.0f, 0.0f);
}

void Gold::reset() {
  // The car's size is filled in on the first reset only, so values changed later survive reuse by
  // the pool.
  if (!isInit) {
    carZLength = 4.5f;
    carXLength = 2.0f;
    isInit = true;
  }
  moveOnMagnet = false;
  usingGoldMagnet = false;
  transform().setLocalRotation(engine::identityQuat());
  Vec3 p = transform().localPosition();
  p.y = kHeight;
  transform().setLocalPosition(p);
  hasAnimEnter = false;
  deltaX = deltaZ = 0.0f;
  countTime = 0.0f;
}

// Two boxes overlap when their centres are closer than half the sum of their sizes on both axes:
// with the sizes from reset, under 1.5 sideways and under 2.75 along z. Height is ignored.
bool Gold::isCarCollsion(const Vec3& car) const {
  const Vec3 p = transform().position();
  return std::fabs(car.x - p.x) < (carXLength + goldLength) * 0.5f && std::fabs(car.z - p.z) < (carZLength + goldLength) * 0.5f;
}

void Gold::goldMagnetTrackNew(const Vec3& car, float dt) {
  moveOnMagnet = true;
  Vec3 p = transform().position();
  if (!hasAnimEnter) {
    hasAnimEnter = true;
    deltaX = car.x - p.x;
    deltaZ = car.z - p.z;
    countTime = 0.0f;
  }
  countTime += dt;
  // Sideways the pull grows with the time in flight; along z the coin closes at the speed
  // that covers its starting gap in 0.7 s, and turns back once it has passed the car.
  p.x += dt * (car.x - p.x) * (countTime * 8.0f) / goldMagnetTimeSqure;
  const float dz = car.z - p.z;
  const float sign = dz > 0.0f ? 1.0f : (dz < 0.0f ? -1.0f : 0.0f);
  // deltaZ was fixed at the start of the flight, so the speed stays constant: a gap of 28 gives 40
  // units per second.
  p.z += sign * dt * std::fabs(deltaZ / goldMagnetTime);
  transform().setPosition(p);
}

void Gold::destroyThis(bool collected) {
  if (collected) {
    // The run's counter is a static: a coin collected while no interface is up still counts.
    RaceInterface::goldGetCount = coins::addSaturating(RaceInterface::goldGetCount, 1);
    ++RaceStats::coinsCollected;
    if (AudioController::instance) AudioController::instance->playClip(AudioName::getGold);
  }
  transform().setLocalRotation(engine::identityQuat());
  if (GoldPoolController::instance)
    GoldPoolController::instance->Hide(&gameObject());
  else
    gameObject().setActive(false);
}

void Gold::update() {
  if (GameState::state == GameState::State::Pause) return;
  const float dt = engine::Time::deltaTime();
  auto& t = transform();
  if (t.localPosition().z < kSpinBelowZ)
    t.setLocalRotation(glm::angleAxis(kSpinStep * engine::kDeg2Rad, kUp) * t.localRotation());

  Car* car = CarController::playerCar();
  const Vec3 carPos = car ? car->transform().position() : Vec3(0.0f, 0.0f, -1000.0f);
  // Within reach, moveOnMagnet keeps a coin already in flight going after the power-up has ended.
  if (car && (moveOnMagnet || usingGoldMagnet) && t.localPosition().z - car->transform().localPosition().z <= kMagnetReach)
    goldMagnetTrackNew(carPos, dt);
  else
    t.translate(Vec3(0.0f, 0.0f, -CarController::carSpeed * dt));

  // Read after the move, so a change in the power-up affects the coin from the next frame on.
  usingGoldMagnet = RaceInterface::instance ? RaceInterface::instance->magnetCanChange() : false;

  if (t.localPosition().z < kLeftBehindZ) {
    destroyThis(false);
    // The coin is already handed back and must not go on to the collision test.
    return;
  }
  if (car && isCarCollsion(carPos)) {
    destroyThis(true);
    if (car->initPoint_front && GoldEffectController::instance)
      GoldEffectController::instance->InitEffect(car->initPoint_front->transform().position());
  }
}

void Gold::describe(engine::JsonWriter& out) const {
  out.field("moveOnMagnet", moveOnMagnet);
  out.field("usingGoldMagnet", usingGoldMagnet);
}
