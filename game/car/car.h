#pragma once
// The player's car: its speed states and gears (the whole world scrolls by
// CarController::carSpeed, the car itself stays at depth 6), and its steering.
#include <vector>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/car/lane_tween.h"
#include "game/shared/math_util.h"

namespace engine {
class GameObject;
class Animation;
}  // namespace engine

// Values a car model may override in the scene data; the defaults are car 0's.
struct CarTuning {
  std::vector<Pair> gearSpeedPairs{{20, 35}, {25, 40}, {30, 45}, {30, 50}, {35, 55}, {35, 60}};
  float speedUpSensitivity = 0.1f;
  float deceleration = 0.5f;
  float sensitivity = 20.0f;
  int blood = 1;
};

class Car : public engine::Component {
 public:
  Car();

  // --- speed and gears ---
  float currentBaseSpeed = 0.0f;
  float currentTopSpeed = 0.0f;
  int gearIndex = 0;
  std::vector<Pair> gearSpeedPairs;  // (base, top) per gear; at least six
  static constexpr int shiftUpExCount = 9;
  static constexpr int shiftUpExValue = 2;
  int shiftUpExIndex = 0;
  float extremeHighSpeed = 55.0f;
  float extremeLowSpeed = 30.0f;
  bool isAlive = true;
  float deceleration = 0.5f;
  float sensitivity = 20.0f;
  float steeringAngle = 0.0f;
  float carXmoveFac = 0.0f;
  float speedUpSensitivity = 0.1f;
  int blood = 1;
  int originBlood = 1;
  // Scaled game time of the frame's first speed-state request. Kept as a double: a float
  // stops telling frames apart from one another after half an hour of play, and the
  // priorities of a frame's requests would then be lost.
  double timeStamp = 0.0;

  // --- speed states: (id, priority) ---
  Pair State_Null{-1, 0};
  Pair State_SpeedUp{0, 1};
  Pair State_SlowDown{1, 1};
  Pair State_ExtremeSpeedUp{4, 2};
  Pair State_ExtremeSlowDown{5, 2};
  Pair State_Brake{6, 3};
  Pair carState = State_Null;
  Pair carPreState = State_Null;
  Pair carStateCache = State_Null;
  bool isExtremeSpeedUpToSlowOver = false;

  // --- depth and pose offsets (also driven by the car's animation clips) ---
  float birthPos = 0.0f;
  float recover_Zoffset = 0.0f;
  float carRush = 0.0f;
  float carBrake = 0.0f;

  // --- tilt ring ---
  static constexpr int sectionOfGravity = 80;
  static constexpr int gravityQueueCount = 4;
  int gravityQueue[gravityQueueCount] = {0, 0, 0, 0};
  int gravityQueueIndex = 0;
  int preAllOfGravities = 0;

  // --- parts found below the car when it starts; any of them may be absent ---
  engine::GameObject* shadow = nullptr;
  engine::GameObject* carRepair = nullptr;
  bool flagDuringRepair = false;
  engine::GameObject* wheel_L = nullptr;
  engine::GameObject* wheel_R = nullptr;
  engine::GameObject* wheel_B = nullptr;
  engine::GameObject* wheel_Back_L = nullptr;
  engine::GameObject* wheel_Back_R = nullptr;
  float crashPreSpeed = 0.0f;
  float step = 0.0f;  // wheel roll angle in degrees
  engine::GameObject* stopLight = nullptr;
  engine::GameObject* lights_headlights = nullptr;
  engine::GameObject* initPoint_front = nullptr;
  engine::Animation* _animation = nullptr;
  engine::GameObject* magnetEffect = nullptr;
  engine::GameObject* _danqiController = nullptr;
  bool isInit = false;

  // Applies a car model's tuning (scene data), before the car starts.
  void applyTuning(const CarTuning& t);

  // --- speed requests, gathered during a frame and applied after it ---
  void speedUp();
  void slowDown(bool isBrike);
  void extremeSpeedUp();
  void extremeSlowDown();
  void setCarState(Pair s);

  // Advances the requested gear step; true when it is complete.
  bool shiftUp();
  // Raises carSpeed to the base speed over needTime seconds; true once it is there.
  bool recoverSpeed(float needTime);
  // Back to standstill in gear 0, with full lives, at the resting pose.
  void reset();

  // --- steering ---
  // Tilt steering from the device acceleration (only x is used).
  void steering(const engine::Vec3& g);
  // Button steering: left only, right only, or neither/both (no control).
  void steeringBtnClick(bool isLeft, bool isRight, bool isNoControll);
  // The tilt target the ring gives now: the mean of the last four samples, in 1/80 steps.
  float tiltTarget() const;
  // Lane-tap steering: `taps` lanes over (negative: to the left), each a tap of its own.
  void laneTaps(int taps);
  // Lane-tap steering's frame: the slide goes on, the body leans with it, the wheels turn.
  void steeringLanes();
  LaneTween laneTween;  // emptied on every reset and recovery, as the tilt ring is

  // --- read by the trace and the speed gauge ---
  int gear() const { return gearIndex; }
  float baseSpeed() const { return currentBaseSpeed; }
  float topSpeed() const { return currentTopSpeed; }

  // --- contacts, wreck, recovery, shield (car_contacts.cpp) ---
  static constexpr const char* kCrashRoutine = "waitFuncWaitCrash";
  static constexpr float kCrashSeconds = 2.5f;
  static constexpr float kRepairSeconds = 5.0f;
  static constexpr int kPlayerLayer = 8;
  static constexpr int kProtectedLayers[2] = {9, 10};
  bool isShieldOn = false;   // holds the layer switch while the shield lasts
  bool isGraceOn = false;    // holds it while the grace period after a put-back lasts
  void waitCrash();
  void recover();
  void rePair();
  void showRepair();
  void hideRepairRightNow();
  void showProtect();
  void hideProtect();
  bool isProtected() const { return isShieldOn || isGraceOn; }
  // Rigid body back to driving: moved by the car itself, no gravity, at rest; solid box.
  void resetBody();
  void showBrake();
  void hideBrake();
  void showMangetEffect();
  void hideMangetEffect();
  void ShowHeadLight();
  void HidehHeadLight();
  void onTriggerEnter(engine::GameObject& other) override;
  void onTriggerExit(engine::GameObject& other) override;
  void onCollisionEnter(const engine::Collision& c) override;

  void start() override;
  void update() override;
  void lateUpdate() override;
  const char* typeName() const override { return "Car"; }
  void describe(engine::JsonWriter& out) const override;

 private:
  void speedUpImp(float dt);
  void slowDownImp(float dt);
  void extremeSpeedUpImp(float dt);
  void extremeSlowDownImp(float dt);
  void onCarStateEnter();
  void updateXmoveFac();
  void turnBody(const engine::Quat& target, float dt, bool interpolate);
  void moveSideways(float dt);
  void updateWheels();
  void findParts();
  // Contacts: a head-on crash (traffic, road block) or a side crash (the rail).
  void crash(bool headOn, const engine::GameObject& other, bool byTrigger);
  void putBack(bool repair);
  void applyProtection();
  engine::Routine waitFuncWaitCrash();
};
