#pragma once
// A box-shaped collision volume on a scene object, solid or a trigger.
//
// Without a Rigidbody on its object the box is static geometry that follows its
// transform: moving it by transform writes is allowed and it still produces contacts
// (with bodies; two static boxes never report each other). A solid box on the same
// object as a Rigidbody becomes part of that body's shape. A trigger, or a box on a
// child of a Rigidbody's object, follows its own transform and belongs to that body for
// contact notices: they go to the box's object and to the Rigidbody's object. Such a box
// is not part of the body's mass or response (it pushes others but is never pushed):
// put the solid box that carries a body on the body's own object.
#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class BulletPhysics;
class Rigidbody;
namespace physics_detail { struct ColliderData; }

class BoxCollider : public Component {
 public:
  BoxCollider();
  ~BoxCollider() override;

  // --- shape, in the object's local units (scaled by its lossy scale) ---
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& c);
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& s);  // negative components are taken by magnitude

  // --- kind ---
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);

  // --- relations ---
  // The body this box belongs to: a Rigidbody on its object or the nearest ancestor's,
  // as of the last physics sync; null for static geometry.
  Rigidbody* attachedRigidbody() const { return attached_; }
  // True while the box takes part in the simulation.
  bool inWorld() const { return physics_ != nullptr; }

  // --- world-space box (from the transform; no physics needed) ---
  Vec3 worldCenter() const;
  // Size of the world-aligned bounding box of the rotated, scaled box.
  Vec3 worldSize() const;

  // --- component ---
  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "BoxCollider"; }
  void describe(JsonWriter& out) const override;

 private:
  friend class BulletPhysics;
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
  bool trigger_ = false;

  // Physics bookkeeping, owned by BulletPhysics.
  BulletPhysics* physics_ = nullptr;       // set while registered
  uint64_t serial_ = 0;                    // registration order: stable pair ordering
  Rigidbody* attached_ = nullptr;          // family for notices and self-filtering
  Rigidbody* home_ = nullptr;              // body whose shape holds this box, else standalone
  GameObject* parentSeen_ = nullptr;       // re-parenting makes the family be looked up again
  std::unique_ptr<physics_detail::ColliderData> data_;
};

}  // namespace engine
