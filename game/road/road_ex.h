#pragma once
// The road events the road controller places in one lane ahead of the car: the boost
// strip, the slow strip and the road block. At most one is on the road at a time
// (currentRoadEx); while it is there it closes its lane to new traffic (the traffic's
// limitLane, through LaneLimit). Every event scrolls with the road.
#include <array>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Material;
}  // namespace engine

class RoadEx : public engine::Component {
 public:
  enum class RoadEx_Type : int32_t { Accelerate = 0, Decelerate = 1, RoadBlock = 2 };

  static inline RoadEx* currentRoadEx = nullptr;

  RoadEx_Type roadx_Type;
  float length = 0.0f;  // along z
  int Ex_Pos = -1;      // the lane it occupies
  bool isShow = false;

  explicit RoadEx(RoadEx_Type type) : roadx_Type(type) {}
  ~RoadEx() override;

  // Refused (false) while this or any other event is on the road.
  virtual bool show(const engine::Vec3& startPos, int lane);
  // False when it was not shown; else it leaves the road and reopens the lane.
  virtual bool hide();
  // The player car lies within the event's length and no more than 2 to either side.
  bool isCarIn() const;

  // "none", "accelerate", "decelerate" or "block": the event on the road now.
  static const char* currentName();

 protected:
  static bool paused();
  void scrollWithRoad();
};

// The boost strip: its arrows scroll even while paused; from the frame the car enters it
// until the strip has gone 20 behind the car, the car boosts, the nitro burns blue and the
// camera streaks.
class Accelerate : public RoadEx {
 public:
  float zScale = 4.0f;
  engine::Material* accMat = nullptr;
  float initValueOffsetY = 0.0f;
  bool flagIsCarIn = false;
  static constexpr float kScrollStep = 0.005f;  // texture offset per frame
  static constexpr float kGoneBehindZ = -20.0f;

  Accelerate() : RoadEx(RoadEx_Type::Accelerate) {}
  bool show(const engine::Vec3& startPos, int lane) override;
  void update() override;
  // A strip taken off the road with the car on it (its pass, or a run reset) lets the car go.
  void onDisable() override;
  const char* typeName() const override { return "Accelerate"; }
  void describe(engine::JsonWriter& out) const override;

 protected:
  explicit Accelerate(RoadEx_Type type) : RoadEx(type) {}
  // The strip's material and its length at the shown scale, taken once.
  void takeParts();
  // The car leaves the strip's hold: boost off, or brakes off.
  virtual void releaseCar();
  bool partsTaken_ = false;
};

// The slow strip: the car slows only while it is on it, braking with its lights and marks.
class Decelerate : public Accelerate {
 public:
  Decelerate() : Accelerate(RoadEx_Type::Decelerate) {}
  void update() override;
  const char* typeName() const override { return "Decelerate"; }

 protected:
  void releaseCar() override;
};

// The road block: one barrier row across lane 0 ("zuo"), lane 1 or 3 ("center", moved to
// the lane) or lane 4 ("you"), tagged "Rock" for contacts; the interface warns of it.
class RoadBlock : public RoadEx {
 public:
  std::array<engine::GameObject*, 3> blockList{};  // "zuo", "center", "you"
  int blockIndex = -1;
  static constexpr float kGoneBehindZ = -10.0f;

  RoadBlock() : RoadEx(RoadEx_Type::RoadBlock) {}
  bool show(const engine::Vec3& startPos, int lane) override;
  void start() override;
  void lateUpdate() override;
  void fixedUpdate() override;
  const char* typeName() const override { return "RoadBlock"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  void takeParts();
  bool partsTaken_ = false;
};
