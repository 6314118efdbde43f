#pragma once
// The player-car controller of the race scene: spawns the chosen car, runs the 4-second
// start countdown, feeds the car its steering input and speed request in each frame of
// play, passes gear-shift requests on, and ends a recovery.
#include "engine/routine/routine.h"
#include "engine/scene/component.h"

class Car;
namespace engine {
struct InputState;
}

class CarController : public engine::Component, public engine::Singleton<CarController> {
 public:
  // The player's speed in world units per second; the whole world scrolls by it.
  static inline float carSpeed = 0.0f;
  // While set, button steering comes from the keyboard (Left/Right, A/D) and the gamepad
  // (d-pad, left stick) in this controller's step. The race interface clears it while it
  // is up: it merges keys and gamepad into its own per-frame request with the on-screen
  // arrows and screen halves, so the car is steered once per frame. In tilt mode keys and
  // stick stand in for the tilt either way.
  static inline bool steerFromKeys = true;

  Car* currentCar = nullptr;
  int carIndex = 0;
  bool isSpeedUp = true;
  bool isBrike = false;
  bool isTimeToShift = false;
  bool isRecoverOver = false;
  bool isWhetherRecover = false;
  bool isCarInDecelerate = false;
  bool isCarInAccelerate = false;

  static constexpr const char* kCountdownRoutine = "WaitToDaoJiShi";
  static constexpr float kCountdownSeconds = 4.0f;
  static constexpr float kRecoverSeconds = 1.2f;

  void play();
  void retry();
  void reset();
  // Requested by the road controller when the car leaves a tunnel.
  void shiftUp() { isTimeToShift = true; }
  // Run by GameController::setState on entering Play.
  void onPlayEnter();

  // The steering direction asked for by keys, d-pad or stick: -1 left, +1 right, 0 none
  // (neither, or both at once). Analog for the stick.
  static float readSteerInput(const engine::InputState& in);
  // Lane taps asked for this frame by key presses, d-pad presses and the stick pushed past
  // half its travel: each one a lane, negative to the left. `stickWas` holds the stick's
  // last side (-1, 0, 1) from frame to frame, so that holding it counts once.
  static int readLaneTaps(const engine::InputState& in, int& stickWas);

  // --- read by the trace ---
  static Car* playerCar() { return instance ? instance->currentCar : nullptr; }

  void start() override;
  void update() override;
  const char* typeName() const override { return "CarController"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  engine::Routine WaitToDaoJiShi();
  void steer();
  int laneStickWas_ = 0;
};
