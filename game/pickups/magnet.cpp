/*
 * Moves a magnet pickup towards the player and tests it against the car by position. A touch
 * starts the gauge, plays two clips, returns the pickup to its pool and asks for a flash at the
 * front of the car; a missed one goes back once it is behind.
 */
#include "game/pickups/magnet.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_controller.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/pickups/pool_controllers.h"
#include "game/shared/game_state.h"
#include "game/shared/lane.h"
#include "game/shared/race_interface.h"

using engine::Vec3;

void Magnet::show(float startPos) {
  const int lane = engine::Random::shared().range(0, Lane::kCount);
  transform().setLocalPosition(Vec3(Lane::convertToXpos(lane), kHeight, startPos));
}

void Magnet::hide() {
  if (MagnetPoolController::instance)
    MagnetPoolController::instance->HideEffect(&gameObject());
  else
    gameObject().setActive(false);
}

// The boxes overlap when their centres are closer than half the summed sizes: under 1.6 sideways
// and 2.85 along z at the default car size. Both positions are local, so they compare correctly
// only while the two parents share a frame.
bool Magnet::isCarCollsion(const Vec3& car) const {
  const Vec3 p = transform().localPosition();
  return std::fabs(car.x - p.x) < (carXLength + length) * 0.5f && std::fabs(car.z - p.z) < (carZLength + length) * 0.5f;
}

void Magnet::update() {
  if (GameState::state == GameState::State::Pause) return;
  const float dt = engine::Time::deltaTime();
  auto& t = transform();
  t.setLocalRotation(glm::angleAxis(kSpinStep * engine::kDeg2Rad, Vec3(0.0f, 1.0f, 0.0f)) * t.localRotation());
  t.translate(Vec3(0.0f, 0.0f, -CarController::carSpeed * dt));
  if (t.position().z < kLeftBehindZ) {
    hide();
    return;
  }
  Car* car = CarController::playerCar();
  if (!car || !isCarCollsion(car->transform().localPosition())) return;
  if (RaceInterface::instance) RaceInterface::instance->showMagnet();
  if (AudioController::instance) AudioController::instance->playClip(AudioName::getMagnet);
  if (AudioController::instance) AudioController::instance->playClip(AudioName::eatDaoJu);
  // Handed back in this frame, so one touch counts once.
  hide();
  if (car->initPoint_front && MagnetEffectController::instance)
    MagnetEffectController::instance->InitEffect(car->initPoint_front->transform().position());
}

// Sets the world rotation, not the local one, which cancels whatever turn the parent has made by
// this point of the frame.
void MagnetEffectRotate::lateUpdate() { transform().setRotation(engine::identityQuat()); }
