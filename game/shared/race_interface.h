#pragma once
// What the car, the road, the road events, the coins and the traffic ask of the race
// interface. UIController (game/ui/race) is the one implementation; the callers sit on
// lower floors and reach it through `RaceInterface::instance`, which is null while no race
// interface is up, so a call is skipped where it is made:
//   if (auto* ui = RaceInterface::instance) ui->UpdateLife();
#include <cstdint>
#include <functional>

class RaceInterface {
 public:
  // The race interface while it is up (set when UIController starts, cleared when it goes).
  static inline RaceInterface* instance = nullptr;

  // Coins of this run; each collected coin adds 1, also while no interface is up. A
  // static of the interface, so UIController::goldGetCount names it too.
  static inline int32_t goldGetCount = 0;

  // --- the player car ---
  // Shows the lives left.
  virtual void UpdateLife() = 0;
  // A gear step after a tunnel exit; isOver: the step is complete.
  virtual void onShiftUp(bool isOver) = 0;
  // The car enters the boost strip's extreme speed: the shown speed climbs twice as fast.
  virtual void onAccelerateRoadEnter() = 0;
  // The extreme speed ends.
  virtual void onAccelerateRoadExit() = 0;
  // Red edge frame on: the car touches the road's limit strip.
  virtual void showHongKuang() = 0;
  // Red edge frame off.
  virtual void hideHongKuang() = 0;
  // Shield countdown ring on.
  virtual void ShowRepair() = 0;
  // Shield countdown ring off.
  virtual void HideRepair() = 0;

  // --- the road controller and the road events ---
  // The speed-up banner at a tunnel exit.
  virtual void PlaySpeedUpAnimation() = 0;
  // Fog closes in.
  virtual void showFog() = 0;
  // Fog clears.
  virtual void hideFog() = 0;
  // A road block ahead: the warning blinks.
  virtual void PlayWarning() = 0;

  // --- coins and the magnet ---
  // The magnet power-up starts.
  virtual void showMagnet() = 0;
  // The magnet power-up ends (every run reset).
  virtual void hideMagnet() = 0;
  // Whether the magnet power-up runs.
  virtual bool magnetCanChange() const = 0;

  // --- traffic ---
  // Feedback for an overtaken traffic car, graded 0 (closest) to 2.
  virtual void playPassGoldReward(int whichClip) = 0;
  // Pause and resume notices (the police siren mutes while paused). Subscribers are called
  // in the order they subscribed; the returned id unsubscribes.
  virtual int subscribePause(std::function<void()> fn) = 0;
  virtual int subscribeHidePause(std::function<void()> fn) = 0;
  virtual void unsubscribePause(int id) = 0;
  virtual void unsubscribeHidePause(int id) = 0;
  // The id of the interface's scene object: a later race's interface may sit at the
  // address of an earlier one.
  virtual uint64_t interfaceObjectId() const = 0;

 protected:
  ~RaceInterface() {
    if (instance == this) instance = nullptr;
  }
};
