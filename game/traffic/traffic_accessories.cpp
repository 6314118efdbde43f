/*
 * Gives some traffic cars their sounds: a repeating siren that mutes with the pause screen, a
 * police clip played once as the player closes in, and a horn played on request. The siren and the
 * horn obey the sound setting and use the car's own audio source.
 */
#include "game/traffic/traffic_accessories.h"

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/audio/audio_controller.h"
#include "game/car/car.h"
#include "game/car/car_controller.h"
#include "game/data/game_date.h"
#include "game/shared/game_state.h"
#include "game/shared/race_interface.h"

engine::AudioSource* Car_120::source() { return gameObject().getComponent<engine::AudioSource>(); }

void Car_120::onEnable() {
  repeateTime = repeateTimeValue;
  if (auto* s = source(); s && !s->isPlaying()) s->play();
  joinInterface();
}

void Car_120::joinInterface() {
  // The interface is told apart by its object's id: a later race's interface may sit at
  // the address of an earlier one.
  RaceInterface* ui = RaceInterface::instance;
  if (ui && (ui != subscribedTo_ || ui->interfaceObjectId() != subscribedId_)) {
    // Must come before the fields are overwritten, since it needs the old interface and ids to
    // cancel the old subscriptions.
    unsubscribe();
    subscribedTo_ = ui;
    subscribedId_ = ui->interfaceObjectId();
    // Off the road (the car back in its pool) the siren hears no notices.
    pauseId_ = ui->subscribePause([this] {
      if (auto* s = source(); s && isActiveAndEnabled()) s->mute = true;
    });
    resumeId_ = ui->subscribeHidePause([this] {
      if (auto* s = source(); s && isActiveAndEnabled()) s->mute = false;
    });
  }
}

// The callbacks capture this object, so they must not outlive it.
void Car_120::onDestroy() { unsubscribe(); }

void Car_120::unsubscribe() {
  // Only the interface still there: a destroyed one has cleared its instance.
  if (subscribedTo_ && subscribedTo_ == RaceInterface::instance && subscribedTo_->interfaceObjectId() == subscribedId_) {
    subscribedTo_->unsubscribePause(pauseId_);
    subscribedTo_->unsubscribeHidePause(resumeId_);
  }
  subscribedTo_ = nullptr;
}

void Car_120::fixedUpdate() {
  auto* s = source();
  if (!s) return;
  if (GameDate::isSounding) {
    // The countdown stands still while sound is off, so a stopped siren resumes only after the
    // remaining time has run out.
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

// Cars are reused, so clearing the flag lets each new run on the road sound once more.
void Car_police::onEnable() { isBehindPlayer = false; }

void Car_police::fixedUpdate() {
  if (isBehindPlayer) return;
  const Car* car = CarController::playerCar();
  if (!car) return;
  // The difference is signed: a car up to 20 ahead of the player qualifies, and so does one
  // already behind.
  if (transform().localPosition().z - car->transform().localPosition().z <= 20.0f) {
    if (AudioController::instance) AudioController::instance->playClip(AudioName::police);
    isBehindPlayer = true;
  }
}

void Car_ChangeRodeLaba::PlayLabaSound() {
  auto* s = gameObject().getComponent<engine::AudioSource>();
  if (!s) return;
  // A request made while paused or with sound off also silences a horn that is still playing.
  if (GameDate::isSounding && GameState::state != GameState::State::Pause) {
    if (!s->isPlaying() && gameObject().activeInHierarchy()) s->play();
  } else if (s->isPlaying()) {
    s->stop();
  }
}
