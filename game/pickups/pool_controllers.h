#pragma once
// The pooled coins and magnets and the flashes shown when one is picked up. Each
// controller sits on the scene object of its pool below the long-lived pool root, keeps
// the objects it has handed out and not had back (in spawn order), and takes them all back
// when a run restarts or the race is left (AllSpawnPoolRoot::retry).
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/pool/pool.h"
#include "engine/scene/component.h"
#include "game/shared/timed_effect_list.h"

// Shared by the four: the pool on the same object and the list of objects out.
class PooledObjectList {
 public:
  engine::SpawnPool* pool = nullptr;
  std::vector<engine::GameObject*> listCurrent;  // spawned and not yet returned

  // Room for every prepared instance, so handing them out never allocates.
  void takePool(engine::GameObject& owner);
  void forget(engine::GameObject* o);
};

// The coin pool "gold": the coin patterns place coins through it.
class GoldPoolController : public engine::Component, public engine::Singleton<GoldPoolController>, public PooledObjectList {
 public:
  static constexpr std::string_view kEntry = "gold";
  // A coin at that local position, scale (1, 1, 1.5), reset; null when the pool is absent.
  engine::GameObject* InitEffect(const engine::Vec3& localPos);
  // A coin collected or left behind goes back.
  void Hide(engine::GameObject* coin);
  void retry();

  void awake() override;
  const char* typeName() const override { return "GoldPoolController"; }
  void describe(engine::JsonWriter& out) const override;
};

// The magnet pool "magnet": the road controller places a magnet at z 170 with some patterns.
class MagnetPoolController : public engine::Component, public engine::Singleton<MagnetPoolController>, public PooledObjectList {
 public:
  static constexpr std::string_view kEntry = "magnet";
  // (Virtual only so that a road test can stand a recorder in.)
  virtual engine::GameObject* InitEffect(float zTarget);
  void HideEffect(engine::GameObject* magnet);
  void retry();

  void awake() override;
  const char* typeName() const override { return "MagnetPoolController"; }
  void describe(engine::JsonWriter& out) const override;
};

// A short flash at the front of the player car, riding along with it, gone after a second.
class PickupFlashController : public engine::Component {
 public:
  static constexpr float kLifetime = 1.0f;
  engine::SpawnPool* pool = nullptr;  // on the same object
  TimedEffectList effects;            // the flashes out, with their time left

  // Shown at world position p, parented to the player car's "InitPoint_Front".
  engine::GameObject* InitEffect(const engine::Vec3& p);
  // Cancels the pending timers, then takes every flash back.
  void retry();
  // Takes back the flashes whose second (of scaled game time) is up.
  void update() override;

 protected:
  explicit PickupFlashController(std::string_view entry) : entry_(entry) {}
  void takeOwnPool();

 private:
  void giveBack(engine::GameObject* flash);
  std::string_view entry_;
};

class GoldEffectController : public PickupFlashController, public engine::Singleton<GoldEffectController> {
 public:
  GoldEffectController() : PickupFlashController("GoldHit") {}
  void awake() override;
  const char* typeName() const override { return "GoldEffectController"; }
};

class MagnetEffectController : public PickupFlashController, public engine::Singleton<MagnetEffectController> {
 public:
  MagnetEffectController() : PickupFlashController("MagnetHit") {}
  void awake() override;
  const char* typeName() const override { return "MagnetEffectController"; }
};
