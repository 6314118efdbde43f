#include "engine/scene/transform.h"

#include "engine/scene/game_object.h"

namespace engine {

Mat4 Transform::localToWorld() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1.0f), localScale_);
  if (auto* p = owner_->parent()) return p->transform().localToWorld() * m;
  return m;
}

Vec3 Transform::position() const {
  if (auto* p = owner_->parent()) return p->transform().transformPoint(localPos_);
  return localPos_;
}

Quat Transform::rotation() const {
  if (auto* p = owner_->parent()) return p->transform().rotation() * localRot_;
  return localRot_;
}

Vec3 Transform::lossyScale() const {
  if (auto* p = owner_->parent()) return p->transform().lossyScale() * localScale_;
  return localScale_;
}

void Transform::setPosition(const Vec3& p) {
  if (auto* par = owner_->parent()) setLocalPosition(par->transform().inverseTransformPoint(p));
  else setLocalPosition(p);
}

void Transform::setRotation(const Quat& q) {
  if (auto* par = owner_->parent()) setLocalRotation(glm::inverse(par->transform().rotation()) * q);
  else setLocalRotation(q);
}

}  // namespace engine
