#pragma once
// The registry of live traffic cars. It owns the spawner and runs it once per physics
// step while fewer than eight cars are alive, answers questions about the traffic as a
// whole (a free lane for a road block, the cars behind a wreck), breaks up walls of five
// cars side by side that would leave the player no way through, and switches the
// traffic's head lights for tunnels. The road controller reaches it through RoadTraffic.
#include <vector>

#include "engine/scene/component.h"
#include "game/road/road_traffic.h"
#include "game/traffic/ai_creator.h"

class AI;

class AIController : public engine::Component, public engine::Singleton<AIController>, public RoadTraffic {
 public:
  using engine::Singleton<AIController>::instance;

  static constexpr int kMaxCars = 8;

  AiCreator aiCreator;
  std::vector<AI*> createdAis;  // in the order the pool handed them out

  AIController();

  void reset();
  void destoryAllAis();
  void destroyBrokenAis();
  static bool checkAiIsInLane(const AI& ai, int lane);
  static bool isInAcrossDistance(const AI& ai1, const AI& ai2);
  void checkCanAcross();
  static AI* selectToForceSlow(AI* ai1, AI* ai2, AI* ai3, AI* ai4, AI* ai5);
  void CheckAllAi(AI* wrecked);
  int isCanCreateBlock() override;
  static bool CheckSafe(const std::vector<AI*>& cars);
  void ShowAiHeadLight() override;
  void HideAiHeadLight() override;
  void onSwitchRoad() override { aiCreator.onSwitchRoad(); }

  // --- the traffic pool's hand-out and return ---
  void InSertCreatedAis(AI* ai);
  void DeSertCreatedAis(AI* ai);

  void awake() override;
  void start() override;
  void fixedUpdate() override;
  // The race scene is going away: its cars go back to the long-lived pool.
  void onDestroy() override { destoryAllAis(); }
  const char* typeName() const override { return "AIController"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  bool findChain(int k, AI* chain[5]);
  std::vector<AI*> laneGroups_[5];  // isCanCreateBlock's groups, kept to allocate nothing
};
