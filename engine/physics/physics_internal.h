#pragma once
// Bullet-side data of the physics components. Only engine/physics includes this.
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace engine {

class BoxCollider;
class Rigidbody;
class GameObject;
class BulletPhysics;

namespace physics_detail {

inline btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 vec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion bt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

enum Group : int { kGroupBody = 1, kGroupStatic = 2 };

// One Bullet collision object: either a Rigidbody's body (children: the solid boxes on
// its object) or a standalone box (one child).
struct Body {
  btCompoundShape compound{true, 1};
  btEmptyShape empty;
  btRigidBody body{btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &empty)};
  GameObject* object = nullptr;    // pose source
  BoxCollider* collider = nullptr; // standalone owner
  Rigidbody* rigidbody = nullptr;  // body owner
  Rigidbody* family = nullptr;     // for standalone boxes: the body they belong to
  btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};  // velocity before the last step
  // A body's centre of mass in its object's frame: the middle of its boxes by volume.
  // Bullet turns a body about its own origin, so that origin sits here and the boxes
  // hang around it; a standalone box keeps it at 0.
  btVector3 centerOfMass{0, 0, 0};
  uint64_t chainVersion = ~0ull;  // ~0: the shapes are to be made again at the next sync
  Vec3 shapeScale{0.0f};          // the object's scale the boxes were last sized for
  int group = 0;
  bool inWorld = false;
  // Moved since the broad phase last saw it: every step recomputes all boxes' bounds
  // anyway, so a move only marks them, and a ray cast between steps brings the marked up
  // to date.
  bool boundsStale = false;
  Body() { body.setUserPointer(this); }
};

inline btQuaternion unitRotation(const Quat& q) {
  float len = glm::length(q);
  if (!(len > 1e-6f)) return btQuaternion(0, 0, 0, 1);
  return bt(q / len);
}

// The Bullet pose of a body whose object stands at p, q.
inline btTransform bodyPose(const Body& b, const Vec3& p, const Quat& q) {
  const btQuaternion r = unitRotation(q);
  return btTransform(r, bt(p) + quatRotate(r, b.centerOfMass));
}
// Where the body's object stands, from its Bullet pose.
inline btVector3 objectOrigin(const Body& b) {
  const btTransform& x = b.body.getWorldTransform();
  return x.getOrigin() - x.getBasis() * b.centerOfMass;
}

struct ColliderData {
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
  btVector3 appliedHalf{-1.0f, -1.0f, -1.0f};  // shape dimensions last given to Bullet
  btVector3 appliedOffset{0.0f, 0.0f, 0.0f};
  Body standalone;
};

struct RigidbodyData {
  Body body;
};

// A slab rather than a plane: Bullet's box-on-plane contact keeps one point per step and
// lets a resting box sink and rock, box-on-box keeps a full face.
struct Ground {
  static constexpr float kHalfWidth = 5000.0f, kHalfDepth = 50.0f;
  static constexpr float kFriction = 0.7f;  // between a body and the ground
  btBoxShape shape{btVector3(kHalfWidth, kHalfDepth, kHalfWidth)};
  btCollisionObject object;
};

}  // namespace physics_detail
}  // namespace engine
