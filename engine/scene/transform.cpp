/*
 * Turns local position, rotation and scale into world values on demand, refreshing stale ancestors
 * first. World setters convert into the parent's space and store through the local setters, which
 * mark the subtree stale.
 */
#include "engine/scene/transform.h"

#include "engine/scene/game_object.h"

namespace engine {

void Transform::markStale() {
  stale_ = true;
  for (GameObject* c : owner_->children())
    if (!c->transform().stale_) c->transform().markStale();
}

void Transform::recompute() const {
  if (const GameObject* p = owner_->parent()) {
    const WorldPose& pw = p->transform().world();
    world_.rotation = pw.rotation * localRot_;
    world_.scale = pw.scale * localScale_;
  } else {
    world_.rotation = localRot_;
    world_.scale = localScale_;
  }
  world_.matrixValid = false;
  world_.inverseValid = false;
  stale_ = false;
}

// Called on an up-to-date pose only (worldMatrix), whose parent is up to date too.
void Transform::makeMatrix() const {
  // Scale acts first, then rotation, then translation: unrotated, x = 1 with scale 2 at position 5
  // lands on 7.
  Mat4 m = glm::translate(Mat4(1.0f), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1.0f), localScale_);
  if (const GameObject* p = owner_->parent()) world_.matrix = p->transform().worldMatrix() * m;
  else world_.matrix = m;
  world_.matrixValid = true;
}

const Mat4& Transform::worldToLocal() const {
  // Must come before the flag test: refreshing a stale pose clears inverseValid, so testing
  // earlier could return the old inverse.
  const Mat4& m = worldMatrix();
  if (!world_.inverseValid) {
    world_.inverse = glm::inverse(m);
    world_.inverseValid = true;
  }
  return world_.inverse;
}

Vec3 Transform::position() const {
  if (auto* p = owner_->parent()) return p->transform().transformPoint(localPos_);
  return localPos_;
}

void Transform::setPosition(const Vec3& p) {
  if (auto* par = owner_->parent()) setLocalPosition(par->transform().inverseTransformPoint(p));
  else setLocalPosition(p);
}

void Transform::setRotation(const Quat& q) {
  // Undoes recompute()'s parent * local product: under a parent yawed 90 degrees, a world yaw of
  // 120 stores 30.
  if (auto* par = owner_->parent()) setLocalRotation(glm::inverse(par->transform().rotation()) * q);
  else setLocalRotation(q);
}

}  // namespace engine
