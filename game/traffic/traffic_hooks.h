#pragma once
// What traffic asks of subsystems that may be absent: the road event on the road (boost
// strip, slow strip or road block) and the interface's pass feedback. An empty hook is
// skipped: no road event, no feedback.
#include <functional>

// The road event on the road, as traffic sees it.
struct RoadEventView {
  float z = 0.0f;       // its local z (the road event's centre)
  float length = 0.0f;  // along z
  int Ex_Pos = -1;      // its lane
  int roadx_Type = 0;   // RoadEx_Type: Accelerate 0, Decelerate 1, RoadBlock 2
};

struct TrafficHooks {
  // RoadEx.currentRoadEx: fills `out` and returns true while a road event is on the road.
  std::function<bool(RoadEventView& out)> currentRoadEx;
  // UIController.playPassGoldReward (grade 0..2).
  std::function<void(int grade)> playPassGoldReward;

  static TrafficHooks& get() {
    static TrafficHooks hooks;
    return hooks;
  }
  static void clear() { get() = TrafficHooks{}; }
};
