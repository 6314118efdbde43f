#pragma once
// The traffic spawner: when the next batch of traffic is due, how many cars side by side
// (one, two or three, in different lanes), which models (no two live cars alike), where,
// how fast and whether each will change lanes later. Driven by the registry once per
// physics step; its difficulty rises by one step at each tunnel exit.
#include <array>
#include <vector>

#include "game/road/road_traffic.h"
#include "game/shared/math_util.h"
#include "game/traffic/ai.h"

class AIController;

class AiCreator : public LaneLimit {
 public:
  static constexpr int diffcultyCount = 7;
  static constexpr float birthLine = 50.0f;
  static constexpr float deathLine = 250.0f;
  static constexpr float maxTimeToCreate = 5.0f;
  static constexpr int kStyleCount = 34;
  static constexpr float aiSpeeds[3] = {17.0f, 15.0f, 13.0f};  // Small, Middle, Big

  static constexpr int type_Null = 0;
  static constexpr int type_Create_One = 1;
  static constexpr int type_Create_Two = 2;
  static constexpr int type_Create_Three = 3;

  // limitLane (from LaneLimit): the lane closed by the road event on the road, -1 for
  // none; written by the road events.

  AIController* aiCtrl = nullptr;
  float aiRunFlag = 0.0f;
  std::array<Pair, diffcultyCount> createDistanceRanges{};
  float lastAiSpeed = 0.0f;
  int diffcultyIndex = 0;
  float timeFlag = 0.0f;
  int createType = type_Null;
  static constexpr std::array<float, diffcultyCount> steeringProbability{0.0f, 0.05f, 0.15f, 0.2f, 0.3f, 0.4f, 0.4f};
  static constexpr std::array<int, diffcultyCount> createAmountsFlag_One{90, 75, 60, 60, 50, 50, 50};
  static constexpr std::array<int, diffcultyCount> createAmountsFlag_Two{100, 100, 100, 90, 80, 75, 75};

  void init(AIController* ctrl);
  void reset();
  void onSwitchRoad();
  void updateCreateAis();

  float getCreateDistance() const;
  static float getSpeed(int aiTypeIndex);
  AI::SteeringType getSteeringType() const;
  bool CheckCreatedAi(int aiStyle) const;
  float CurrentFurtherCar(const std::vector<AI*>& batch, int currentLane) const;

  void createOne();
  void createTwo() { createSideBySide(2); }
  void createThree() { createSideBySide(3); }
  // Takes a car of `aiStyle` from the traffic pool, redrawing the style while the batch
  // or the road already has it; null when the pool gives none.
  AI* createAiObject(int aiStyle, const std::vector<AI*>& batch);

 private:
  void createSideBySide(int n);
  void place(AI& ai, int lane, const std::vector<AI*>& batch);
  int row() const;
  // Held between batches so that a batch allocates nothing once they have grown.
  std::vector<AI*> batch_;
  std::vector<int> lanes_;
};
