#pragma once
// One coin on the road. It scrolls towards the player with the road, spins once it is
// within 185 ahead, flies to the car while the magnet power-up runs and it is no more than
// 40 ahead, and is collected by comparing positions with the car's (no physics contact).
#include "engine/core/math.h"
#include "engine/scene/component.h"

class Gold : public engine::Component {
 public:
  bool usingGoldMagnet = false;  // the power-up ran at the end of the previous frame
  bool moveOnMagnet = false;     // flying to the car; stays set until the coin is reset
  float carZLength = 0.0f;
  float carXLength = 0.0f;
  bool hasAnimEnter = false;     // the flight's start values are taken
  float deltaX = 0.0f;
  float deltaZ = 0.0f;
  float countTime = 0.0f;        // seconds in flight
  bool isInit = false;

  static constexpr float goldLength = 1.0f;
  static constexpr float goldMagnetTime = 0.7f;
  static constexpr float goldMagnetTimeSqure = 0.49f;
  static constexpr float kSpinBelowZ = 185.0f;
  static constexpr float kSpinStep = 5.0f;      // degrees per frame
  static constexpr float kMagnetReach = 40.0f;  // the flight starts no farther ahead than this
  static constexpr float kLeftBehindZ = -15.0f;
  static constexpr float kHeight = 0.75f;

  // Called by the coin pool each time it hands the coin out, after placing it.
  void reset();
  // The car at world position `car` touches the coin.
  bool isCarCollsion(const engine::Vec3& car) const;
  // One step of the flight to the car at world position `car`.
  void goldMagnetTrackNew(const engine::Vec3& car, float dt);
  // Back to the pool; a collected coin counts for the run and chimes.
  void destroyThis(bool collected);

  void update() override;
  const char* typeName() const override { return "Gold"; }
  void describe(engine::JsonWriter& out) const override;
};
