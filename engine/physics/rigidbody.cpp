/*
 * Keeps a body's settings and motion, and passes both on to Bullet. Settings live in the members
 * and are stored whether or not the body is simulated; most setters then tell physics_ about the
 * change. Velocity has two homes: Bullet's body while data_->body.inWorld is true, and velocity_
 * and angularVelocity_ otherwise, so code here should go through the getters and setters to reach
 * the current one. onEnable registers the component with the current BulletPhysics, and onDisable
 * and the destructor take it out again.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/json.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"
#include "engine/scene/game_object.h"

namespace engine {

using physics_detail::bt;
using physics_detail::vec;

namespace {
void writeVec(JsonWriter& out, const char* key, const Vec3& v) {
  out.key(key).beginArray().value(v.x).value(v.y).value(v.z).endArray();
}
// 1 keeps an axis and 0 drops it: FreezePositionY gives (1, 0, 1), which turns a velocity of (3,
// -2, 5) into (3, 0, 5).
Vec3 linearMask(uint32_t c) {
  return Vec3((c & FreezePositionX) ? 0.0f : 1.0f, (c & FreezePositionY) ? 0.0f : 1.0f, (c & FreezePositionZ) ? 0.0f : 1.0f);
}
Vec3 angularMask(uint32_t c) {
  return Vec3((c & FreezeRotationX) ? 0.0f : 1.0f, (c & FreezeRotationY) ? 0.0f : 1.0f, (c & FreezeRotationZ) ? 0.0f : 1.0f);
}
}  // namespace

Rigidbody::Rigidbody() : data_(std::make_unique<physics_detail::RigidbodyData>()) {
  data_->body.rigidbody = this;
  // Made with the body (at load), not when a pooled body first enters the world mid-race.
  shapes_.reserve(4);
}

Rigidbody::~Rigidbody() {
  // Must happen in the destructor body, while data_ and its Bullet body still exist; members are
  // destroyed after it.
  if (physics_) physics_->removeRigidbody(this);
}

// ---------------------------------------------------------------- settings

void Rigidbody::setMass(float m) {
  // std::max would let a NaN through, because comparisons with NaN are false.
  if (!std::isfinite(m)) return;
  // The floor keeps the division by mass_ in addForce finite.
  mass_ = std::max(m, 1e-4f);
  if (physics_) physics_->rigidbodyChanged(this);
}

void Rigidbody::setUseGravity(bool g) {
  useGravity_ = g;
  if (physics_) physics_->rigidbodyChanged(this);
}

void Rigidbody::setKinematic(bool k) {
  if (kinematic_ == k) return;
  kinematic_ = k;
  if (physics_ && data_->body.inWorld) physics_->reshape(this);
}

void Rigidbody::setConstraints(uint32_t c) {
  // Unknown bits are dropped: 3 becomes 2, which is FreezePositionX alone.
  constraints_ = c & FreezeAll;
  velocity_ *= linearMask(constraints_);
  angularVelocity_ *= angularMask(constraints_);
  if (physics_ && data_->body.inWorld) {
    auto& body = data_->body.body;
    body.setLinearVelocity(body.getLinearVelocity() * bt(linearMask(constraints_)));
    body.setAngularVelocity(body.getAngularVelocity() * bt(angularMask(constraints_)));
    physics_->rigidbodyChanged(this);
  }
}

void Rigidbody::setDrag(float d) {
  if (!std::isfinite(d)) return;
  drag_ = std::max(d, 0.0f);
  if (physics_) physics_->rigidbodyChanged(this);
}

void Rigidbody::setAngularDrag(float d) {
  if (!std::isfinite(d)) return;
  angularDrag_ = std::max(d, 0.0f);
  if (physics_) physics_->rigidbodyChanged(this);
}

void Rigidbody::setMaxAngularVelocity(float w) {
  if (!std::isfinite(w)) return;
  maxAngularVelocity_ = std::max(w, 0.0f);
}

// ---------------------------------------------------------------- motion

Vec3 Rigidbody::velocity() const {
  if (data_->body.inWorld) return vec(data_->body.body.getLinearVelocity());
  return velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  Vec3 kept = v * linearMask(constraints_);
  if (data_->body.inWorld) {
    data_->body.body.setLinearVelocity(bt(kept));
    // Bullet does not move a sleeping body, so a new velocity has to wake it.
    data_->body.body.activate(true);
  } else {
    velocity_ = kept;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (data_->body.inWorld) return vec(data_->body.body.getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  Vec3 kept = w * angularMask(constraints_);
  if (data_->body.inWorld) {
    data_->body.body.setAngularVelocity(bt(kept));
    data_->body.body.activate(true);
  } else {
    angularVelocity_ = kept;
  }
}

// Force and Acceleration collect in Bullet until the next step and are lost while out of the
// world. The other two modes go through setVelocity, so they also work there and respect frozen
// axes. With mass 2 and f = (10, 0, 0), Impulse adds 5 to the x velocity and VelocityChange adds
// 10.
void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
  if (kinematic_) return;
  auto& body = data_->body.body;
  const bool live = data_->body.inWorld;
  switch (mode) {
    case ForceMode::Force:
      if (live) body.applyCentralForce(bt(f));
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass again, so the mass cancels out.
      if (live) body.applyCentralForce(bt(f * mass_));
      break;
    case ForceMode::Impulse: setVelocity(velocity() + f / mass_); break;
    case ForceMode::VelocityChange: setVelocity(velocity() + f); break;
  }
  if (live) body.activate(true);
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
  if (kinematic_) return;
  auto& body = data_->body.body;
  const bool live = data_->body.inWorld;
  switch (mode) {
    case ForceMode::Force:
      if (live) body.applyTorque(bt(t));
      break;
    case ForceMode::Acceleration:
      if (live) {
        // Torque = I * alpha in world axes: rotate into the body, scale, rotate back.
        const btMatrix3x3& r = body.getWorldTransform().getBasis();
        // The moments of inertia lie along the body's own axes, so only there can each component
        // be scaled by itself. Unrotated, with inertia (2, 4, 6), t = (1, 1, 1) gives a torque of
        // (2, 4, 6).
        btVector3 local = r.transpose() * bt(t);
        btVector3 inertia = body.getLocalInertia();
        body.applyTorque(r * (local * inertia));
      }
      break;
    case ForceMode::Impulse:
      // Needs Bullet's world inertia, so unlike a linear impulse it does nothing while out of the
      // world.
      if (live) setAngularVelocity(angularVelocity() + vec(body.getInvInertiaTensorWorld() * bt(t)));
      break;
    case ForceMode::VelocityChange: setAngularVelocity(angularVelocity() + t); break;
  }
  if (live) body.activate(true);
}

void Rigidbody::movePosition(const Vec3& p) {
  if (physics_) physics_->moveBody(this, &p, nullptr);
  else transform().setPosition(p);
}

void Rigidbody::moveRotation(const Quat& q) {
  if (physics_) physics_->moveBody(this, nullptr, &q);
  else transform().setRotation(q);
}

Vec3 Rigidbody::position() const {
  // Bullet's origin is the centre of mass: with that at (0, 3, 0), an offset of (0, 1, 0) and no
  // rotation, the object stands at (0, 2, 0).
  if (data_->body.inWorld) return vec(physics_detail::objectOrigin(data_->body));
  return transform().position();
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (data_->body.inWorld) return vec(data_->body.body.getCenterOfMassPosition());
  return transform().position();
}

Vec3 Rigidbody::inertiaTensor() const {
  const btVector3 inv = data_->body.body.getInvInertiaDiagLocal();
  // Bullet stores inverses, where 0 means the axis cannot be turned; that is reported as 0 instead
  // of dividing by it. An inverse of 0.25 gives 4.
  auto moment = [](btScalar i) { return i > 0 ? 1.0f / i : 0.0f; };
  return Vec3(moment(inv.x()), moment(inv.y()), moment(inv.z()));
}

// ---------------------------------------------------------------- component

void Rigidbody::onEnable() {
  if (auto* p = BulletPhysics::current()) p->addRigidbody(this);
}

void Rigidbody::onDisable() {
  if (physics_) physics_->removeRigidbody(this);
}

void Rigidbody::describe(JsonWriter& out) const {
  out.field("mass", mass_);
  out.field("useGravity", useGravity_);
  out.field("isKinematic", kinematic_);
  out.field("constraints", static_cast<int64_t>(constraints_));
  out.field("maxAngularVelocity", maxAngularVelocity_);
  // Read through the getters, so a simulated body reports Bullet's live values, not the held ones.
  writeVec(out, "velocity", velocity());
  writeVec(out, "angularVelocity", angularVelocity());
  out.field("inWorld", inWorld());
}

}  // namespace engine
