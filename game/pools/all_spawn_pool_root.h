#pragma once
// The long-lived root of every object pool: returns the race's pooled objects on a
// restart and when the race is left.
#include "engine/scene/component.h"

class AllSpawnPoolRoot : public engine::Component, public engine::Singleton<AllSpawnPoolRoot> {
 public:
  // Each pooled-object controller that is present returns all of its instances.
  void retry();
  // Gives the spawned player car back to its pool so that it survives the scene change.
  void resetPlayer();

  void awake() override;
  const char* typeName() const override { return "AllSpawnPoolRoot"; }
};
