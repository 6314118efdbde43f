#pragma once
// The physics service on Bullet, and the static access point game code uses.
//
// Per fixed step the loop calls syncTransforms(), step(0.02) and dispatchContacts():
//  - sync: bodies and boxes whose transform (or an ancestor's) was written since the
//    last sync are teleported there; enabling or disabling components rebuilds bodies.
//  - step: one Bullet step; the poses of non-kinematic bodies are written back to their
//    transforms; the touching pairs are compared with the last step's.
//  - dispatch: trigger exits first, then trigger begins and collision begins, each in a
//    stable order, to every component of both objects (and of the Rigidbody's object
//    when the box sits on a child of it). Components of inactive objects get nothing.
//
// Contact rules:
//  - A pair is reported only when at least one side belongs to a Rigidbody (kinematic or
//    not); two static boxes never report each other, nor do two boxes of one body.
//  - A pair is a trigger pair when either box is a trigger (begin and end notices), else a
//    collision (begin notice). Solid boxes count as touching within 0.01 units, triggers
//    only while they overlap.
//  - Ignored layer pairs produce no contacts. A pair that becomes ignored while touching
//    ends as if the boxes had parted (a trigger pair gets its end notice); once the
//    layers count again, a pair still overlapping begins anew.
//  - A box that leaves the world (disabled, or its object deactivated) ends its trigger
//    pairs with end notices to the parties still active. A destroyed object's pairs end
//    silently: nothing may be told about an object that is going away.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/services.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;

namespace engine {

namespace physics_detail { struct Body; struct Ground; class Dispatcher; struct PairFilter; }

constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr int kLayerCount = 32;

enum class QueryTriggers { Ignore, Collide };

class BulletPhysics final : public PhysicsService {
 public:
  BulletPhysics();
  ~BulletPhysics() override;
  BulletPhysics(const BulletPhysics&) = delete;
  BulletPhysics& operator=(const BulletPhysics&) = delete;

  // The live instance (the last one created), or null.
  static BulletPhysics* current() { return current_; }

  // --- PhysicsService ---
  void syncTransforms() override;
  void step(float dt) override;
  void dispatchContacts() override;

  // --- world ---
  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& g);
  // A static ground whose top is at height y, 10 km wide and deep around the origin (the
  // world scrolls past the car, so that is endless here). Only bodies that can fall
  // (non-kinematic, not frozen in y) meet it: a car held at its height drives over it
  // without friction. It is on no layer: it is never ignored, tells no one about
  // contacts and is not hit by rays. Calling it again moves it. Scene data that wants a ground that reports
  // contacts or is hit by rays uses a large static BoxCollider instead.
  void addGround(float y);
  void removeGround();
  bool hasGround() const { return ground_ != nullptr; }

  // --- layers (0..31; other values are ignored) ---
  void ignoreLayerCollision(int a, int b, bool ignore = true);
  bool getIgnoreLayerCollision(int a, int b) const;

  // --- queries ---
  // Nearest box hit by the ray within maxDistance whose object's layer is in layerMask.
  // Picks up pending transform writes first. A zero direction hits nothing.
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kAllLayers,
               QueryTriggers triggers = QueryTriggers::Collide);

  // --- introspection (tests, benchmarks, dumps) ---
  size_t bodyCount() const;            // collision objects in the Bullet world, ground included
  size_t touchingPairCount() const { return current_pairs_.size(); }

 private:
  friend class BoxCollider;
  friend class Rigidbody;
  friend class physics_detail::Dispatcher;
  friend struct physics_detail::PairFilter;

  struct Pair {
    BoxCollider* a;  // lower serial
    BoxCollider* b;
    bool trigger;
    Vec3 point, normalToA, relVelAminusB;
    float separation;
  };
  enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };
  struct Event {
    EventKind kind;
    BoxCollider* a;
    BoxCollider* b;
    Vec3 point, normalToA, relVelAminusB;
    float separation;
  };

  // registration (from component hooks)
  void addCollider(BoxCollider* c);
  void removeCollider(BoxCollider* c, bool silently);
  void forgetCollider(BoxCollider* c);
  void addRigidbody(Rigidbody* rb);
  void removeRigidbody(Rigidbody* rb);
  void colliderChanged(BoxCollider* c, bool structural);
  void rigidbodyChanged(Rigidbody* rb);
  void moveBody(Rigidbody* rb, const Vec3* p, const Quat* q);
  void adoptExisting();

  // structure
  void rebuildStructure();
  void reshape(Rigidbody* rb);
  void applyBodySettings(Rigidbody* rb);
  void insert(physics_detail::Body& b, int group);
  void extract(physics_detail::Body& b);
  void updatePose(physics_detail::Body& b);
  void updatePose(physics_detail::Body& b, uint64_t chainVersion);
  bool updateShapes(physics_detail::Body& b, const Vec3& scale);
  void writeBack();
  void dropDestroyed();
  Rigidbody* registeredBody(const GameObject& o) const;
  btCollisionShape* desiredShape(physics_detail::Body& b);
  static BoxCollider* colliderAt(const physics_detail::Body& b, int index);

  // contacts
  void collectPairs();
  bool boxesOverlap(const BoxCollider* a, const BoxCollider* b) const;
  void endPairsOf(BoxCollider* c, bool silently);
  void purge(BoxCollider* c);
  void deliver(const Event& e);
  bool layersIgnored(int la, int lb) const;
  bool layersIgnored(const btCollisionObject* a, const btCollisionObject* b) const;

  static inline BulletPhysics* current_ = nullptr;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<physics_detail::Dispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<physics_detail::PairFilter> filter_;
  std::unique_ptr<physics_detail::Ground> ground_;

  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, kLayerCount> ignore_{};  // bit b of ignore_[a]: layers a and b ignored

  std::vector<BoxCollider*> colliders_;     // registered, in registration order
  std::vector<Rigidbody*> rigidbodies_;     // registered, in registration order
  std::vector<physics_detail::Body*> bodies_;  // in the Bullet world, in insertion order
  uint64_t nextSerial_ = 1;
  bool structureDirty_ = false;
  bool forceSync_ = true;
  uint64_t syncedGlobalVersion_ = 0;

  static constexpr size_t kReservedPairs = 256;
  std::vector<Pair> current_pairs_, next_pairs_;
  std::vector<Event> events_, begins_;
  std::vector<BoxCollider*> scratchShapes_;
  bool dispatching_ = false;
};

// Static access for game code; each call goes to BulletPhysics::current() and does
// nothing (or hits nothing) when there is no physics service.
class Physics {
 public:
  static BulletPhysics* current() { return BulletPhysics::current(); }
  static void ignoreLayerCollision(int a, int b, bool ignore = true);
  static bool getIgnoreLayerCollision(int a, int b);
  static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::Collide);
  static bool raycast(const Vec3& origin, const Vec3& direction,
                      float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::Collide);
  static Vec3 gravity();
  static void setGravity(const Vec3& g);
  static void addGround(float y);
};

}  // namespace engine
