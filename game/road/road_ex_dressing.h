#pragma once
// Two decorations of the road surface that nothing reacts to: bad-road patches that come
// by every 5 seconds, and a light that runs ahead along alternate sides of the road every
// second.
#include "engine/scene/component.h"
#include "game/shared/timed_effect_list.h"

namespace engine {
class GameObject;
class SpawnPool;
}  // namespace engine

class RoadBad : public engine::Component, public engine::Singleton<RoadBad> {
 public:
  static constexpr float kInterval = 5.0f;
  engine::SpawnPool* pool = nullptr;  // on the same object, entry "BadRoad"

  void despawn(engine::GameObject* patch);
  // Every patch back to the pool: a new run starts on a clean road.
  void retry();
  void start() override;
  const char* typeName() const override { return "RoadBad"; }

 private:
  void spawnPatch();
};

class RoadBadItem : public engine::Component {
 public:
  static constexpr float kGoneZ = -15.0f;
  void fixedUpdate() override;
  const char* typeName() const override { return "RoadBadItem"; }
};

class RoadEffect : public engine::Component, public engine::Singleton<RoadEffect> {
 public:
  static constexpr float kInterval = 1.0f;
  static constexpr float kLifetime = 5.0f;
  engine::SpawnPool* pool = nullptr;  // on the same object, entry "bullet"
  int index = 0;

  // Every light back to the pool, its timer cancelled.
  void retry();

  void start() override;
  // Takes back the lights whose 5 seconds (scaled game time) are up.
  void update() override;
  const char* typeName() const override { return "RoadEffect"; }

 private:
  void spawnLight();
  TimedEffectList lights_;  // the lights out, with their time left
};

class RoadEffectItem : public engine::Component {
 public:
  static constexpr float kSpeed = 30.0f;
  void update() override;
  const char* typeName() const override { return "RoadEffectItem"; }
};
