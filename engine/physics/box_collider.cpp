/*
 * Holds a box's centre, size and trigger flag, and tells the physics service about changes while
 * the box is registered. Before that the setters just store values, which BulletPhysics reads when
 * it builds or syncs the shape.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/json.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
void writeVec(JsonWriter& out, const char* key, const Vec3& v) {
  out.key(key).beginArray().value(v.x).value(v.y).value(v.z).endArray();
}
}  // namespace

BoxCollider::BoxCollider() : data_(std::make_unique<physics_detail::ColliderData>()) {
  auto& s = data_->standalone;
  // This child stays at index 0, where BulletPhysics::updateShapes() later writes the centre
  // offset.
  s.compound.addChildShape(btTransform::getIdentity(), &data_->box);
  s.body.setCollisionShape(&s.compound);
  s.collider = this;
}

BoxCollider::~BoxCollider() {
  // An unregistered box may still be named in queued events, so the other branch purges those too.
  if (physics_) physics_->forgetCollider(this);
  else if (auto* p = BulletPhysics::current()) p->purge(this);
}

void BoxCollider::setCenter(const Vec3& c) {
  // Moving off or onto the origin changes the Bullet shape the box needs.
  bool structural = (c == Vec3(0.0f)) != (center_ == Vec3(0.0f));
  center_ = c;
  if (physics_) physics_->colliderChanged(this, structural);
}

void BoxCollider::setSize(const Vec3& s) {
  size_ = glm::abs(s);
  // Not structural: the existing Bullet box is resized in place at the next sync.
  if (physics_) physics_->colliderChanged(this, false);
}

void BoxCollider::setTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  if (physics_) physics_->colliderChanged(this, true);
}

Vec3 BoxCollider::worldCenter() const { return transform().transformPoint(center_); }

Vec3 BoxCollider::worldSize() const {
  const Transform& t = transform();
  glm::mat3 r = glm::mat3_cast(t.rotation());
  Vec3 half = glm::abs(size_ * t.lossyScale()) * 0.5f;
  // Absolute entries make the product add up each axis's reach: a 2 x 1 x 1 box turned 45 degrees
  // about y spans 2 * 0.707 * (1 + 0.5) = 2.12 along x.
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) r[c][k] = std::fabs(r[c][k]);
  return 2.0f * (r * half);
}

void BoxCollider::onEnable() {
  if (auto* p = BulletPhysics::current()) p->addCollider(this);
}

void BoxCollider::onDisable() {
  // Not silent, so open trigger overlaps still queue their exit notices unless the object is
  // destroyed.
  if (physics_) physics_->removeCollider(this, false);
}

void BoxCollider::describe(JsonWriter& out) const {
  writeVec(out, "center", center_);
  writeVec(out, "size", size_);
  out.field("isTrigger", trigger_);
  out.field("enabled", enabled());
  out.field("inWorld", inWorld());
}

}  // namespace engine
