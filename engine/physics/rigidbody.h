#pragma once
// A simulated body on a scene object. Its shape is made of the solid BoxColliders on the
// same object. Writing the object's transform teleports the body there; after each step
// the simulated pose of a non-kinematic body is written back to the transform.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class BulletPhysics;
class BoxCollider;
namespace physics_detail { struct RigidbodyData; }

enum class ForceMode {
  Force,           // mass-dependent, spread over the next step (units: mass * units / s^2)
  Acceleration,    // mass-independent, spread over the next step
  Impulse,         // mass-dependent, at once: velocity += v / mass
  VelocityChange,  // mass-independent, at once: velocity += v
};

// Per-axis freezes, in world axes; combine with |.
enum RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // --- settings ---
  float mass() const { return mass_; }
  void setMass(float m);  // clamped to at least 1e-4; non-finite values are ignored
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool g);
  // A kinematic body is moved only by its transform and movePosition; forces do nothing.
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool k);
  uint32_t constraints() const { return constraints_; }
  void setConstraints(uint32_t c);  // also zeroes the velocity along newly frozen axes
  // Drag as in common game engines: each 0.02 s step the velocity loses the fraction
  // drag x 0.02 (the spin likewise by angularDrag), so a push of v travels about v / drag.
  // At least 0; non-finite values are ignored.
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  // The fastest the body may turn, in radians per second: a faster spin (an impulse, a
  // contact) is cut back to it before the step moves the body. As in common game
  // engines the default is 7: a box that turns further than a few degrees per 0.02 s
  // step goes through the ground between two steps, and the contact that then finds it
  // deep in the ground turns the spin into a throw instead of a tumble.
  static constexpr float kDefaultMaxAngularVelocity = 7.0f;
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float w);  // at least 0; non-finite values are ignored

  // --- motion (world units per second, radians per second) ---
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);  // components along frozen axes are dropped
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  // Moves the body and its transform. A kinematic body gets the velocity of the move
  // for the next step (it pushes what it meets); a dynamic one is teleported.
  void movePosition(const Vec3& p);
  void moveRotation(const Quat& q);

  // --- state ---
  bool inWorld() const { return physics_ != nullptr; }
  // World position of the body's object (the transform's while it is out of the world).
  Vec3 position() const;
  // The body turns about the middle of its boxes (weighted by volume), with the inertia of
  // those boxes about it. World centre of mass (the object's position while out of the
  // world); principal moments of inertia in the body's axes (0 while kinematic or out).
  Vec3 worldCenterOfMass() const;
  Vec3 inertiaTensor() const;

  // --- component ---
  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "Rigidbody"; }
  void describe(JsonWriter& out) const override;

 private:
  friend class BulletPhysics;
  float mass_ = 1.0f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  uint32_t constraints_ = None;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = kDefaultMaxAngularVelocity;
  Vec3 velocity_{0.0f};         // held while out of the world
  Vec3 angularVelocity_{0.0f};

  BulletPhysics* physics_ = nullptr;
  std::vector<BoxCollider*> shapes_;  // compound child index -> box
  std::unique_ptr<physics_detail::RigidbodyData> data_;
};

}  // namespace engine
