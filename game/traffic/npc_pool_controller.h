#pragma once
// The object pool of traffic cars: the 34 traffic models in style order. The spawner
// takes cars from it and the cars return to it when they leave the road; each car handed
// out is registered with the traffic registry until it comes back.
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class GameObject;
class SpawnPool;
}  // namespace engine

class Car_120;

class NPCPoolController : public engine::Component, public engine::Singleton<NPCPoolController> {
 public:
  static constexpr const char* kPoolName = "NPCPool";
  std::vector<engine::GameObject*> listCurrent;

  NPCPoolController() { listCurrent.reserve(16); }
  // Spawns prepared car `index` and registers it; null for an unknown index.
  engine::GameObject* InitEffect(int index);
  // Returns a car that is out; an inactive car is left alone.
  void Hide(engine::GameObject* car);
  // Returns every car at once (a restart or leaving the race).
  void retry();
  // Every pooled car's siren joins the race interface now in the scene.
  void joinInterface();

  void awake() override;
  const char* typeName() const override { return "NPCPoolController"; }

 private:
  std::vector<Car_120*> sirens_;  // joinInterface's list, kept so a restart allocates nothing
  engine::SpawnPool* pool();
};
