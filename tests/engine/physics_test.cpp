#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/physics/physics.h"
#include "engine/platform/engine.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

// Records every notice as "kind:tag" so order and tags can be checked together.
struct ContactLog : Component {
  std::vector<std::string> log;
  std::vector<Collision> hits;
  void onTriggerEnter(GameObject& o) override { log.push_back("enter:" + o.tag); }
  void onTriggerExit(GameObject& o) override { log.push_back("exit:" + o.tag); }
  void onCollisionEnter(const Collision& c) override {
    log.push_back("hit:" + c.gameObject->tag);
    hits.push_back(c);
  }
};

// 50 frames per second: exactly one physics step per frame.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : eng(std::make_unique<HeadlessPlatform>(50)) {
    eng.setPhysics(std::make_unique<BulletPhysics>());
    phys = BulletPhysics::current();
  }

  GameObject* box(const std::string& tag, Vec3 pos, Vec3 size = Vec3(1.0f), bool trigger = false,
                  GameObject* parent = nullptr) {
    GameObject* o = eng.world().create(tag, parent);
    o->tag = tag;
    if (parent) o->transform().setLocalPosition(pos);
    else o->transform().setPosition(pos);
    auto* c = o->addComponent<BoxCollider>();
    c->setSize(size);
    c->setTrigger(trigger);
    o->addComponent<ContactLog>();
    return o;
  }
  static Rigidbody* body(GameObject* o, bool gravity = false, bool kinematic = false) {
    auto* rb = o->addComponent<Rigidbody>();
    rb->setUseGravity(gravity);
    rb->setKinematic(kinematic);
    return rb;
  }
  static std::vector<std::string>& log(GameObject* o) { return o->getComponent<ContactLog>()->log; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) eng.frame();
  }

  Engine eng;
  BulletPhysics* phys = nullptr;
};

// ---------------------------------------------------------------- triggers

struct SweepCase {
  const char* name;
  bool moverHasBody;
  bool moverKinematic;
  bool restingHasBody;
  bool expectNotices;
  float volumeYaw = 0.0f;   // degrees
  float overlapEdge = 1.5f; // |x| below which the boxes overlap
};
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class TriggerSweep : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {};

// A box driven by transform writes passes through a trigger: one begin while they
// overlap, one end after they part, on both sides; two static boxes say nothing.
TEST_P(TriggerSweep, BeginsOnceAndEndsOnceOnBothSides) {
  const SweepCase& tc = GetParam();
  GameObject* mover = box("Player", Vec3(-6, 0, 0));
  GameObject* volume = box("LimitSide", Vec3(0, 0, 0), Vec3(2, 2, 2), true);
  volume->transform().setEulerAngles(Vec3(0, tc.volumeYaw, 0));
  if (tc.moverHasBody) body(mover, false, tc.moverKinematic);
  if (tc.restingHasBody) body(volume, false, true);

  std::vector<float> enterAt, exitAt;
  for (int i = 0; i < 60; ++i) {
    float x = -6.0f + 0.2f * static_cast<float>(i);
    mover->transform().setPosition(Vec3(x, 0, 0));
    size_t before = log(mover).size();
    frames(1);
    for (size_t k = before; k < log(mover).size(); ++k) (log(mover)[k][0] == 'e' && log(mover)[k][1] == 'n' ? enterAt : exitAt).push_back(x);
  }
  if (!tc.expectNotices) {
    EXPECT_TRUE(log(mover).empty());
    EXPECT_TRUE(log(volume).empty());
    return;
  }
  EXPECT_EQ(log(mover), (std::vector<std::string>{"enter:LimitSide", "exit:LimitSide"}));
  EXPECT_EQ(log(volume), (std::vector<std::string>{"enter:Player", "exit:Player"}));
  ASSERT_EQ(enterAt.size(), 1u);
  ASSERT_EQ(exitAt.size(), 1u);
  // Unit box against a 2-wide volume: they overlap while |x| < 1.5 (1.91 turned 45 degrees).
  EXPECT_GE(enterAt[0], -tc.overlapEdge);
  EXPECT_LT(enterAt[0], -tc.overlapEdge + 0.21f);
  EXPECT_GE(exitAt[0], tc.overlapEdge);
  EXPECT_LT(exitAt[0], tc.overlapEdge + 0.21f);
  // Ended pairs stay ended while the boxes are apart.
  frames(5);
  EXPECT_EQ(log(mover).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerSweep,
                         ::testing::Values(SweepCase{"dynamicMover", true, false, false, true},
                                           SweepCase{"kinematicMover", true, true, false, true},
                                           SweepCase{"staticMoverOverKinematicVolume", false, false, true, true},
                                           SweepCase{"turnedVolume", true, false, false, true, 45.0f, 1.9142f},
                                           SweepCase{"twoStaticBoxes", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A trigger strip scrolled by transform writes, as the road does, over a car at rest.
TEST_F(PhysicsTest, ScrollingTriggerWithoutBodyReachesRestingCar) {
  GameObject* car = box("Player", Vec3(0, 0, 6));
  body(car);
  GameObject* strip = box("LimitSide", Vec3(0, 0, 20), Vec3(1, 1, 4), true);
  for (int i = 0; i < 40; ++i) {
    strip->transform().translate(Vec3(0, 0, -1));
    frames(1);
  }
  EXPECT_EQ(log(car), (std::vector<std::string>{"enter:LimitSide", "exit:LimitSide"}));
  EXPECT_NEAR(car->transform().position().z, 6.0f, 1e-4f);  // a trigger pushes nothing
}

// ---------------------------------------------------------------- collisions

class SolidHit : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// The player car is moved by transform writes; hitting the road's side must be told to
// both the car and the wall, once, with the other's tag, even for a kinematic car.
TEST_P(SolidHit, CarDrivenByTransformHitsStaticSideOnce) {
  GameObject* car = box("Player", Vec3(0, 0, 0), Vec3(1, 1, 2));
  car->layer = 8;
  body(car, false, GetParam());
  GameObject* wall = box("Side", Vec3(3, 0, 0), Vec3(1, 4, 20));
  for (int i = 0; i < 30; ++i) {
    car->transform().setPosition(Vec3(0.1f * static_cast<float>(i), 0, 0));
    frames(1);
  }
  EXPECT_EQ(log(car), (std::vector<std::string>{"hit:Side"}));
  EXPECT_EQ(log(wall), (std::vector<std::string>{"hit:Player"}));
  const Collision& onCar = car->getComponent<ContactLog>()->hits.at(0);
  EXPECT_EQ(onCar.gameObject, wall);
  EXPECT_EQ(onCar.rigidbody, nullptr);
  EXPECT_NEAR(onCar.normal.x, -1.0f, 1e-3f);  // from the wall towards the car
  EXPECT_NEAR(onCar.point.x, 2.5f, 0.2f);
  const Collision& onWall = wall->getComponent<ContactLog>()->hits.at(0);
  EXPECT_EQ(onWall.gameObject, car);
  EXPECT_EQ(onWall.rigidbody, car->getComponent<Rigidbody>());
  EXPECT_NEAR(onWall.normal.x, 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, SolidHit, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "kinematic" : "dynamic"); });

TEST_F(PhysicsTest, RelativeVelocityIsTheOthersMinusOurs) {
  GameObject* a = box("AI", Vec3(0, 0, 0), Vec3(1));
  body(a)->setVelocity(Vec3(0, 0, 10));
  GameObject* b = box("Rock", Vec3(0, 0, 2), Vec3(1));
  for (int i = 0; i < 20 && log(a).empty(); ++i) frames(1);
  ASSERT_EQ(log(a), (std::vector<std::string>{"hit:Rock"}));
  EXPECT_NEAR(a->getComponent<ContactLog>()->hits[0].relativeVelocity.z, -10.0f, 0.5f);
  EXPECT_NEAR(b->getComponent<ContactLog>()->hits[0].relativeVelocity.z, 10.0f, 0.5f);
}

// ---------------------------------------------------------------- layers

TEST_F(PhysicsTest, IgnoredLayersTellNothingAndCountAgainWithANewBegin) {
  GameObject* car = box("Player", Vec3(0, 0, 0), Vec3(1), true);
  car->layer = 8;
  body(car);
  GameObject* ai = box("AI", Vec3(0, 0, 5), Vec3(1));
  ai->layer = 9;
  body(ai);
  GameObject* other = box("Side", Vec3(0, 0, 10), Vec3(1), true);  // layer 0 still counts

  Physics::ignoreLayerCollision(8, 9);
  EXPECT_TRUE(Physics::getIgnoreLayerCollision(9, 8));
  car->transform().setPosition(Vec3(0, 0, 5));
  frames(5);
  EXPECT_TRUE(log(car).empty());
  EXPECT_TRUE(log(ai).empty());

  // Counting again while still overlapping is a new overlap.
  Physics::ignoreLayerCollision(8, 9, false);
  frames(1);
  EXPECT_EQ(log(car), (std::vector<std::string>{"enter:AI"}));
  EXPECT_EQ(log(ai), (std::vector<std::string>{"enter:Player"}));

  // Ignoring an ongoing overlap ends it; the layer pair with layer 0 is untouched.
  Physics::ignoreLayerCollision(9, 8, true);
  frames(1);
  EXPECT_EQ(log(car).back(), "exit:AI");
  EXPECT_EQ(log(ai).back(), "exit:Player");
  car->transform().setPosition(Vec3(0, 0, 10));
  frames(2);
  EXPECT_EQ(log(car).back(), "enter:Side");
  EXPECT_TRUE(log(other).size() == 1);

  // Bad layer numbers change nothing.
  Physics::ignoreLayerCollision(-1, 40);
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(-1, 40));
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(0, 0));
}

TEST_F(PhysicsTest, IgnoredLayersDoNotPushEachOther) {
  GameObject* a = box("AI", Vec3(0, 0, 0));
  a->layer = 9;
  body(a)->setVelocity(Vec3(0, 0, 5));
  GameObject* b = box("Player", Vec3(0, 0, 3));
  b->layer = 8;
  body(b);
  Physics::ignoreLayerCollision(8, 9);
  frames(50);
  EXPECT_NEAR(a->transform().position().z, 5.0f, 0.05f);  // went straight through
  EXPECT_NEAR(b->transform().position().z, 3.0f, 1e-4f);
  EXPECT_TRUE(log(a).empty());
}

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsTest, FrozenInXAndYMovesOnlyAlongZ) {
  GameObject* car = box("AI", Vec3(1, 2, 3), Vec3(1, 1, 2));
  Rigidbody* rb = body(car, true);
  rb->setConstraints(FreezePositionX | FreezePositionY | FreezeRotation);
  rb->addForce(Vec3(5, 5, 5), ForceMode::VelocityChange);
  rb->addTorque(Vec3(3, 3, 3), ForceMode::VelocityChange);
  frames(50);
  Vec3 p = car->transform().position();
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);  // gravity is frozen out as well
  EXPECT_NEAR(p.z, 8.0f, 0.05f);
  EXPECT_NEAR(glm::angle(car->transform().rotation()), 0.0f, 1e-4f);
  EXPECT_EQ(rb->velocity().x, 0.0f);

  // Releasing the constraints lets the next push act on every axis.
  rb->setConstraints(None);
  rb->addForce(Vec3(1, 0, 0), ForceMode::VelocityChange);
  frames(10);
  EXPECT_GT(car->transform().position().x, 1.1f);
  EXPECT_LT(car->transform().position().y, 2.0f);
}

struct PushCase {
  const char* name;
  ForceMode mode;
  float mass;
  float expectedSpeed;
};
void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }
class Push : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(Push, VelocityChangeIgnoresMassImpulseDoesNot) {
  const PushCase& tc = GetParam();
  GameObject* o = box("AI", Vec3(0));
  Rigidbody* rb = body(o);
  rb->setMass(tc.mass);
  frames(1);
  rb->addForce(Vec3(0, 0, 6), tc.mode);
  EXPECT_NEAR(rb->velocity().z, tc.expectedSpeed, 1e-4f);
  frames(50);
  EXPECT_NEAR(o->transform().position().z, tc.expectedSpeed, 0.01f);  // one second later
}

INSTANTIATE_TEST_SUITE_P(Physics, Push,
                         ::testing::Values(PushCase{"velocityChangeOneKilo", ForceMode::VelocityChange, 1.0f, 6.0f},
                                           PushCase{"velocityChangeFourKilos", ForceMode::VelocityChange, 4.0f, 6.0f},
                                           PushCase{"impulseOneKilo", ForceMode::Impulse, 1.0f, 6.0f},
                                           PushCase{"impulseFourKilos", ForceMode::Impulse, 4.0f, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ForceActsOverOneStepByMass) {
  GameObject* o = box("AI", Vec3(0));
  Rigidbody* rb = body(o);
  rb->setMass(2.0f);
  frames(1);
  rb->addForce(Vec3(0, 0, 100), ForceMode::Force);
  frames(1);
  EXPECT_NEAR(rb->velocity().z, 100.0f / 2.0f * 0.02f, 1e-4f);
  frames(1);  // forces last one step only
  EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, GravityTogglesPerBodyAndFollowsTheWorld) {
  GameObject* o = box("AI", Vec3(0, 100, 0));
  Rigidbody* rb = body(o, false);
  frames(25);
  EXPECT_FLOAT_EQ(o->transform().position().y, 100.0f);
  rb->setUseGravity(true);
  frames(50);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
  rb->setUseGravity(false);
  frames(25);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);  // no more pull, the speed stays
  rb->setUseGravity(true);
  Physics::setGravity(Vec3(0, 9.81f, 0));
  frames(50);
  EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-3f);
}

class Landing : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// A wrecked car thrown up and forward with a spin comes down and stays on the ground.
TEST_P(Landing, ThrownBodyLandsAndStays) {
  const bool serviceGround = GetParam();
  if (serviceGround) phys->addGround(0.0f);
  else box("Ground", Vec3(0, -5, 0), Vec3(1000, 10, 1000));
  GameObject* car = box("Player", Vec3(0, 0.5f, 6), Vec3(2, 1, 4));
  Rigidbody* rb = body(car, true);
  rb->setMass(2.0f);
  rb->addForce(Vec3(0, 10, 7), ForceMode::VelocityChange);
  rb->addTorque(Vec3(20, 0, 0), ForceMode::VelocityChange);
  float highest = 0.0f;
  for (int i = 0; i < 300; ++i) {
    frames(1);
    highest = std::max(highest, car->transform().position().y);
  }
  EXPECT_GT(highest, 4.0f);
  float y = car->transform().position().y;
  // Resting on one of its faces: half of 1, 2 or 4 above the ground.
  bool onFace = std::fabs(y - 0.5f) < 0.05f || std::fabs(y - 1.0f) < 0.05f || std::fabs(y - 2.0f) < 0.05f;
  EXPECT_TRUE(onFace) << "y = " << y;
  frames(100);
  EXPECT_NEAR(car->transform().position().y, y, 0.01f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  if (!serviceGround) EXPECT_EQ(log(car).front(), "hit:Ground");
  else EXPECT_TRUE(log(car).empty());  // the service's ground tells no one
}

INSTANTIATE_TEST_SUITE_P(Physics, Landing, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "addGround" : "groundBox"); });

// A body turns about the middle of its boxes, with those boxes' inertia about it, however
// far the boxes sit from the object's origin; the object's transform follows.
TEST_F(PhysicsTest, ABodyTurnsAboutTheMiddleOfItsBoxes) {
  GameObject* car = box("Car", Vec3(3, 10, 0), Vec3(2, 1, 4));
  car->getComponent<BoxCollider>()->setCenter(Vec3(0, 0.5f, 0));
  Rigidbody* rb = body(car);
  rb->setMass(2.0f);
  rb->setAngularDrag(0.0f);
  frames(1);
  EXPECT_NEAR(glm::distance(rb->worldCenterOfMass(), Vec3(3, 10.5f, 0)), 0.0f, 1e-4f);
  const Vec3 inertia = rb->inertiaTensor();  // m (b^2 + c^2) / 12 per axis
  EXPECT_NEAR(inertia.x, 2.0f * (1 + 16) / 12.0f, 1e-3f);
  EXPECT_NEAR(inertia.y, 2.0f * (4 + 16) / 12.0f, 1e-3f);
  EXPECT_NEAR(inertia.z, 2.0f * (4 + 1) / 12.0f, 1e-3f);
  rb->setAngularVelocity(Vec3(3.14159265f, 0, 0));  // half a turn in 50 steps
  frames(50);
  EXPECT_NEAR(glm::distance(rb->worldCenterOfMass(), Vec3(3, 10.5f, 0)), 0.0f, 1e-3f);
  // Upside down about the middle: the origin is now above it.
  EXPECT_NEAR(glm::distance(car->transform().position(), Vec3(3, 11, 0)), 0.0f, 2e-3f);
  EXPECT_NEAR(glm::distance(rb->position(), car->transform().position()), 0.0f, 1e-4f);
}

// A spin above the body's limit is cut back to it before it moves the body; the impulse
// itself is kept as given until the step.
TEST_F(PhysicsTest, SpinIsHeldToTheBodysLimit) {
  GameObject* a = box("A", Vec3(0, 10, 0), Vec3(2, 1, 4));
  GameObject* b = box("B", Vec3(10, 10, 0), Vec3(2, 1, 4));
  Rigidbody* ra = body(a);
  Rigidbody* rb = body(b);
  EXPECT_FLOAT_EQ(ra->maxAngularVelocity(), Rigidbody::kDefaultMaxAngularVelocity);
  rb->setMaxAngularVelocity(2.0f);
  frames(1);
  for (Rigidbody* r : {ra, rb}) r->addTorque(Vec3(60, 0, 80), ForceMode::VelocityChange);
  EXPECT_NEAR(glm::length(ra->angularVelocity()), 100.0f, 1e-3f);
  frames(1);
  // Less the default angular drag's 0.1 % of the step.
  EXPECT_NEAR(glm::length(ra->angularVelocity()), 7.0f, 0.01f);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 2.0f, 0.01f);
  const Vec3 w = glm::normalize(ra->angularVelocity());
  EXPECT_NEAR(w.x, 0.6f, 1e-3f);  // the direction is kept
  EXPECT_NEAR(w.z, 0.8f, 1e-3f);
  // Turned 7 rad/s x 0.02 s in that step, not 100 x 0.02.
  const float turned = 2.0f * std::acos(std::min(1.0f, std::fabs(a->transform().rotation().w)));
  EXPECT_NEAR(turned, 0.14f, 1e-3f);
}

// Drag takes the fraction drag x 0.02 off the velocity each step, so a push of v dies out
// over about v / drag; a drag of 1 or more does not stop a body dead.
TEST_F(PhysicsTest, DragMakesAPushDieOutGradually) {
  GameObject* o = box("Pushed", Vec3(0, 10, 0));
  Rigidbody* rb = body(o);
  rb->setDrag(2.0f);
  frames(1);
  rb->setVelocity(Vec3(0, 0, 10));
  frames(1);
  EXPECT_NEAR(rb->velocity().z, 10.0f * 0.96f, 1e-3f);
  frames(49);
  EXPECT_NEAR(rb->velocity().z, 10.0f * std::pow(0.96f, 50.0f), 1e-2f);
  frames(300);
  EXPECT_NEAR(o->transform().position().z, 10.0f * 0.02f * 0.96f / 0.04f, 0.05f);  // 4.8
}

// A body found inside another (made dynamic against what it touched) is put out of it
// without being thrown: no speed is left once it is out.
TEST_F(PhysicsTest, ABodyFoundInsideAWallIsPutOutNotThrown) {
  box("Wall", Vec3(0, 10, 0), Vec3(1, 4, 4));
  for (float depth : {0.03f, 0.3f}) {
    GameObject* car = box("Car", Vec3(1.5f - depth, 10, 0), Vec3(2, 1, 2));
    Rigidbody* rb = body(car);
    frames(30);
    EXPECT_GE(car->transform().position().x, 1.49f) << depth;
    EXPECT_LT(glm::length(rb->velocity()), 1e-3f) << depth;
    eng.world().destroy(car);
    frames(1);
  }
}

// A box that lands on the ground with a spin never leaves it with more energy than it had:
// the contact takes the spin, it does not turn it into a throw.
TEST_F(PhysicsTest, ASpinningBoxMeetingTheGroundGainsNoEnergy) {
  phys->addGround(0.0f);
  GameObject* car = box("Car", Vec3(0, 0.5f, 0), Vec3(2, 1, 4));
  Rigidbody* rb = body(car, true);
  frames(1);
  rb->addForce(Vec3(0, 3, 2), ForceMode::VelocityChange);
  rb->addTorque(Vec3(7, 0, 0), ForceMode::VelocityChange);
  auto energy = [&] {
    const Vec3 v = rb->velocity();
    const Vec3 w = glm::inverse(car->transform().rotation()) * rb->angularVelocity();
    return 0.5f * glm::dot(v, v) + 0.5f * glm::dot(rb->inertiaTensor() * w, w) + 9.81f * rb->worldCenterOfMass().y;
  };
  const float start = energy();
  float highest = 0.0f;
  for (int i = 0; i < 150; ++i) {
    frames(1);
    EXPECT_LE(energy(), start + 1e-3f) << "step " << i;
    highest = std::max(highest, rb->worldCenterOfMass().y);
  }
  // The nose hits the road as the box tips; even handing all its spin to the rise it
  // could not climb higher than its whole energy allows.
  EXPECT_LT(highest, start / 9.81f);
}

// Traffic held at its height drives over the ground freely; a car that can fall rests on
// it and is slowed by it.
TEST_F(PhysicsTest, GroundHoldsOnlyBodiesThatCanFall) {
  phys->addGround(0.0f);
  GameObject* traffic = box("AI", Vec3(0, 0.5f, 0));
  Rigidbody* held = body(traffic, true);
  held->setConstraints(FreezePositionX | FreezePositionY | FreezeRotation);
  held->setVelocity(Vec3(0, 0, 5));
  GameObject* wreck = box("Player", Vec3(5, 0.5f, 0));
  Rigidbody* free = body(wreck, true);
  free->setVelocity(Vec3(0, 0, 5));
  frames(50);
  EXPECT_NEAR(held->velocity().z, 5.0f, 1e-3f);
  EXPECT_LT(free->velocity().z, 4.0f);
  EXPECT_NEAR(wreck->transform().position().y, 0.5f, 0.02f);
  // Released, the traffic car falls onto the ground like any other.
  held->setConstraints(None);
  traffic->transform().setPosition(Vec3(0, 3, 0));
  frames(100);
  EXPECT_NEAR(traffic->transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, TransformWritesTeleportBodiesAndStepsWriteBack) {
  GameObject* o = box("AI", Vec3(0));
  Rigidbody* rb = body(o);
  rb->setVelocity(Vec3(1, 0, 0));
  frames(1);
  EXPECT_NEAR(o->transform().position().x, 0.02f, 1e-5f);
  o->transform().setPosition(Vec3(10, 0, 0));
  frames(1);
  EXPECT_NEAR(o->transform().position().x, 10.02f, 1e-5f);  // teleported, velocity kept
  EXPECT_NEAR(rb->position().x, 10.02f, 1e-5f);
  // A parent's move carries a child box along.
  GameObject* parent = eng.world().create("road");
  GameObject* side = box("Side", Vec3(0, 0, 0), Vec3(1), true, parent);
  GameObject* probe = box("Player", Vec3(0, 0, 30));
  body(probe);
  frames(1);
  parent->transform().setPosition(Vec3(0, 0, 30));
  frames(1);
  EXPECT_EQ(log(side), (std::vector<std::string>{"enter:Player"}));
}

// ---------------------------------------------------------------- activation

TEST_F(PhysicsTest, InactiveObjectsLeaveTheWorldAndComeBack) {
  GameObject* car = box("Player", Vec3(0), Vec3(1), true);
  Rigidbody* rb = body(car);
  GameObject* strip = box("LimitSide", Vec3(0), Vec3(2), true);
  frames(1);
  const size_t all = phys->bodyCount();
  EXPECT_EQ(all, 3u);  // the car's body, its trigger box, the strip
  EXPECT_EQ(log(car), (std::vector<std::string>{"enter:LimitSide"}));

  // The strip is pooled away while the car is inside: the car is told it left.
  strip->setActive(false);
  EXPECT_EQ(phys->bodyCount(), all - 1);
  frames(1);
  EXPECT_EQ(log(car).back(), "exit:LimitSide");
  EXPECT_TRUE(log(strip).size() == 1);  // nothing reaches an inactive object
  strip->setActive(true);
  frames(1);
  EXPECT_EQ(phys->bodyCount(), all);
  EXPECT_EQ(log(car).back(), "enter:LimitSide");

  // A disabled collider leaves as well.
  strip->getComponent<BoxCollider>()->setEnabled(false);
  frames(1);
  EXPECT_EQ(phys->bodyCount(), all - 1);
  EXPECT_EQ(log(car).back(), "exit:LimitSide");
  strip->getComponent<BoxCollider>()->setEnabled(true);

  // A body comes back at rest.
  rb->setVelocity(Vec3(3, 0, 0));
  car->setActive(false);
  EXPECT_FALSE(rb->inWorld());
  car->setActive(true);
  frames(1);
  EXPECT_TRUE(rb->inWorld());
  EXPECT_EQ(rb->velocity(), Vec3(0.0f));
  EXPECT_EQ(phys->bodyCount(), all);

  eng.world().destroy(strip);
  frames(1);
  EXPECT_EQ(phys->bodyCount(), all - 1);
}

// A notice handler that despawns or destroys the other party must leave nothing behind.
struct Wrecker : Component {
  bool destroyOther = true;
  void onTriggerEnter(GameObject& other) override {
    if (destroyOther) other.world().destroy(&other);
    else other.setActive(false);
  }
};

TEST_F(PhysicsTest, HandlersMayDestroyOrDeactivateTheOtherParty) {
  for (bool destroy : {true, false}) {
    GameObject* car = box("Player", Vec3(0, 0, 50), Vec3(1), true);
    body(car);
    car->addComponent<Wrecker>()->destroyOther = destroy;
    GameObject* a = box("AI", Vec3(0, 0, 50));
    GameObject* b = box("AI", Vec3(0, 0, 50.5f));
    frames(3);
    // The first one told is removed; the other still gets its begin and end balanced.
    int enters = 0, exits = 0;
    for (auto& s : log(car)) (s[0] == 'e' && s[1] == 'n' ? enters : exits)++;
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, destroy ? 0 : 2);
    EXPECT_EQ(phys->bodyCount(), 2u) << "destroy=" << destroy;
    eng.world().destroy(car);
    if (!destroy) { eng.world().destroy(a); eng.world().destroy(b); }
    frames(1);
    EXPECT_EQ(phys->bodyCount(), 0u);
  }
}

// ---------------------------------------------------------------- bodies made of boxes

TEST_F(PhysicsTest, BoxOnAChildBelongsToTheBodyForNotices) {
  GameObject* car = eng.world().create("car");
  car->tag = "Player";
  car->addComponent<ContactLog>();
  Rigidbody* rb = body(car);
  GameObject* shell = box("Shell", Vec3(0, 0, 0), Vec3(1), false, car);
  GameObject* sensor = box("Sensor", Vec3(0, 0, 0), Vec3(3), true, car);
  GameObject* wall = box("Side", Vec3(0, 0, 10), Vec3(1));
  frames(2);
  EXPECT_TRUE(log(car).empty());  // a body's own boxes never meet each other
  EXPECT_EQ(shell->getComponent<BoxCollider>()->attachedRigidbody(), rb);
  car->transform().setPosition(Vec3(0, 0, 10));
  frames(1);
  // The sensor and the shell both meet the wall; the body's object hears both, in the
  // order the boxes were enabled.
  EXPECT_EQ(log(sensor), (std::vector<std::string>{"enter:Side"}));
  EXPECT_EQ(log(shell), (std::vector<std::string>{"hit:Side"}));
  EXPECT_EQ(log(car), (std::vector<std::string>{"hit:Side", "enter:Side"}));
  EXPECT_EQ(log(wall), (std::vector<std::string>{"hit:Shell", "enter:Sensor"}));
}

// Two solid boxes on one body, offset by their centers and scaled with the object: the
// notice names the box that touched.
TEST_F(PhysicsTest, BodyOfSeveralBoxesTellsWhichOneTouched) {
  GameObject* car = eng.world().create("car");
  car->tag = "Player";
  car->transform().setLocalScale(Vec3(2.0f));
  auto* left = car->addComponent<BoxCollider>();
  left->setCenter(Vec3(-2, 0, 0));
  auto* right = car->addComponent<BoxCollider>();
  right->setCenter(Vec3(2, 0, 0));
  car->addComponent<ContactLog>();
  body(car, false, true);
  GameObject* wall = box("Side", Vec3(0, 0, 0), Vec3(1, 1, 1));
  // Scaled by 2 the right box spans x = 3..5 around the object: it reaches the wall's
  // face at x = -0.5 when the object is at x = -5.5.
  car->transform().setPosition(Vec3(-5.4f, 0, 0));
  frames(1);
  ASSERT_EQ(log(car), (std::vector<std::string>{"hit:Side"}));
  EXPECT_EQ(car->getComponent<ContactLog>()->hits[0].thisCollider, right);
  EXPECT_EQ(wall->getComponent<ContactLog>()->hits[0].collider, right);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(Vec3(-20, 0, 0), Vec3(1, 0, 0), hit));
  EXPECT_EQ(hit.collider, left);
  EXPECT_NEAR(hit.point.x, -5.4f - 5.0f, 1e-3f);
}

TEST_F(PhysicsTest, TriggerMadeSolidMidContactStartsACollision) {
  GameObject* car = box("Player", Vec3(0), Vec3(1), true);
  body(car);
  GameObject* ai = box("AI", Vec3(0, 0, 0.5f));
  body(ai);
  frames(1);
  EXPECT_EQ(log(car), (std::vector<std::string>{"enter:AI"}));
  car->getComponent<BoxCollider>()->setTrigger(false);
  frames(1);
  EXPECT_EQ(log(car), (std::vector<std::string>{"enter:AI", "exit:AI", "hit:AI"}));
}

// ---------------------------------------------------------------- rays

TEST_F(PhysicsTest, RaysFindTheNearestBoxOnTheMaskedLayers) {
  GameObject* near = box("AI", Vec3(0, 0, 10), Vec3(2));
  near->layer = 9;
  GameObject* far = box("Side", Vec3(0, 0, 20), Vec3(2));
  GameObject* volume = box("LimitSide", Vec3(0, 0, 5), Vec3(2), true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit));  // transform writes are picked up first
  EXPECT_EQ(hit.gameObject, volume);
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

  ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 2), hit, 100.0f, kAllLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject, near);
  EXPECT_NEAR(hit.point.z, 9.0f, 1e-3f);
  ASSERT_TRUE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), hit, 100.0f, kAllLayers & ~(1u << 9), QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject, far);
  EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0, 0, 1), 15.0f, 1u << 0, QueryTriggers::Ignore));
  EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0), 100.0f));
  EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0, 0, -1), 100.0f));

  // A body's box reports its body; an inactive box is not hit.
  Rigidbody* rb = body(far);
  ASSERT_TRUE(Physics::raycast(Vec3(0, 0, 15), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.rigidbody, rb);
  far->setActive(false);
  EXPECT_FALSE(Physics::raycast(Vec3(0, 0, 15), Vec3(0, 0, 1), hit));
}

// ---------------------------------------------------------------- determinism, dumps

TEST(PhysicsDeterminism, SameInputsGiveTheSameRun) {
  auto run = [] {
    Engine eng(std::make_unique<HeadlessPlatform>(60));
    eng.setPhysics(std::make_unique<BulletPhysics>());
    Physics::addGround(0.0f);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 8; ++i) {
      GameObject* o = eng.world().create("car");
      o->transform().setPosition(Vec3(0.3f * static_cast<float>(i % 3), 1.0f + 1.5f * static_cast<float>(i), 0.2f * static_cast<float>(i)));
      o->addComponent<BoxCollider>()->setSize(Vec3(1, 1, 2));
      auto* rb = o->addComponent<Rigidbody>();
      rb->addTorque(Vec3(static_cast<float>(i), 1, 0), ForceMode::VelocityChange);
      bodies.push_back(rb);
    }
    for (int f = 0; f < 240; ++f) eng.frame();
    std::vector<float> out;
    for (auto* rb : bodies) {
      Vec3 p = rb->transform().position();
      Quat q = rb->transform().rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
  };
  auto first = run();
  auto second = run();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(PhysicsTest, ComponentsDescribeTheirState) {
  GameObject* o = box("AI", Vec3(0), Vec3(1, 2, 3), true);
  Rigidbody* rb = body(o);
  rb->setVelocity(Vec3(0, 0, 4));
  JsonWriter w;
  w.beginObject();
  o->getComponent<BoxCollider>()->describe(w);
  rb->describe(w);
  w.endObject();
  EXPECT_EQ(std::string(o->getComponent<BoxCollider>()->typeName()), "BoxCollider");
  EXPECT_NE(w.str().find("\"size\":[1,2,3]"), std::string::npos) << w.str();
  EXPECT_NE(w.str().find("\"isTrigger\":true"), std::string::npos);
  EXPECT_NE(w.str().find("\"velocity\":[0,0,4]"), std::string::npos) << w.str();
  EXPECT_NE(w.str().find("\"useGravity\":false"), std::string::npos);
}

TEST(PhysicsWithoutService, ComponentsStillHoldTheirState) {
  Engine eng(std::make_unique<HeadlessPlatform>(50));
  GameObject* o = eng.world().create("car");
  o->addComponent<BoxCollider>();
  auto* rb = o->addComponent<Rigidbody>();
  rb->addForce(Vec3(0, 0, 3), ForceMode::VelocityChange);
  rb->setConstraints(FreezePositionZ);
  eng.frame();
  EXPECT_EQ(rb->velocity(), Vec3(0.0f));
  EXPECT_FALSE(Physics::raycast(Vec3(0), Vec3(0, 0, 1)));
  // A service created later picks up what is already enabled.
  eng.setPhysics(std::make_unique<BulletPhysics>());
  eng.frame();
  EXPECT_TRUE(rb->inWorld());
  EXPECT_EQ(BulletPhysics::current()->bodyCount(), 1u);
}

}  // namespace
