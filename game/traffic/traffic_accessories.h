#pragma once
// Sound accessories of particular traffic cars: the ambulance's siren that repeats, the
// police siren that sounds once when the police car comes near, and the horn a traffic
// car blows when it changes lanes.
#include "engine/scene/component.h"

namespace engine {
class AudioSource;
}

class UIController;

class Car_120 : public engine::Component {
 public:
  static constexpr float repeateTimeValue = 10.0f;
  float repeateTime = repeateTimeValue;

  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;
  const char* typeName() const override { return "Car_120"; }

 private:
  engine::AudioSource* source();
  // The race interface's pause and resume notices mute and unmute the siren. Subscribed
  // while the car is on the road, so a pooled car joins the interface of each race.
  UIController* subscribedTo_ = nullptr;
  int pauseId_ = 0;
  int resumeId_ = 0;
};

class Car_police : public engine::Component {
 public:
  bool isBehindPlayer = false;

  void onEnable() override;
  void fixedUpdate() override;
  const char* typeName() const override { return "Car_police"; }
};

class Car_ChangeRodeLaba : public engine::Component {
 public:
  void PlayLabaSound();
  const char* typeName() const override { return "Car_ChangeRodeLaba"; }
};
