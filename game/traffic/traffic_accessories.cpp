#include "game/traffic/traffic_accessories.h"

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/car/car.h"
#include "game/data/game_date.h"
#include "game/race/car_controller.h"
#include "game/race/game_state.h"
#include "game/race/race_hooks.h"

engine::AudioSource* Car_120::source() { return gameObject().getComponent<engine::AudioSource>(); }

void Car_120::onEnable() {
  repeateTime = repeateTimeValue;
  if (auto* s = source(); s && !s->isPlaying()) s->play();
}

void Car_120::update() {
  // The siren holds its breath while the race is paused (no physics steps run then to
  // unmute it): the pause window's notice and this are the same rule.
  if (auto* s = source()) {
    if (GameState::state == GameState::State::Pause) s->mute = true;
  }
}

void Car_120::fixedUpdate() {
  auto* s = source();
  if (!s) return;
  if (GameDate::isSounding) {
    repeateTime -= engine::Time::fixedDeltaTime();
    if (repeateTime < 0.0f) {
      repeateTime = repeateTimeValue;
      if (!s->isPlaying()) s->play();
    }
    s->mute = false;
  } else if (s->isPlaying()) {
    s->stop();
  }
}

void Car_police::onEnable() { isBehindPlayer = false; }

void Car_police::fixedUpdate() {
  if (isBehindPlayer) return;
  const Car* car = CarController::playerCar();
  if (!car) return;
  if (transform().localPosition().z - car->transform().localPosition().z <= 20.0f) {
    callHook(RaceHooks::get().audio.playClip, audioIndex(AudioName::police));
    isBehindPlayer = true;
  }
}

void Car_ChangeRodeLaba::PlayLabaSound() {
  auto* s = gameObject().getComponent<engine::AudioSource>();
  if (!s) return;
  if (GameDate::isSounding && GameState::state != GameState::State::Pause) {
    if (!s->isPlaying() && gameObject().activeInHierarchy()) s->play();
  } else if (s->isPlaying()) {
    s->stop();
  }
}
