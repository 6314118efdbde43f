// Steering: the integer tilt ring, the rate-limited steering value, button steering with
// its decay on release, the sideways move, and where the car controller takes its input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "support/race_fixture.h"

using racetest::RaceFixture;
using S = GameState::State;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using engine::Vec3;

namespace {

// Expected values below are worked out from this frame length: a rate of 6 per second gives 0.1 a
// step and a rate of 20 gives a third.
constexpr float kDt = 1.0f / 60.0f;

// Tests call the steering methods directly on one car, so each call counts as one frame's step.
// The state is set to Play before the car is built, and one frame runs before the test body
// starts.
class SteerCar : public RaceFixture {
 protected:
  Car* car = nullptr;
  void SetUp() override {
    RaceFixture::SetUp();
    GameState::state = S::Play;
    car = racetest::buildCar(world(), nullptr, "Car0(Clone)", CarTuning{})->getComponent<Car>();
    eng->frame();
  }
};

// A quaternion and its negative are the same rotation, hence the absolute value of the dot
// product. Both inputs must be unit length. The dot is the cosine of half the angle between them,
// so the default eps lets through about 1.6 degrees.
bool nearQuat(const engine::Quat& a, const engine::Quat& b, float eps = 1e-4f) {
  return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < eps;
}

}  // namespace

// ------------------------------------------------------------------ tilt ring

struct TiltCase {
  const char* name;
  std::vector<float> tilts;
  // The sum is kept in whole steps of 1/80, each sample being cut to an integer before it is
  // added: 0.3 * 80 = 24.
  int wantSum;
  // The sum divided by four as integers, then by 80. For 24 that is 6 / 80 = 0.075.
  float wantTarget;
};
// GoogleTest finds this overload by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const TiltCase& c, std::ostream* os) { *os << c.name; }

class TiltRing : public SteerCar, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(TiltRing, TargetIsTheIntegerMeanOfTheLastFourSamples) {
  for (float x : GetParam().tilts) car->steering(Vec3(x, 0.0f, -1.0f));
  EXPECT_EQ(car->preAllOfGravities, GetParam().wantSum);
  EXPECT_FLOAT_EQ(car->tiltTarget(), GetParam().wantTarget);
  // The index wraps after four writes, so five samples leave it at 1. This holds only if no sample
  // was taken before the loop, which also keeps the expected sums exact.
  EXPECT_EQ(car->gravityQueueIndex, static_cast<int>(GetParam().tilts.size()) % 4);
}

// The small values pin the rounding. 0.02 gives 1.6, cut to 1, and 1 / 4 is 0. -0.0375 gives -3,
// and -3 / 4 is 0 too, where rounding down would give -1 and a target of -0.0125. A NaN reading
// has to become 0 before the conversion, since turning NaN into an int is undefined in C++.
INSTANTIATE_TEST_SUITE_P(
    Steering, TiltRing,
    ::testing::Values(TiltCase{"OneFullTiltMovesAQuarter", {1.0f}, 80, 0.25f},
                      TiltCase{"FourEqualSamplesReachFull", {1.0f, 1.0f, 1.0f, 1.0f}, 320, 1.0f},
                      TiltCase{"FifthSampleReplacesTheOldest", {1.0f, 1.0f, 1.0f, 1.0f, 0.0f}, 240, 0.75f},
                      TiltCase{"LessThanOneStepEitherWayIsZero", {0.012f, -0.012f}, 0, 0.0f},
                      TiltCase{"SampleTruncatesTowardsZero", {0.3f}, 24, 0.075f},
                      TiltCase{"NegativeSampleTruncatesTowardsZero", {-0.5f}, -40, -0.125f},
                      TiltCase{"SumDividesAsIntegers", {0.02f}, 1, 0.0f},
                      TiltCase{"NegativeSumDividesTowardsZero", {-0.0375f}, -3, 0.0f},
                      TiltCase{"SmallNegativeSum", {-0.05f}, -4, -0.0125f},
                      TiltCase{"BrokenReadingCountsAsLevel", {std::numeric_limits<float>::quiet_NaN()}, 0, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SteerCar, TiltSteeringFollowsTheTargetAtALimitedRateAndYawsTheBody) {
  car->sensitivity = 6.0f;  // 0.1 per frame
  car->steering(Vec3(1.0f, 0.0f, -1.0f));
  // One sample puts the target at 0.25, but a step may cover only 0.1.
  EXPECT_FLOAT_EQ(car->steeringAngle, 0.1f);
  // At a steering value of 0.1 the body aims at 2 degrees of yaw and 1.2 of roll, and the slerp
  // takes it a tenth of the way there in this step.
  const engine::Quat expected = engine::slerp(engine::identityQuat(), engine::eulerDegrees(0.0f, 2.0f, 1.2f), kDt * 6.0f);
  EXPECT_TRUE(nearQuat(car->transform().rotation(), expected));
  EXPECT_GT(car->transform().position().x, 0.0f);  // right tilt, right move
  EXPECT_FLOAT_EQ(car->transform().position().y, 0.2f);
  EXPECT_FLOAT_EQ(car->transform().position().z, 6.0f);

  car->sensitivity = 20.0f;  // 1/3 per frame
  car->steering(Vec3(1.0f, 0.0f, -1.0f));
  EXPECT_FLOAT_EQ(car->steeringAngle, 0.1f + 1.0f / 3.0f);  // target 0.5, limited
  // The third sample moves the target to 0.75. The gap from 0.433 is 0.317, less than the third
  // allowed, so the value lands on the target without overshooting.
  car->steering(Vec3(1.0f, 0.0f, -1.0f));
  EXPECT_FLOAT_EQ(car->steeringAngle, 0.75f);  // target reached
  car->steering(Vec3(1.0f, 0.0f, -1.0f));
  EXPECT_FLOAT_EQ(car->steeringAngle, 1.0f);
}

TEST_F(SteerCar, AYawedCarMovesSidewaysEvenAtStandstill) {
  CarController::carSpeed = 0.0f;
  // Four full left samples fill the ring and build up a yaw to the left before the move is
  // measured.
  for (int i = 0; i < 4; ++i) car->steering(Vec3(-1.0f, 0.0f, -1.0f));
  EXPECT_FLOAT_EQ(car->carXmoveFac, 0.0f);
  const float x0 = car->transform().position().x;
  car->steering(Vec3(-1.0f, 0.0f, -1.0f));
  const float qy = glm::normalize(car->transform().rotation()).y;
  ASSERT_LT(qy, 0.0f);
  // The yaw is read after the step, so the expected move holds only if the car turns first and
  // then shifts by the new yaw. With the speed factor at 0, the yaw alone gives 20 * qy units per
  // second.
  EXPECT_NEAR(car->transform().position().x - x0, qy * kDt * 20.0f, 1e-5f);
}

TEST_F(SteerCar, WheelsTurnWithTheYawAndRollWithTheDistance) {
  // The value in step is taken as the roll in degrees. wheel_B only rolls, while wheel_L and
  // wheel_R also turn by 150 times the y part of the body's quaternion.
  car->step = 30.0f;
  car->steering(Vec3(1.0f, 0.0f, -1.0f));
  const float qy = glm::normalize(car->transform().rotation()).y;
  EXPECT_TRUE(nearQuat(car->wheel_B->transform().localRotation(), engine::eulerDegrees(30.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(nearQuat(car->wheel_L->transform().localRotation(), engine::eulerDegrees(30.0f, 150.0f * qy, 0.0f)));
  EXPECT_TRUE(nearQuat(car->wheel_R->transform().localRotation(), engine::eulerDegrees(30.0f, 150.0f * qy, 0.0f)));
}

struct FacCase {
  const char* name;
  // The wanted factor is speed * 100 / 30, capped at 100: 29.5 gives 98.333.
  float speed, want;
};
void PrintTo(const FacCase& c, std::ostream* os) { *os << c.name << " (speed " << c.speed << ")"; }
class SidewaysFactor : public SteerCar, public ::testing::WithParamInterface<FacCase> {};

TEST_P(SidewaysFactor, RisesLinearlyToHalfTheLastTopSpeed) {
  CarController::carSpeed = GetParam().speed;
  // No flag is set, so the factor has to be worked out on every call and not only while a button
  // is held.
  car->steeringBtnClick(false, false, false);
  EXPECT_NEAR(car->carXmoveFac, GetParam().want, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Steering, SidewaysFactor,
                         ::testing::Values(FacCase{"standing", 0.0f, 0.0f}, FacCase{"halfOfThirty", 15.0f, 50.0f},
                                           FacCase{"justBelowThirty", 29.5f, 98.333f}, FacCase{"atThirty", 30.0f, 100.0f},
                                           FacCase{"aboveThirtyStaysFull", 45.0f, 100.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ button steering

TEST_F(SteerCar, HoldingLeftApproachesFullLeftThenReleaseDecaysToExactlyZero) {
  // At 30 the sideways factor is at its full 100, so the position check after the loop has a real
  // move to see.
  CarController::carSpeed = 30.0f;
  std::vector<float> angles;
  for (int i = 0; i < 4; ++i) {
    car->steeringBtnClick(true, false, false);
    angles.push_back(car->steeringAngle);
  }
  EXPECT_NEAR(angles[0], -1.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(angles[1], -2.0f / 3.0f, 1e-5f);
  // Three steps of a third reach full lock, and the fourth call must stay clamped there.
  EXPECT_FLOAT_EQ(angles[2], -1.0f);
  EXPECT_FLOAT_EQ(angles[3], -1.0f);
  EXPECT_LT(car->transform().position().x, 0.0f);
  // Buttons yaw the body by at most 7 degrees.
  const float yaw = engine::toEulerDegrees(car->transform().rotation()).y;
  // The Euler yaw comes back in 0 to 360, so 7 degrees left reads as 353. The 0.01 absorbs
  // rounding.
  EXPECT_GT(yaw, 353.0f - 0.01f);

  // Release: each frame keeps two thirds of the angle; the body follows at once.
  float a = car->steeringAngle;
  // The count caps the loop, so a decay that never reached zero would fail the checks below and
  // not hang.
  int n = 0;
  while (car->steeringAngle != 0.0f && n < 100) {
    car->steeringBtnClick(false, false, true);
    ++n;
    // After 18 releases the angle is about 0.00068, as (2/3)^18. From there it may snap to zero at
    // any call, so the shadow value in a is no longer compared.
    if (std::fabs(a) > 0.001f) {
      a = a + (0.0f - a) * (20.0f * kDt);
      EXPECT_NEAR(car->steeringAngle, a, 1e-6f);
    }
    EXPECT_TRUE(nearQuat(car->transform().rotation(),
                         engine::eulerDegrees(0.0f, car->steeringAngle * 7.0f, car->steeringAngle * 5.0f)));
  }
  // Multiplying by two thirds could not reach zero in under 25 calls, so the exact comparison
  // proves the snap.
  EXPECT_EQ(car->steeringAngle, 0.0f);
  EXPECT_LT(n, 25);
  EXPECT_TRUE(nearQuat(car->transform().rotation(), engine::identityQuat()));
}

TEST_F(SteerCar, RightMirrorsLeftAndNoFlagsLeaveEverythingAsItIs) {
  car->steeringBtnClick(false, true, false);
  EXPECT_NEAR(car->steeringAngle, 1.0f / 3.0f, 1e-5f);
  const Vec3 p = car->transform().position();
  const engine::Quat q = car->transform().rotation();
  // Easing back to the middle needs the third flag. With none set, the angle stays at a third, and
  // the pose is compared exactly because it must not be written with even a slightly different
  // value.
  car->steeringBtnClick(false, false, false);
  EXPECT_NEAR(car->steeringAngle, 1.0f / 3.0f, 1e-5f);
  EXPECT_EQ(car->transform().position(), p);
  EXPECT_EQ(car->transform().rotation(), q);
}

// ------------------------------------------------------------------ input in the car controller

struct InputCase {
  const char* name;
  std::vector<Key> keys;
  std::vector<PadButton> buttons;
  float stick;
  float want;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class SteerInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(SteerInput, KeysPadAndStickGiveOneDirection) {
  engine::InputState in;
  for (Key k : GetParam().keys) in.setKey(static_cast<int>(k), true);
  for (PadButton b : GetParam().buttons) in.padButtons.set(static_cast<size_t>(b));
  // A pad counts as connected only in cases that use one, so the key cases also cover play without
  // a pad.
  in.padConnected = GetParam().stick != 0.0f || !GetParam().buttons.empty();
  in.padAxes[static_cast<size_t>(PadAxis::LeftX)] = GetParam().stick;
  EXPECT_FLOAT_EQ(CarController::readSteerInput(in), GetParam().want);
}

// Opposite directions cancel even across the two key sets, as with A and the right arrow. A key
// replaces the stick and is not added to it: left with the stick at 0.9 gives -1, not -0.1.
// Outside the dead zone the stick passes unscaled, 0.6 staying 0.6.
INSTANTIATE_TEST_SUITE_P(
    Steering, SteerInput,
    ::testing::Values(InputCase{"Nothing", {}, {}, 0.0f, 0.0f}, InputCase{"LeftArrow", {Key::Left}, {}, 0.0f, -1.0f},
                      InputCase{"D", {Key::D}, {}, 0.0f, 1.0f},
                      InputCase{"BothHeld", {Key::Left, Key::Right}, {}, 0.0f, 0.0f},
                      InputCase{"AAndRightArrow", {Key::A, Key::Right}, {}, 0.0f, 0.0f},
                      InputCase{"DpadLeft", {}, {PadButton::DpadLeft}, 0.0f, -1.0f},
                      InputCase{"StickAnalog", {}, {}, 0.6f, 0.6f},
                      InputCase{"StickInsideDeadZone", {}, {}, 0.1f, 0.0f},
                      InputCase{"KeyOverridesStick", {Key::Left}, {}, 0.9f, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceFixture, ButtonModeSteersFromTheKeysOnlyInPlay) {
  GameDate::isAccMode = false;
  buildRace();
  auto& in = eng->input();
  in.setKey(static_cast<int>(Key::Left), true);
  frames(60);  // countdown: no steering
  EXPECT_FLOAT_EQ(car()->steeringAngle, 0.0f);
  EXPECT_FLOAT_EQ(car()->transform().position().x, 0.0f);

  framesUntil(S::Play);
  // Ten frames leave room for the steps of a third that lead to full lock.
  frames(10);
  EXPECT_FLOAT_EQ(car()->steeringAngle, -1.0f);
  EXPECT_LT(car()->transform().position().x, 0.0f);

  in.setKey(static_cast<int>(Key::Right), true);  // both: straightens as if neither
  // The decay takes about 19 frames to end in an exact zero, so 30 are enough.
  frames(30);
  EXPECT_EQ(car()->steeringAngle, 0.0f);

  CarController::steerFromKeys = false;  // the on-screen buttons have taken over
  // Right is still held after this. If the keys were still read, the car would now steer right and
  // the angle would leave zero.
  in.setKey(static_cast<int>(Key::Left), false);
  frames(10);
  EXPECT_EQ(car()->steeringAngle, 0.0f);
}

TEST_F(RaceFixture, TiltModeSteersFromTheAccelerationOrKeysStandingInForIt) {
  GameDate::isAccMode = true;
  buildRace();
  framesUntil(S::Play);
  auto& in = eng->input();
  in.acceleration = Vec3(0.5f, 0.0f, -0.8f);
  // The ring needs four frames to fill with the new reading: 0.5 is 40 steps, four of them sum to
  // 160, and 160 / 4 / 80 is 0.5 again.
  frames(10);
  EXPECT_FLOAT_EQ(car()->tiltTarget(), 0.5f);
  EXPECT_FLOAT_EQ(car()->steeringAngle, 0.5f);

  in.setKey(static_cast<int>(Key::Left), true);
  frames(10);
  EXPECT_FLOAT_EQ(car()->steeringAngle, -1.0f);
  // The acceleration was left at 0.5 all along, so letting go of the key brings the steering back
  // to it.
  in.setKey(static_cast<int>(Key::Left), false);
  frames(10);
  EXPECT_FLOAT_EQ(car()->steeringAngle, 0.5f);
}
