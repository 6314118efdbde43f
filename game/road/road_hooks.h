#pragma once
// Calls from the road controller into the subsystems that place things on the road or
// show them: coins and magnets, road events, the traffic registry, the interface and the
// head lights. A hook stays empty until that subsystem is wired in,
// and an empty hook is skipped, exactly as a call to an absent controller is. The wiring
// code checks the target's `instance` inside the hook, so a controller that goes away is
// skipped too.
#include <functional>

#include "engine/core/math.h"

class Car;

struct RoadHooks {
  // --- coins and magnets ---
  std::function<void(int type, const engine::Vec3& startPos)> createGold;  // GoldCreater.createGold, type 0..5
  std::function<void()> destroyAllGolds;                                    // GoldCreater.destroyAllGolds
  // The bad-road patches and running lights go back to their pools (every run reset).
  std::function<void()> clearRoadDecorations;
  std::function<void(float zTarget)> InitMagnet;                            // MagnetPoolController.InitEffect

  // --- road events: index into roadxList (0 "AccelerateRoad", 1 "DecelerateRoad", 2 "Rock") ---
  // RoadEx.show (startPos, lane); lane -1 lets the event choose. The result is ignored.
  std::function<bool(int index, const engine::Vec3& startPos, int lane)> showRoadEx;
  std::function<void(int index)> hideRoadEx;  // RoadEx.hide

  // --- traffic registry (AIController) ---
  std::function<int()> isCanCreateBlock;  // a lane for a road event, or -1; absent: -1
  std::function<void()> ShowAiHeadLight;
  std::function<void()> HideAiHeadLight;
  std::function<void()> onSwitchRoad;

  // --- the player car's head lights (Car.ShowHeadLight / HidehHeadLight) ---
  // Absent: the car's "lights_headlights" object is shown and hidden directly.
  std::function<void(Car&)> ShowHeadLight;
  std::function<void(Car&)> HidehHeadLight;

  // --- interface (UIController) ---
  std::function<void()> PlaySpeedUpAnimation;
  std::function<void()> showFog;
  std::function<void()> hideFog;
  std::function<void()> hideMagnet;

  // --- from the coins, the magnet and the road events (empty hooks are skipped) ---
  std::function<void(int lane)> setLimitLane;  // AiCreator.limitLane = lane (-1 reopens every lane)
  std::function<void()> PlayWarning;           // UIController.PlayWarning: a road block ahead
  std::function<void()> showMagnet;            // UI_Magnet.show: the magnet power-up starts
  std::function<bool()> magnetCanChange;       // UI_Magnet.canChange: the power-up runs; absent: false
  std::function<void()> addGoldGetCount;       // UIController.goldGetCount += 1, saturating
  // Car.showBrake / hideBrake. Absent: the car's "lights_stop" is shown and hidden directly.
  std::function<void(Car&)> showBrake;
  std::function<void(Car&)> hideBrake;

  static RoadHooks& get() {
    static RoadHooks hooks;
    return hooks;
  }
  static void clear() { get() = RoadHooks{}; }
};
