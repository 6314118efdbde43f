#pragma once
// One traffic car. It drives its lane slower than the player, so the player catches it
// up and passes it; it may change lanes once on a plan, changes lanes or slows down to
// keep clear of other traffic and of a road event in its lane, waits at a road block,
// reacts to being rear-ended and to the player's hits, and reports the player's pass.
// Decisions run in the physics step; movement, lights and speed changes per frame.
// The traffic pool lies at the origin, so a car's local position is its world position;
// the car reads the local one, which is stored rather than worked out each time.
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "game/car/crash_partner.h"
#include "game/shared/lane.h"
#include "game/shared/math_util.h"

namespace engine {
class Animation;
class GameObject;
class MeshRenderer;
class Rigidbody;
}  // namespace engine
class PlayerCarHeadLights;
class Car_ChangeRodeLaba;
struct RoadEventView;

class AI : public engine::Component, public CrashPartner {
 public:
  enum class Ai_Type : int { Small = 0, Middle = 1, Big = 2 };
  enum class SteeringType : int { Null = 0, Left = 1, Right = 2, Intelligence = 3 };

  static constexpr int State_Null = -1;
  static constexpr int State_Normal = 0;
  static constexpr int State_Steering = 1;
  static constexpr int State_Slow = 2;
  static constexpr int State_ForceSlow = 3;
  static constexpr int State_Crash = 4;
  static constexpr int State_Stop = 5;
  static constexpr int State_WaitToStartAgain = 6;

  static constexpr float safeDistance = 20.0f;
  static constexpr float distanceFromRoadExForSteering = 50.0f;

  // Per level (capped at 5): the planned lane change's distance range, and how many times
  // the tail light toggles during one lane change.
  static constexpr Pairf distanceRangForSteeringTimeList[6] = {{50, 60}, {60, 70}, {60, 80},
                                                              {80, 100}, {90, 110}, {100, 120}};
  static constexpr int lightCountList[6] = {6, 6, 8, 8, 10, 10};

  // --- fields ---
  Ai_Type type = Ai_Type::Small;
  int aiStyle = 0;
  int laneType = 2;
  int targetLane = 2;
  float aiSpeed = 0.0f;
  SteeringType steeringType = SteeringType::Null;
  float topSpeed = 0.0f;
  float toSpeed = 20.0f;
  float changeStep = 0.0f;
  bool flagNeedResetSpeed = false;
  float flagTimeToResetSpeed = 0.0f;
  bool isAlive = true;
  bool isPassCar = false;
  float aiLength = 4.0f;
  bool hasForceSlow = false;
  float distanceFromCarForSteering = 50.0f;
  float steeringVariable = 0.0f;  // driven by "Move_left" / "Move_right"
  engine::Vec3 originPos{0.0f};
  bool needSteering = true;
  float oneLightTime = 0.0f;
  float lightTimeFlag = 0.0f;
  float timeWait = 0.0f;
  float timeWaitFlag = 0.0f;
  bool isWaitOver = false;
  engine::MeshRenderer* tailLight_L = nullptr;
  engine::MeshRenderer* tailLight_R = nullptr;
  engine::GameObject* light_Stop = nullptr;
  PlayerCarHeadLights* lights_headlights = nullptr;
  bool flagHasCrashRock = false;
  bool flagBehindCrashCar = false;
  float timeToWaitRestartAgain = 0.0f;
  Car_ChangeRodeLaba* car_changeRoadLaba = nullptr;
  SteeringClaim aiSteeringHelper;
  int aiState = State_Normal;
  bool isInit = false;

  // --- called by the spawner and the registry ---
  void init();
  void reset();
  void forceSlow();
  void CheckOtherAIBehindMe();
  void ShowHeadLight();
  void HidehHeadLight();
  void destroy();

  // The lane the car occupies for others: the one it moves into while changing lanes.
  int claimedLane() const { return aiSteeringHelper ? aiSteeringHelper->laneType : laneType; }
  bool isChangingLane() const { return aiSteeringHelper.has_value(); }

  // --- lane changes ---
  bool steering();
  bool steeringToNear();
  bool isCanSteeringToNear(SteeringType direction);
  void CalCatchUpTime(float distance);
  void CalCatchUpTime(float distance, float speed1, float speed2);
  void setState(int state);

  // --- distance tests ---
  static float getSpaceDistance(const AI& back, const AI& front);
  static bool isInDistance(const engine::Vec3& backPos, float backLength, int backLane, const engine::Vec3& frontPos,
                           float frontLength, int frontLane, float distance);
  static bool isInDistanceToNear(const AI& r, const AI& f, float distance);
  static bool isInDistaneNearLane(const AI& r, const AI& f, float distance);

  // --- component ---
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onCollisionEnter(const engine::Collision& c) override;
  void onTriggerEnter(engine::GameObject& other) override;
  // The player car reads the size when it hits this car (the crash sound).
  int crashSize() const override { return static_cast<int>(type); }
  const char* typeName() const override { return "AI"; }
  void describe(engine::JsonWriter& out) const override;

  engine::Animation* animation() const { return _animation; }

 private:
  void onStateEnter();
  bool fastToSpeed(float target, float dt);
  void slowToSpeed(float target, float dt);
  void backToCruising();
  void CalChangeStep(float otherSpeed, float distance);
  void changeStepForGap(float target, float gap);
  void swapSteeringType();
  bool roadEventAhead(RoadEventView& ex) const;
  void startAvoiding(float distance, float speed1, float speed2);
  void blinkHazards(float dt);
  void onPassCar();
  void showHitEffect(engine::GameObject& other);
  void setStopLight(bool on);
  void tailLightsOff();
  void toggle(engine::MeshRenderer* light);
  void horn();
  bool clipPlaying() const;
  static int levelIndex();
  // From the first contact on, the car is a simulated body: it is pushed and pushes back.
  void wakeBody();
  void pushAlong(const engine::Vec3& dir, float impulse);

  engine::Animation* _animation = nullptr;
  engine::Rigidbody* _rig = nullptr;
};
