#pragma once
#include "engine/core/math.h"

namespace engine {

class GameObject;

// Position, rotation and scale of one object relative to its parent. World values are
// cached: a write marks this transform and everything below it stale, and the next read
// of a world value recomputes it once from the parent's (cached) values. A transform
// that is up to date always has an up-to-date parent, so a stale one has only stale
// children, and marking can stop at the first transform that is already stale.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject& gameObject() const { return *owner_; }

  // --- local ---
  const Vec3& localPosition() const { return localPos_; }
  const Quat& localRotation() const { return localRot_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) { localPos_ = p; touch(); }
  void setLocalRotation(const Quat& q) { localRot_ = q; touch(); }
  void setLocalScale(const Vec3& s) { localScale_ = s; touch(); }
  Vec3 localEulerAngles() const { return toEulerDegrees(localRot_); }
  void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(eulerDegrees(deg)); }

  // --- world ---
  Vec3 position() const;
  Quat rotation() const { return world().rotation; }
  Vec3 lossyScale() const { return world().scale; }
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return toEulerDegrees(rotation()); }
  void setEulerAngles(const Vec3& deg) { setRotation(eulerDegrees(deg)); }
  const Mat4& localToWorld() const { return worldMatrix(); }
  const Mat4& worldToLocal() const;

  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 transformPoint(const Vec3& local) const { return Vec3(worldMatrix() * Vec4(local, 1.0f)); }
  Vec3 inverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocal() * Vec4(world, 1.0f)); }

  // Bumped on every write here or in an ancestor's re-parenting; physics and drawing
  // use it to notice moves made by game code.
  uint64_t version() const { return version_; }

 private:
  friend class GameObject;
  struct WorldPose {
    Mat4 matrix{1.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    // Most reads after a move want the rotation or the scale (physics, steering), so the
    // matrix is made on the first ask after a change, and the inverse (moving a child in
    // world space) on the first ask for it.
    Mat4 inverse{1.0f};
    bool matrixValid = false;
    bool inverseValid = false;
  };
  void touch() {
    ++version_;
    ++globalVersion_;
    if (!stale_) markStale();
  }
  void markStale();
  const WorldPose& world() const {
    if (stale_) recompute();
    return world_;
  }
  void recompute() const;
  const Mat4& worldMatrix() const {
    const WorldPose& w = world();
    if (!w.matrixValid) makeMatrix();
    return w.matrix;
  }
  void makeMatrix() const;

  GameObject* owner_;
  Vec3 localPos_{0.0f};
  Quat localRot_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  uint64_t version_ = 0;
  mutable WorldPose world_;
  mutable bool stale_ = true;

 public:
  // Any transform changed anywhere: lets caches skip work on frames where nothing moved.
  static inline uint64_t globalVersion_ = 0;
};

}  // namespace engine
