#pragma once
// Sound accessories of particular traffic cars: the ambulance's siren that repeats, the
// police siren that sounds once when the police car comes near, and the horn a traffic
// car blows when it changes lanes.
#include <cstdint>

#include "engine/scene/component.h"

namespace engine {
class AudioSource;
}

class RaceInterface;

class Car_120 : public engine::Component {
 public:
  static constexpr float repeateTimeValue = 10.0f;
  float repeateTime = repeateTimeValue;

  // Subscribes to the pause notices of the race interface now in the scene, unless
  // already subscribed to it. The registry calls it at each run start for every pooled
  // siren, so the first spawn in a race costs nothing.
  void joinInterface();

  void onEnable() override;
  void onDestroy() override;
  void fixedUpdate() override;
  const char* typeName() const override { return "Car_120"; }

 private:
  engine::AudioSource* source();
  void unsubscribe();
  // The race interface's pause and resume notices mute and unmute the siren. Subscribed
  // once per interface, when the car first drives with it: the pooled car outlives each
  // race's interface, and subscribing at every spawn would allocate mid-race.
  RaceInterface* subscribedTo_ = nullptr;
  uint64_t subscribedId_ = 0;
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
