#pragma once
// The road event on the road (boost strip, slow strip or road block) as traffic and the
// bot see it: where it is, how long it is, its lane and its kind.
#include "engine/scene/game_object.h"
#include "game/road/road_ex.h"

struct RoadEventView {
  float z = 0.0f;       // its local z (the road event's centre)
  float length = 0.0f;  // along z
  int Ex_Pos = -1;      // its lane
  int roadx_Type = 0;   // RoadEx_Type: Accelerate 0, Decelerate 1, RoadBlock 2
};

// RoadEx::currentRoadEx: fills `out` and returns true while a road event is on the road.
inline bool currentRoadEx(RoadEventView& out) {
  const RoadEx* ex = RoadEx::currentRoadEx;
  if (!ex || !ex->isShow) return false;
  out.z = ex->transform().position().z;
  out.length = ex->length;
  out.Ex_Pos = ex->Ex_Pos;
  out.roadx_Type = static_cast<int>(ex->roadx_Type);
  return true;
}
