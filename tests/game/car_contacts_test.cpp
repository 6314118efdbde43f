// The player car's contacts: the wreck and its impulses, the crash timer, putting the car
// back, the grace period and the shield, the red frame at the road's edge; and the two
// contact effects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/physics/rigidbody.h"
#include "game/car/car_brake_effect_controller.h"
#include "game/pickups/car_hit_effect_controller.h"
#include "game/shared/race_stats.h"
#include "support/traffic_fixture.h"

using engine::Vec3;
using S = GameState::State;

namespace {

// Drives a full race to Play, then either hands contacts straight to the car's own handlers or
// lets real traffic run into it, and reads the outcome from the game state, the car's body, the
// live effects and the fixture's log in calls.
class CarContacts : public traffictest::TrafficFixture {
 protected:
  // Car index 0 has one life, index 6 three.
  void startRace(int carIndex = 0) {
    // Chosen before the race is built, so that the car is built with this index's lives.
    GameDate::EquippedCar = carIndex;
    buildFullRace();
    framesUntil(S::Play, 600);
    // A failed ASSERT here leaves just this helper; the calling test goes on with a race that is
    // not in Play.
    ASSERT_EQ(GameState::state, S::Play);
  }
  engine::GameObject* thing(const char* tag) {
    auto* o = world().create(std::string("Thing_") + tag);
    o->tag = tag;
    return o;
  }
  // Calls the handler directly with nothing but the other object filled in. No physics step is
  // needed, and ignored layers do not stop it, so it also lands during a grace period or under the
  // shield.
  void touch(engine::GameObject* other) {
    engine::Collision c;
    c.gameObject = other;
    car()->onCollisionEnter(c);
  }
  // True when layer 8 ignores both 9 and 10; one pair alone gives false.
  bool ignored() const { return engine::BulletPhysics::current()->getIgnoreLayerCollision(8, 9) &&
                                engine::BulletPhysics::current()->getIgnoreLayerCollision(8, 10); }
  engine::Rigidbody* body() { return car()->gameObject().getComponent<engine::Rigidbody>(); }
};

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// One contact and the throw expected from it: the tag picks head-on or side, speed scales the
// throw, and for a side contact the sign of x sets its direction.
struct ImpulseCase {
  const char* name;
  const char* tag;
  float speed;  // T is 60
  float x;
  Vec3 velocity, spin;
};

// gtest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const ImpulseCase& c, std::ostream* os) { *os << c.name; }

class CrashImpulses : public CarContacts, public ::testing::WithParamInterface<ImpulseCase> {};

}  // namespace

// No frame runs between the contact and the checks, so they see what the handler itself left
// behind, before gravity or the crash timer can change it.
TEST_P(CrashImpulses, TheCrashRunsItsStepsAndThrowsTheCar) {
  const ImpulseCase& k = GetParam();
  startRace();
  CarController::carSpeed = k.speed;
  car()->transform().setPosition(Vec3(k.x, 0.2f, 6.0f));
  // Drops what the race start logged, so the order checked below belongs to the crash.
  calls.clear();
  touch(thing(k.tag));
  EXPECT_FALSE(car()->isAlive);
  EXPECT_EQ(car()->blood, 0);
  EXPECT_EQ(GameState::state, S::Crash);
  EXPECT_EQ(CarController::carSpeed, 0.0f);
  // carSpeed is already zero here; the speed at impact is kept in crashPreSpeed.
  EXPECT_FLOAT_EQ(car()->crashPreSpeed, k.speed);
  // A kinematic body would not be moved by its velocity, and left-over constraints would hold back
  // the throw, so both must be off.
  EXPECT_FALSE(body()->isKinematic());
  EXPECT_TRUE(body()->useGravity());
  EXPECT_EQ(body()->constraints(), engine::None);
  expectNear(body()->velocity(), k.velocity, "velocity");
  expectNear(body()->angularVelocity(), k.spin, "spin");
  EXPECT_TRUE(car()->stopLight->activeSelf());
  EXPECT_FALSE(car()->shadow->activeSelf());
  // Life display, then silence, then the crash sound.
  auto at = [&](const std::string& s) { return std::find(calls.begin(), calls.end(), s) - calls.begin(); };
  EXPECT_LT(at("ui.UpdateLife"), at("stopAll"));
  EXPECT_LT(at("stopAll"), at("play:12"));
  // A missing call gets the index calls.size(). This last check proves the crash sound was logged,
  // and through the two before it that the other calls were too.
  EXPECT_LT(at("play:12"), static_cast<long>(calls.size()));
}

// Head-on, going from speed 0 to 60 raises the upward speed from 3 to 10 and the spin from 10 to
// 100. The side cases at half speed mirror each other: at x = -9 the car is thrown towards +x, at
// x = 9 every nonzero component changes sign.
INSTANTIATE_TEST_SUITE_P(
    Contacts, CrashImpulses,
    ::testing::Values(ImpulseCase{"HeadOnAtStandstill", "Rock", 0.0f, 0.0f, {0, 3, 2}, {10, 0, 0}},
                      ImpulseCase{"HeadOnAtTopSpeed", "AI", 60.0f, 0.0f, {0, 10, 7}, {100, 0, 0}},
                      ImpulseCase{"SideOnTheLeftHalf", "Side", 30.0f, -9.0f, {7, 4.5f, 0}, {0, 12.5f, 0}},
                      ImpulseCase{"SideOnTheRightHalf", "Side", 30.0f, 9.0f, {-7, -4.5f, 0}, {0, -12.5f, 0}}),
    [](const ::testing::TestParamInfo<ImpulseCase>& i) { return std::string(i.param.name); });

TEST_F(CarContacts, OneLifeEndsTheRunTwoAndAHalfSecondsLaterAndASecondContactCostsNothing) {
  startRace();
  touch(thing("AI"));
  const int crashes = static_cast<int>(RaceStats::crashes);
  frames(60);
  touch(thing("Rock"));  // while wrecked: ignored
  EXPECT_EQ(car()->blood, 0);
  EXPECT_EQ(RaceStats::crashes, crashes);
  const int n = framesUntil(S::Over, 400);
  // At 60 frames a second 2.5 s is 150 frames. Had the second contact restarted the timer, the sum
  // would be about 210.
  EXPECT_NEAR(60 + n, 150, 2);  // 2.5 s from the first contact, not the second
  EXPECT_EQ(GameState::state, S::Over);
}

TEST_F(CarContacts, PausingDuringTheCrashTimerDelaysTheOutcome) {
  startRace();
  touch(thing("AI"));
  frames(60);
  GameState::pauseNow();
  frames(120);  // two seconds paused
  EXPECT_EQ(GameState::state, S::Pause);
  GameState::resume();
  ASSERT_EQ(GameState::state, S::Crash);
  const int n = framesUntil(S::Over, 400);
  // 60 of the 150 frames passed before the pause, so 90 remain. If the 120 paused frames counted,
  // the timer would already have run out.
  EXPECT_NEAR(n, 90, 2);
}

TEST_F(CarContacts, AThreeLifeCarIsPutBackTwiceWithItsRecoveryAndThenTheRunEnds) {
  startRace(6);
  ASSERT_EQ(car()->blood, 3);
  auto* anim = car()->gameObject().getComponent<engine::Animation>();
  ASSERT_NE(anim, nullptr);
  for (int lives = 2; lives >= 1; --lives) {
    // From the second round on this contact comes while the layers are still ignored, and it costs
    // a life because touch bypasses the physics.
    touch(thing("AI"));
    framesUntil(S::Recover, 200);
    ASSERT_EQ(GameState::state, S::Recover);
    EXPECT_EQ(car()->blood, lives);
    EXPECT_TRUE(car()->isAlive);
    EXPECT_TRUE(anim->isPlaying("car_Recover"));
    EXPECT_NEAR(car()->transform().position().z, -4.0f, 0.3f);
    EXPECT_TRUE(body()->isKinematic());
    EXPECT_TRUE(ignored());  // the grace period
    framesUntil(S::Play, 200);
    ASSERT_EQ(GameState::state, S::Play);
    EXPECT_NEAR(car()->transform().position().z, 6.0f, 0.05f);  // the clip brought it forward
    EXPECT_TRUE(ignored());
  }
  touch(thing("AI"));
  framesUntil(S::Over, 200);
  EXPECT_EQ(GameState::state, S::Over);
}

// The first put-back alone would end its protection at 5 s. The checks fall at 6.5 s, when it must
// still hold, and at 7.1 s, just past five seconds after the second.
TEST_F(CarContacts, TwoPutBacksWithinFiveSecondsProtectForFiveSecondsFromTheSecond) {
  startRace(6);
  car()->recover();
  seconds(2.0f);
  car()->recover();
  seconds(4.5f);
  EXPECT_TRUE(ignored());
  seconds(0.6f);
  EXPECT_FALSE(ignored());
}

TEST_F(CarContacts, TheShieldAndTheGracePeriodEachKeepTheCarProtectedUntilBothHaveEnded) {
  startRace(6);
  // Shield first, then a put-back's grace period; the shield ends first.
  car()->showProtect();
  car()->showRepair();
  car()->hideProtect();
  EXPECT_TRUE(ignored());
  // showRepair starts the five-second grace period, so 5.1 s is just past its end.
  seconds(5.1f);
  EXPECT_FALSE(ignored());
  // Grace period first, then the shield, which outlasts it.
  car()->showRepair();
  car()->showProtect();
  // The grace period runs out while the shield is up, and its end must not switch the collisions
  // back on.
  seconds(5.1f);
  EXPECT_TRUE(ignored());
  car()->hideProtect();
  EXPECT_FALSE(ignored());
  // A crash ends both at once.
  car()->showRepair();
  car()->showProtect();
  calls.clear();
  touch(thing("Side"));
  EXPECT_FALSE(ignored());
  EXPECT_FALSE(car()->carRepair->activeSelf());
  EXPECT_EQ(count("ui.HideRepair"), 1);
}

TEST_F(CarContacts, TheRedFrameShowsOnlyWhileDrivingOnTheStripAndHidesEvenWhenWrecked) {
  startRace();
  auto* strip = thing("LimitSide");
  car()->onTriggerEnter(*strip);
  EXPECT_EQ(count("ui.showHongKuang"), 1);
  touch(thing("AI"));
  car()->onTriggerExit(*strip);
  EXPECT_EQ(count("ui.hideHongKuang"), 1);
  car()->onTriggerEnter(*strip);
  // The count is still the one from the first entry: a wrecked car entering the strip adds no
  // call.
  EXPECT_EQ(count("ui.showHongKuang"), 1);
}

// Here the contact comes from the physics, not from touch, so the layers, the traffic's own
// reaction and the sparks are covered together.
TEST_F(CarContacts, DrivingIntoTrafficWrecksBothThrowsSparksAndStopsTheCarsBehind) {
  startRace();
  AI* ahead = place(28, 2, 13.0f, 13.0f);  // a truck just ahead in the car's lane
  AI* behind = place(1, 2, 0.0f, 17.0f);
  CarController::carSpeed = 30.0f;
  framesUntil(S::Crash, 300);
  ASSERT_EQ(GameState::state, S::Crash);
  frames(2);
  EXPECT_FALSE(ahead->isAlive);
  EXPECT_EQ(ahead->aiState, AI::State_Stop);
  EXPECT_EQ(behind->aiState, AI::State_Stop);  // marked as behind the wreck
  auto* sparks = CarHitEffectController::instance;
  ASSERT_NE(sparks, nullptr);
  ASSERT_EQ(sparks->effects.listCurrent.size(), 1u);
  // Kept so that this very spark can be looked for later, whatever other sparks are live by then.
  engine::GameObject* spark = sparks->effects.listCurrent[0];
  EXPECT_EQ(spark->parent(), &ahead->gameObject());
  seconds(1.05f);
  // Gone back to its pool (the thrown car may have struck sparks of its own meanwhile).
  EXPECT_EQ(std::count(sparks->effects.listCurrent.begin(), sparks->effects.listCurrent.end(), spark), 0);
  EXPECT_EQ(spark->parent(), &sparks->gameObject());
  framesUntil(S::Over, 200);
  game->retry();  // the wrecks go back to the pool
  EXPECT_TRUE(reg->createdAis.empty());
}

// The same truck and speed as in the wreck above, now with the shield up.
TEST_F(CarContacts, AProtectedCarDrivesThroughTraffic) {
  startRace();
  car()->showProtect();
  place(28, 2, 13.0f, 13.0f);
  CarController::carSpeed = 30.0f;
  seconds(3.0f);
  EXPECT_EQ(GameState::state, S::Play);
  EXPECT_TRUE(car()->isAlive);
}

TEST_F(CarContacts, BrakeMarksPerRearWheelAndSparksAreReturnedOnTimeOrAtARestart) {
  startRace();
  auto* marks = CarBrakeEffectController::instance;
  ASSERT_NE(marks, nullptr);
  car()->showBrake();
  EXPECT_TRUE(car()->stopLight->activeSelf());
  ASSERT_EQ(marks->effects.listCurrent.size(), 2u);
  EXPECT_EQ(marks->effects.listCurrent[0]->parent(), &car()->gameObject());
  seconds(1.0f);
  car()->hideBrake();
  EXPECT_EQ(marks->effects.listCurrent.size(), 2u);  // they last whether or not the car still brakes
  // 1.55 s after the braking began; the marks were still there at 1 s.
  seconds(0.55f);
  EXPECT_TRUE(marks->effects.listCurrent.empty());

  AI* target = place(3, 1, 80.0f);
  CarHitEffectController::instance->InitEffect(Vec3(0, 1, 80), &target->gameObject());
  car()->showBrake();
  // Half a second is less than the marks last, so an empty list after the retry comes from the
  // restart and not from their timers.
  seconds(0.5f);
  game->retry();
  EXPECT_TRUE(CarHitEffectController::instance->effects.listCurrent.empty());
  EXPECT_TRUE(marks->effects.listCurrent.empty());
  // Runs past the time at which the old timers would have fired.
  seconds(1.0f);  // the cancelled timers never fire
  EXPECT_TRUE(CarHitEffectController::instance->effects.listCurrent.empty());
}
