#pragma once
// What the road controller asks of the traffic registry: a lane for a road event, the
// traffic's head lights in tunnels and the switch to the next road piece. AIController
// (game/traffic) is the one implementation; `RoadTraffic::instance` is null while no
// registry is up, and the road's call is then skipped.
#include "game/shared/lane.h"

class RoadTraffic {
 public:
  // The traffic registry while it is up (set when AIController wakes, cleared when it goes).
  static inline RoadTraffic* instance = nullptr;

  // A lane free for a road event, or -1.
  virtual int isCanCreateBlock() = 0;
  // Traffic head lights on (the road enters a tunnel).
  virtual void ShowAiHeadLight() = 0;
  // Traffic head lights off (out of the tunnel).
  virtual void HideAiHeadLight() = 0;
  // The road switches to its next piece.
  virtual void onSwitchRoad() = 0;

 protected:
  ~RoadTraffic() {
    if (instance == this) instance = nullptr;
  }
};

// The lane closed to new traffic by the road event on the road, -1 for none. The road
// events write it; the traffic spawner reads it as AiCreator::limitLane.
struct LaneLimit {
  static inline int limitLane = -1;
  // Closes a lane; -1 (or a lane that does not exist) reopens every lane.
  static void set(int lane) { limitLane = lane >= 0 && lane < Lane::kCount ? lane : -1; }
};
