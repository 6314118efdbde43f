#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btSimpleBroadphase.h>

#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

using namespace physics_detail;

namespace {

// Solid boxes this close count as touching, so a body resting on another keeps its
// contact through the solver's small jitter.
constexpr float kContactOffset = 0.01f;

// Capacity of the broad phase; boxes beyond it stay out of the world.
constexpr int kMaxObjects = 4096;

// Bullet's pools of contact manifolds and pair algorithms, 4096 of each by default (about
// 4 MB). A race holds a few dozen touching pairs and boxes; a pile-up past this size is
// served from the heap, as Bullet does when a pool runs out.
constexpr int kPooledPairs = 512;

btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPooledPairs;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPooledPairs;
  return info;
}

int layerIndex(int layer) { return (layer >= 0 && layer < kLayerCount) ? layer : 0; }

Body* bodyOf(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

// Any write to the object's transform or an ancestor's changes this sum: versions only grow.
uint64_t chainVersion(const GameObject* o) {
  uint64_t v = 0;
  for (; o; o = o->parent()) v += o->transform().version() + 1;
  return v;
}

void setBoxHalfExtents(btBoxShape& box, btVector3 he) {
  const btScalar kMin = 1e-3f;
  he.setMax(btVector3(kMin, kMin, kMin));
  // Bullet keeps boxes exact by putting the margin inside; thin boxes get a thin margin.
  btScalar margin = std::min<btScalar>(0.04f, he[he.minAxis()] * 0.5f);
  box.setMargin(margin);
  box.setImplicitShapeDimensions(he - btVector3(margin, margin, margin));
}

Vec3 linearFactor(uint32_t c) {
  return Vec3((c & FreezePositionX) ? 0.0f : 1.0f, (c & FreezePositionY) ? 0.0f : 1.0f, (c & FreezePositionZ) ? 0.0f : 1.0f);
}
Vec3 angularFactor(uint32_t c) {
  return Vec3((c & FreezeRotationX) ? 0.0f : 1.0f, (c & FreezeRotationY) ? 0.0f : 1.0f, (c & FreezeRotationZ) ? 0.0f : 1.0f);
}


// Bullet scales a velocity by (1 - damping)^dt each step; the engine's drag takes the
// fraction drag x dt off per step of the fixed 0.02 s. Bullet's damping of 1 would stop a
// body dead at any drag of 1 or more.
btScalar bulletDamping(float drag) {
  constexpr float kStep = 0.02f;
  const float keep = std::max(0.0f, 1.0f - drag * kStep);
  return keep > 0.0f ? 1.0f - std::pow(keep, 1.0f / kStep) : 1.0f;
}

// Kinematic bodies get their velocity from the move made during the step itself.
btVector3 arrivalVelocity(const Body& b, const btVector3& point) {
  const btRigidBody& body = b.body;
  btVector3 r = point - body.getCenterOfMassPosition();
  if (body.isKinematicObject()) return body.getLinearVelocity() + body.getAngularVelocity().cross(r);
  return b.preLinear + b.preAngular.cross(r);
}

}  // namespace

namespace physics_detail {

// Skips the narrow phase for pairs on ignored layers, and throws away what the pair had
// found before, so an ignored pair leaves no stale contact for the solver or the notices.
class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, BulletPhysics* owner) : btCollisionDispatcher(config), owner_(owner) {
    setNearCallback(&Dispatcher::nearCallback);
  }

 private:
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto& self = static_cast<Dispatcher&>(d);
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (self.owner_->layersIgnored(o0, o1) || idleOnGround(o0, o1)) {
      if (pair.m_algorithm) {
        pair.m_algorithm->~btCollisionAlgorithm();
        d.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
      }
      return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
  }
  // The ground is there for bodies that can fall onto it. A body held at its height
  // (traffic frozen in y, a kinematic body, a box following its body) would only be
  // slowed by its friction and cost a contact every step.
  static bool idleOnGround(const btCollisionObject* o0, const btCollisionObject* o1) {
    Body* b0 = bodyOf(o0);
    Body* b1 = bodyOf(o1);
    if ((b0 == nullptr) == (b1 == nullptr)) return false;
    const Body* b = b0 ? b0 : b1;
    return !b->rigidbody || b->body.isStaticOrKinematicObject() || b->body.getLinearFactor().y() == 0.0f;
  }
  BulletPhysics* owner_;
};

// Bullet's world with each body's spin limit applied twice a step: before the solver (an
// impulse given since the last step) and before the poses move (what the solver left).
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override {
    limitSpin();
    btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
  }
  void integrateTransforms(btScalar timeStep) override {
    limitSpin();
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
  // A kinematic body's velocity comes from its move since the last step. Most stand where
  // the sync put them, unturned and still at rest: for those Bullet's sums (an axis and an
  // angle from the two rotations) give back the zeros they already hold, so they are left
  // as they are; any other is worked out by Bullet.
  // Every kinematic body is among the non-static ones (Bullet's list, kept as bodies are
  // added), and each is worked out on its own, so that list is walked, not every box.
  void saveKinematicState(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
      if (timeStep != 0.0f && restsUnturned(*body)) continue;
      body->saveKinematicState(timeStep);
    }
  }
  static bool isPlusZero(const btVector3& v) {
    static const btVector3 kZero(0.0f, 0.0f, 0.0f);
    return std::memcmp(v.m_floats, kZero.m_floats, 3 * sizeof(btScalar)) == 0;
  }
  static bool restsUnturned(const btRigidBody& body) {
    const btTransform& now = body.getWorldTransform();
    const btTransform& before = body.getInterpolationWorldTransform();
    static const btMatrix3x3 kIdentity = btMatrix3x3::getIdentity();
    return !body.getMotionState() && now.getBasis() == kIdentity && before.getBasis() == kIdentity &&
           now.getOrigin() == before.getOrigin() && isPlusZero(body.getLinearVelocity()) &&
           isPlusZero(body.getAngularVelocity()) && isPlusZero(body.getInterpolationLinearVelocity()) &&
           isPlusZero(body.getInterpolationAngularVelocity());
  }
  // Bullet's pass predicts every moving body's pose (a third time a step) only to test it
  // against a sweep threshold; no body here sweeps, so all that is left of it is the reset.
  void createPredictiveContacts(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
      }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
  }

 private:
  void limitSpin() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      const Body* b = bodyOf(body);
      if (!b || !b->rigidbody || body->isStaticOrKinematicObject()) continue;
      const btScalar limit = b->rigidbody->maxAngularVelocity();
      const btVector3 w = body->getAngularVelocity();
      const btScalar w2 = w.length2();
      if (w2 > limit * limit) body->setAngularVelocity(w * (limit / std::sqrt(w2)));
    }
  }
};

// Broad-phase pairing: static geometry never pairs with static geometry, nor a body with
// the boxes that belong to it. Layers are not tested here: the pair cache keeps resting
// pairs, so a pair whose layers count again is found at once.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    Body* b0 = bodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    Body* b1 = bodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (b0 && b1) {
      Rigidbody* f0 = b0->rigidbody ? b0->rigidbody : b0->family;
      Rigidbody* f1 = b1->rigidbody ? b1->rigidbody : b1->family;
      if (f0 && f0 == f1) return false;
    }
    return true;
  }
};

// Bullet's all-pairs broad phase with a table of the pairs it holds, so that it never has
// to look a pair up in the pair cache: Bullet's own loop asks the cache about every pair of
// boxes every step (overlapping or not), which cost more than the bounds tests. The pairs
// are added to and removed from the cache exactly as Bullet does, in the same order, so
// the cache and all that follows from it stay the same.
class Broadphase : public btSimpleBroadphase {
 public:
  explicit Broadphase(int maxProxies) : btSimpleBroadphase(maxProxies) {
    fit(kReservedSide);
    live_.reserve(kReservedSide);
  }

  void calculateOverlappingPairs(btDispatcher* dispatcher) override {
    if (m_numHandles < 0 || m_pairCache->hasDeferredRemoval()) {
      btSimpleBroadphase::calculateOverlappingPairs(dispatcher);
      return;
    }
    fit(m_LastHandleIndex + 1);
    live_.clear();
    for (int i = 0; i <= m_LastHandleIndex; ++i)
      if (m_pHandles[i].m_clientObject) live_.push_back(i);
    const int count = static_cast<int>(live_.size());
    for (int a = 0; a < count; ++a) {
      const int i = live_[static_cast<size_t>(a)];
      btSimpleBroadphaseProxy* p0 = &m_pHandles[i];
      for (int b = a + 1; b < count; ++b) {
        const int j = live_[static_cast<size_t>(b)];
        btSimpleBroadphaseProxy* p1 = &m_pHandles[j];
        // Groups that do not meet (two static boxes) are refused by the cache before its
        // filter is asked, so such a pair is never held.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
          continue;
        const bool held = isHeld(i, j);
        if (overlap(*p0, *p1)) {
          if (!held && m_pairCache->addOverlappingPair(p0, p1)) setHeld(i, j, true);
        } else if (held) {
          m_pairCache->removeOverlappingPair(p0, p1, dispatcher);
          setHeld(i, j, false);
        }
      }
    }
    m_LastHandleIndex = count > 0 ? live_.back() : -1;
  }

  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    // Bullet drops every pair of the box with it.
    const int index = static_cast<int>(static_cast<btSimpleBroadphaseProxy*>(proxy) - m_pHandles);
    if (index >= 0 && index < side_)
      for (int k = 0; k < side_; ++k) {
        setHeld(index, k, false);
        setHeld(k, index, false);
      }
    btSimpleBroadphase::destroyProxy(proxy, dispatcher);
  }

 private:
  static constexpr int kReservedSide = 256;  // boxes before the table grows (8 KB)

  // Bullet's bounds test (touching counts), here where the compiler can inline it.
  static bool overlap(const btSimpleBroadphaseProxy& a, const btSimpleBroadphaseProxy& b) {
    return a.m_aabbMin[0] <= b.m_aabbMax[0] && b.m_aabbMin[0] <= a.m_aabbMax[0] && a.m_aabbMin[1] <= b.m_aabbMax[1] &&
           b.m_aabbMin[1] <= a.m_aabbMax[1] && a.m_aabbMin[2] <= b.m_aabbMax[2] && b.m_aabbMin[2] <= a.m_aabbMax[2];
  }

  bool isHeld(int i, int j) const {
    const size_t bit = static_cast<size_t>(i) * static_cast<size_t>(side_) + static_cast<size_t>(j);
    return (held_[bit >> 6] >> (bit & 63)) & 1u;
  }
  void setHeld(int i, int j, bool on) {
    const size_t bit = static_cast<size_t>(i) * static_cast<size_t>(side_) + static_cast<size_t>(j);
    if (on) held_[bit >> 6] |= uint64_t{1} << (bit & 63);
    else held_[bit >> 6] &= ~(uint64_t{1} << (bit & 63));
  }
  // Room for handles 0..n-1; the pairs held so far keep their places.
  void fit(int n) {
    if (n <= side_) return;
    int side = std::max(side_, 64);
    while (side < n) side *= 2;
    std::vector<uint64_t> grown(static_cast<size_t>(side) * static_cast<size_t>(side) / 64 + 1, 0);
    for (int i = 0; i < side_; ++i)
      for (int j = 0; j < side_; ++j)
        if (isHeld(i, j)) {
          const size_t bit = static_cast<size_t>(i) * static_cast<size_t>(side) + static_cast<size_t>(j);
          grown[bit >> 6] |= uint64_t{1} << (bit & 63);
        }
    held_.swap(grown);
    side_ = side;
  }

  std::vector<uint64_t> held_;  // bit i * side_ + j: the pair of handles i < j is in the cache
  int side_ = 0;
  std::vector<int> live_;  // handles in use this step, in Bullet's order
};

}  // namespace physics_detail

BoxCollider* BulletPhysics::colliderAt(const Body& b, int index) {
  if (b.collider) return b.collider;
  if (!b.rigidbody || b.rigidbody->shapes_.empty()) return nullptr;
  const auto& shapes = b.rigidbody->shapes_;
  return (index >= 0 && static_cast<size_t>(index) < shapes.size()) ? shapes[static_cast<size_t>(index)] : shapes[0];
}

// ---------------------------------------------------------------- construction

BulletPhysics::BulletPhysics()
    : config_(std::make_unique<btDefaultCollisionConfiguration>(poolSizes())),
      dispatcher_(std::make_unique<Dispatcher>(config_.get(), this)),
      // A few dozen boxes, nearly all moving every step (the world scrolls): testing every
      // pair beats keeping a tree up to date at this size (measured in bench/).
      broadphase_(std::make_unique<Broadphase>(kMaxObjects)),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get())),
      filter_(std::make_unique<PairFilter>()) {
  world_->setGravity(bt(gravity_));
  // Every depth is recovered by the split impulse, which moves the bodies apart without
  // giving them speed: a body found inside another (a car made dynamic against a rail it
  // touched while kinematic, a tumbling box that dipped into the ground between two steps)
  // is put out of it, not thrown off it.
  world_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Room for a full race's touching pairs and notices, so that a busy step (a pile-up in
  // traffic) does not grow them mid-race.
  current_pairs_.reserve(kReservedPairs);
  next_pairs_.reserve(kReservedPairs);
  events_.reserve(kReservedPairs);
  begins_.reserve(kReservedPairs);
  scratchShapes_.reserve(8);
  // Likewise the registers: traffic joining the road in its first minute grew them.
  colliders_.reserve(kReservedPairs);
  rigidbodies_.reserve(kReservedPairs);
  bodies_.reserve(kReservedPairs);
  current_ = this;
  adoptExisting();
}

BulletPhysics::~BulletPhysics() {
  for (auto* rb : rigidbodies_) {
    extract(rb->data_->body);
    rb->physics_ = nullptr;
    rb->shapes_.clear();
    auto& cs = rb->data_->body.compound;
    while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
  }
  for (auto* c : colliders_) {
    extract(c->data_->standalone);
    c->physics_ = nullptr;
    c->home_ = c->attached_ = nullptr;
  }
  removeGround();
  rigidbodies_.clear();
  colliders_.clear();
  events_.clear();
  current_pairs_.clear();
  if (current_ == this) current_ = nullptr;
}

// Components enabled before the service existed (or under a replaced one) join now.
void BulletPhysics::adoptExisting() {
  World* w = World::current();
  if (!w) return;
  w->forEachObject(
      [&](GameObject& o) {
        for (size_t i = 0; i < o.components().size(); ++i) {
          Component* comp = o.components()[i].get();
          if (!comp->isActiveAndEnabled()) continue;
          if (auto* rb = dynamic_cast<Rigidbody*>(comp)) {
            if (rb->physics_ == this) continue;
            if (rb->physics_) rb->physics_->removeRigidbody(rb);
            addRigidbody(rb);
          } else if (auto* c = dynamic_cast<BoxCollider*>(comp)) {
            if (c->physics_ == this) continue;
            if (c->physics_) c->physics_->removeCollider(c, true);
            addCollider(c);
          }
        }
      },
      false);
}

// ---------------------------------------------------------------- registration

void BulletPhysics::addCollider(BoxCollider* c) {
  if (c->physics_) return;
  c->physics_ = this;
  c->serial_ = nextSerial_++;
  c->home_ = c->attached_ = nullptr;
  c->parentSeen_ = c->gameObject().parent();
  colliders_.push_back(c);
  structureDirty_ = true;
}

void BulletPhysics::removeCollider(BoxCollider* c, bool silently) {
  if (c->physics_ != this) return;
  endPairsOf(c, silently || c->gameObject().destroyed());
  if (Rigidbody* rb = c->home_) {
    c->home_ = nullptr;
    rb->shapes_.erase(std::remove(rb->shapes_.begin(), rb->shapes_.end(), c), rb->shapes_.end());
    reshape(rb);
  }
  extract(c->data_->standalone);
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  c->physics_ = nullptr;
  c->attached_ = nullptr;
  structureDirty_ = true;
}

void BulletPhysics::forgetCollider(BoxCollider* c) {
  removeCollider(c, true);
  purge(c);
}

void BulletPhysics::addRigidbody(Rigidbody* rb) {
  if (rb->physics_) return;
  rb->physics_ = this;
  rb->shapes_.clear();
  rigidbodies_.push_back(rb);
  structureDirty_ = true;
}

void BulletPhysics::removeRigidbody(Rigidbody* rb) {
  if (rb->physics_ != this) return;
  Body& b = rb->data_->body;
  extract(b);
  b.body.clearForces();
  for (auto* c : colliders_) {
    if (c->home_ == rb) {
      c->home_ = nullptr;
      c->data_->appliedHalf = btVector3(-1, -1, -1);
    }
    if (c->attached_ == rb) c->attached_ = nullptr;
  }
  rb->shapes_.clear();
  while (b.compound.getNumChildShapes() > 0) b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
  b.body.setCollisionShape(&b.empty);
  // A body that leaves the world comes back at rest, as a freshly built one would.
  rb->velocity_ = Vec3(0.0f);
  rb->angularVelocity_ = Vec3(0.0f);
  b.body.setLinearVelocity(btVector3(0, 0, 0));
  b.body.setAngularVelocity(btVector3(0, 0, 0));
  rigidbodies_.erase(std::remove(rigidbodies_.begin(), rigidbodies_.end(), rb), rigidbodies_.end());
  rb->physics_ = nullptr;
  structureDirty_ = true;
}

void BulletPhysics::colliderChanged(BoxCollider* c, bool structural) {
  if (structural) structureDirty_ = true;
  Body& b = c->home_ ? c->home_->data_->body : c->data_->standalone;
  b.chainVersion = ~0ull;
  forceSync_ = true;
}

void BulletPhysics::rigidbodyChanged(Rigidbody* rb) {
  if (rb->data_->body.inWorld) applyBodySettings(rb);
}

void BulletPhysics::moveBody(Rigidbody* rb, const Vec3* p, const Quat* q) {
  Transform& t = rb->gameObject().transform();
  if (p) t.setPosition(*p);
  if (q) t.setRotation(*q);
  Body& b = rb->data_->body;
  if (!b.inWorld || !rb->kinematic_) return;  // a dynamic body is teleported at the next sync
  // Only the target pose: the step derives the kinematic body's velocity from the move.
  b.body.setWorldTransform(bodyPose(b, t.position(), t.rotation()));
  b.boundsStale = true;
  b.chainVersion = chainVersion(b.object);
}

void BulletPhysics::dropDestroyed() {
  for (size_t i = colliders_.size(); i-- > 0;)
    if (i < colliders_.size() && colliders_[i]->gameObject().destroyed()) removeCollider(colliders_[i], true);
  for (size_t i = rigidbodies_.size(); i-- > 0;)
    if (i < rigidbodies_.size() && rigidbodies_[i]->gameObject().destroyed()) removeRigidbody(rigidbodies_[i]);
}

// ---------------------------------------------------------------- structure

// A single box is handed to Bullet as it is: the compound costs a tree walk per pair and
// step. A body turns about the middle of its boxes, so a body of one box has its origin in
// that box's centre whatever the box's offset; a standalone box keeps its object's origin,
// so an offset one needs the compound, as do several boxes.
btCollisionShape* BulletPhysics::desiredShape(Body& b) {
  if (b.collider) return b.collider->center_ == Vec3(0.0f) ? static_cast<btCollisionShape*>(&b.collider->data_->box) : &b.compound;
  if (!b.rigidbody || b.rigidbody->shapes_.empty()) return &b.empty;
  const auto& shapes = b.rigidbody->shapes_;
  if (shapes.size() == 1) return &shapes[0]->data_->box;
  return &b.compound;
}

Rigidbody* BulletPhysics::registeredBody(const GameObject& o) const {
  for (auto& comp : o.components())
    if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
      if (rb->physics_ == this) return rb;
  return nullptr;
}

void BulletPhysics::rebuildStructure() {
  structureDirty_ = false;
  // Homes and families first: which body's shape a box is part of, and which body it
  // belongs to for notices.
  for (auto* c : colliders_) {
    GameObject& o = c->gameObject();
    Rigidbody* own = registeredBody(o);
    Rigidbody* family = own;
    for (GameObject* p = o.parent(); !family && p; p = p->parent()) family = registeredBody(*p);
    Rigidbody* home = (!c->trigger_ && own) ? own : nullptr;
    c->attached_ = family;
    c->parentSeen_ = o.parent();
    if (home != c->home_) {
      c->home_ = home;
      c->data_->appliedHalf = btVector3(-1, -1, -1);
    }
  }
  auto& wanted = scratchShapes_;
  for (auto* rb : rigidbodies_) {
    wanted.clear();
    for (auto* c : colliders_)
      if (c->home_ == rb) wanted.push_back(c);
    Body& b = rb->data_->body;
    if (wanted != rb->shapes_ || !b.inWorld || b.body.getCollisionShape() != desiredShape(b)) {
      rb->shapes_ = wanted;
      reshape(rb);
    }
  }
  for (auto* c : colliders_) {
    Body& s = c->data_->standalone;
    if (c->home_) {
      extract(s);
      continue;
    }
    int group = c->attached_ ? kGroupBody : kGroupStatic;
    bool noResponse = (s.body.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    if (s.inWorld && s.group == group && s.family == c->attached_ && noResponse == c->trigger_ &&
        s.body.getCollisionShape() == desiredShape(s))
      continue;
    extract(s);
    s.body.setCollisionShape(desiredShape(s));
    c->data_->appliedHalf = btVector3(-1, -1, -1);
    s.object = &c->gameObject();
    s.family = c->attached_;
    // A box that belongs to a body moves with it: it must stay awake to meet static
    // geometry (Bullet skips pairs where both sides rest).
    int flags = c->attached_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.body.setCollisionFlags(flags);
    s.chainVersion = ~0ull;
    updatePose(s);
    insert(s, group);
    if (c->attached_) s.body.forceActivationState(DISABLE_DEACTIVATION);
  }
}

void BulletPhysics::reshape(Rigidbody* rb) {
  Body& b = rb->data_->body;
  extract(b);
  while (b.compound.getNumChildShapes() > 0) b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
  for (auto* c : rb->shapes_) {
    b.compound.addChildShape(btTransform::getIdentity(), &c->data_->box);
    c->data_->appliedHalf = btVector3(-1, -1, -1);
  }
  b.body.setCollisionShape(desiredShape(b));
  b.object = &rb->gameObject();
  b.rigidbody = rb;
  b.chainVersion = ~0ull;
  updatePose(b);
  applyBodySettings(rb);
  insert(b, kGroupBody);
}

void BulletPhysics::applyBodySettings(Rigidbody* rb) {
  Body& b = rb->data_->body;
  btRigidBody& body = b.body;
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (rb->kinematic_) {
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    btVector3 inertia(0, 0, 0);
    if (!rb->shapes_.empty()) body.getCollisionShape()->calculateLocalInertia(rb->mass_, inertia);
    else inertia = btVector3(1, 1, 1) * (0.4f * rb->mass_);
    body.setMassProps(rb->mass_, inertia);
  }
  // setMassProps marks a massless body static; kinematic bodies must stay movable.
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
  body.setLinearFactor(bt(linearFactor(rb->constraints_)));
  body.setAngularFactor(bt(angularFactor(rb->constraints_)));
  // No gyroscopic term, as in common game engines: a thrown car spins as it was thrown.
  body.setFlags(BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb->useGravity_ && !rb->kinematic_ ? bt(gravity_) : btVector3(0, 0, 0));
  body.setDamping(bulletDamping(rb->drag_), bulletDamping(rb->angularDrag_));
  // Bodies never sleep: the world scrolls under resting ones every frame.
  body.forceActivationState(DISABLE_DEACTIVATION);
}

void BulletPhysics::insert(Body& b, int group) {
  if (b.inWorld) return;
  if (world_->getNumCollisionObjects() >= kMaxObjects - 1) {
    Log::info("physics: more than %d boxes, '%s' stays out of the world", kMaxObjects - 1, b.object ? b.object->name.c_str() : "?");
    return;
  }
  int mask = group == kGroupBody ? (kGroupBody | kGroupStatic) : kGroupBody;
  if (Rigidbody* rb = b.rigidbody) {
    b.body.setLinearVelocity(bt(rb->velocity_));
    b.body.setAngularVelocity(bt(rb->angularVelocity_));
  }
  world_->addRigidBody(&b.body, group, mask);
  if (b.rigidbody) b.body.forceActivationState(DISABLE_DEACTIVATION);
  b.group = group;
  b.inWorld = true;
  bodies_.push_back(&b);
}

void BulletPhysics::extract(Body& b) {
  if (!b.inWorld) return;
  if (Rigidbody* rb = b.rigidbody) {
    rb->velocity_ = vec(b.body.getLinearVelocity());
    rb->angularVelocity_ = vec(b.body.getAngularVelocity());
  }
  world_->removeRigidBody(&b.body);
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
  b.inWorld = false;
}

bool BulletPhysics::updateShapes(Body& b, const Vec3& scale) {
  Vec3 absScale = glm::abs(scale);
  const bool useCompound = b.body.getCollisionShape() == &b.compound;
  auto apply = [&](BoxCollider* c) {
    ColliderData& d = *c->data_;
    btVector3 he = bt(glm::abs(c->size_) * absScale * 0.5f);
    btVector3 off = bt(c->center_ * scale);
    bool boxChanged = he != d.appliedHalf;
    if (boxChanged) {
      setBoxHalfExtents(d.box, he);
      d.appliedHalf = he;
    }
    if (!boxChanged && off == d.appliedOffset) return false;
    d.appliedOffset = off;
    return true;
  };
  auto place = [&](const BoxCollider* c, int index, bool last) {
    const btVector3 local = c->data_->appliedOffset - b.centerOfMass;
    b.compound.updateChildTransform(index, btTransform(btQuaternion(0, 0, 0, 1), local), last);
  };
  if (b.collider) {
    const bool changed = apply(b.collider);
    if (changed && useCompound) place(b.collider, 0, true);
    return changed;
  }
  if (!b.rigidbody) return false;
  const auto& shapes = b.rigidbody->shapes_;
  bool changed = false;
  for (auto* c : shapes) changed = apply(c) || changed;
  // The boxes' middle by volume; a box with no volume still counts a little.
  btVector3 com(0, 0, 0);
  if (shapes.size() == 1) {
    com = shapes[0]->data_->appliedOffset;
  } else if (useCompound) {
    btScalar total = 0;
    for (auto* c : shapes) {
      const btVector3& he = c->data_->appliedHalf;
      const btScalar volume = std::max<btScalar>(he.x() * he.y() * he.z(), 1e-9f);
      com += c->data_->appliedOffset * volume;
      total += volume;
    }
    if (total > 0) com /= total;
  }
  if (!changed && com == b.centerOfMass) return false;
  b.centerOfMass = com;
  if (useCompound)
    for (size_t i = 0; i < shapes.size(); ++i) place(shapes[i], static_cast<int>(i), i + 1 == shapes.size());
  return true;
}

void BulletPhysics::updatePose(Body& b) { updatePose(b, chainVersion(b.object)); }

void BulletPhysics::updatePose(Body& b, uint64_t version) {
  const Transform& t = b.object->transform();
  // The boxes' sizes follow the object's scale; most moves change only the place.
  const Vec3 scale = t.lossyScale();
  bool shapesChanged = false;
  if (b.chainVersion == ~0ull || scale != b.shapeScale) {
    shapesChanged = updateShapes(b, scale);
    b.shapeScale = scale;
  }
  btTransform x = bodyPose(b, t.position(), t.rotation());
  b.body.setWorldTransform(x);
  b.body.setInterpolationWorldTransform(x);
  if (b.rigidbody) {
    if (shapesChanged) applyBodySettings(b.rigidbody);
    b.body.activate(true);
  }
  if (b.inWorld) b.boundsStale = true;
  b.chainVersion = version;
}

void BulletPhysics::writeBack() {
  for (auto* rb : rigidbodies_) {
    Body& b = rb->data_->body;
    if (!b.inWorld || rb->kinematic_) continue;
    const btTransform& x = b.body.getWorldTransform();
    Transform& t = rb->gameObject().transform();
    t.setPosition(vec(objectOrigin(b)));
    t.setRotation(quat(x.getRotation()));
    b.chainVersion = chainVersion(b.object);
  }
}

// Separating-axis test of two oriented boxes (touching counts as overlapping).
bool BulletPhysics::boxesOverlap(const BoxCollider* a, const BoxCollider* b) const {
  auto pose = [](const BoxCollider* c) {
    const Body& owner = c->home_ ? c->home_->data_->body : c->data_->standalone;
    btTransform x = owner.body.getWorldTransform();
    x.setOrigin(x * (c->data_->appliedOffset - owner.centerOfMass));
    return x;
  };
  const btTransform ta = pose(a), tb = pose(b);
  const btVector3& ha = a->data_->appliedHalf;
  const btVector3& hb = b->data_->appliedHalf;
  const btMatrix3x3 r = ta.getBasis().transposeTimes(tb.getBasis());  // r[i][j] = Ai . Bj
  const btVector3 t = ta.getBasis().transpose() * (tb.getOrigin() - ta.getOrigin());
  btScalar ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ar[i][j] = std::fabs(r[i][j]) + 1e-6f;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(t[i]) > ha[i] + hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2]) return false;
  for (int j = 0; j < 3; ++j) {
    btScalar d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(d) > ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j] + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      btScalar ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
      btScalar rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
      btScalar d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(d) > ra + rb) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- the loop's calls

void BulletPhysics::syncTransforms() {
  dropDestroyed();
  for (auto* c : colliders_)
    if (c->gameObject().parent() != c->parentSeen_) structureDirty_ = true;
  if (structureDirty_) rebuildStructure();
  if (!forceSync_ && Transform::globalVersion_ == syncedGlobalVersion_) return;
  for (auto* b : bodies_)
    if (const uint64_t v = chainVersion(b->object); v != b->chainVersion) updatePose(*b, v);
  forceSync_ = false;
  syncedGlobalVersion_ = Transform::globalVersion_;
}

void BulletPhysics::step(float dt) {
  if (!(dt > 0.0f)) return;
  // Contacts are found at the start of the step; their relative velocity is the one the
  // bodies came in with, before the solver separated them.
  for (auto* b : bodies_) {
    b->preLinear = b->body.getLinearVelocity();
    b->preAngular = b->body.getAngularVelocity();
    b->boundsStale = false;  // the step's collision pass recomputes every box's bounds
  }
  world_->stepSimulation(dt, 0);
  writeBack();
  collectPairs();
}

void BulletPhysics::collectPairs() {
  next_pairs_.clear();
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    Body* b0 = bodyOf(m->getBody0());
    Body* b1 = bodyOf(m->getBody1());
    if (!b0 || !b1) continue;  // the ground tells no one
    for (int j = 0; j < np; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      BoxCollider* c0 = colliderAt(*b0, pt.m_index0);
      BoxCollider* c1 = colliderAt(*b1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool trigger = c0->trigger_ || c1->trigger_;
      float d = pt.getDistance();
      if (!trigger && d > kContactOffset) continue;  // triggers are tested exactly below
      btVector3 p = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      btVector3 v0 = arrivalVelocity(*b0, p);
      btVector3 v1 = arrivalVelocity(*b1, p);
      Pair pair{c0, c1, trigger, vec(p), vec(pt.m_normalWorldOnB), vec(v0 - v1), d};
      if (c0->serial_ > c1->serial_) {
        std::swap(pair.a, pair.b);
        pair.normalToA = -pair.normalToA;
        pair.relVelAminusB = -pair.relVelAminusB;
      }
      next_pairs_.push_back(pair);
    }
  }
  auto keyLess = [](const Pair& x, const Pair& y) {
    if (x.a->serial_ != y.a->serial_) return x.a->serial_ < y.a->serial_;
    if (x.b->serial_ != y.b->serial_) return x.b->serial_ < y.b->serial_;
    return x.trigger < y.trigger;
  };
  auto sameKey = [](const Pair& x, const Pair& y) { return x.a == y.a && x.b == y.b && x.trigger == y.trigger; };
  // The deepest point of each pair stands for it.
  std::sort(next_pairs_.begin(), next_pairs_.end(), [&](const Pair& x, const Pair& y) {
    if (keyLess(x, y)) return true;
    if (keyLess(y, x)) return false;
    return x.separation < y.separation;
  });
  next_pairs_.erase(std::unique(next_pairs_.begin(), next_pairs_.end(), sameKey), next_pairs_.end());
  // Bullet keeps contact points across steps, and a box pushed deep through a volume keeps
  // a stale point from the side it entered by; a trigger overlap is therefore decided by
  // the boxes themselves, where they stand after the step.
  next_pairs_.erase(std::remove_if(next_pairs_.begin(), next_pairs_.end(),
                                   [this](const Pair& p) { return p.trigger && !boxesOverlap(p.a, p.b); }),
                    next_pairs_.end());

  // Ends first, so that leaving one volume and entering the next in the same step leaves
  // the newer one in force.
  size_t i = 0, j = 0;
  const auto& cur = current_pairs_;
  const auto& nxt = next_pairs_;
  auto& begins = begins_;
  begins.clear();
  while (i < cur.size() || j < nxt.size()) {
    if (j == nxt.size() || (i < cur.size() && keyLess(cur[i], nxt[j]))) {
      const Pair& p = cur[i++];
      if (p.trigger) events_.push_back({EventKind::TriggerExit, p.a, p.b, p.point, p.normalToA, p.relVelAminusB, p.separation});
    } else if (i == cur.size() || keyLess(nxt[j], cur[i])) {
      const Pair& p = nxt[j++];
      begins.push_back({p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p.a, p.b, p.point, p.normalToA,
                        p.relVelAminusB, p.separation});
    } else {
      ++i;
      ++j;
    }
  }
  events_.insert(events_.end(), begins.begin(), begins.end());
  current_pairs_.swap(next_pairs_);
}

void BulletPhysics::endPairsOf(BoxCollider* c, bool silently) {
  auto& cur = current_pairs_;
  size_t w = 0;
  for (size_t r = 0; r < cur.size(); ++r) {
    const Pair& p = cur[r];
    if (p.a != c && p.b != c) {
      cur[w++] = p;
      continue;
    }
    if (p.trigger && !silently)
      events_.push_back({EventKind::TriggerExit, p.a, p.b, p.point, p.normalToA, p.relVelAminusB, p.separation});
  }
  cur.resize(w);
}

void BulletPhysics::purge(BoxCollider* c) {
  for (auto& e : events_)
    if (e.a == c || e.b == c) e.a = e.b = nullptr;
  auto& cur = current_pairs_;
  cur.erase(std::remove_if(cur.begin(), cur.end(), [c](const Pair& p) { return p.a == c || p.b == c; }), cur.end());
}

void BulletPhysics::dispatchContacts() {
  if (dispatching_) return;
  dispatching_ = true;
  // Hooks may end pairs (disabling a box) and so add events while we walk: index loop.
  for (size_t i = 0; i < events_.size(); ++i) {
    Event e = events_[i];
    deliver(e);
  }
  events_.clear();
  dispatching_ = false;
}

namespace {

void notify(GameObject* receiver, int kind, GameObject& other, const Collision* col) {
  if (!receiver) return;
  for (size_t k = 0; k < receiver->components().size(); ++k) {
    if (receiver->destroyed() || !receiver->activeInHierarchy()) return;
    Component* comp = receiver->components()[k].get();
    switch (kind) {
      case 0: comp->onTriggerEnter(other); break;
      case 1: comp->onTriggerExit(other); break;
      default: comp->onCollisionEnter(*col); break;
    }
  }
}

}  // namespace

void BulletPhysics::deliver(const Event& e) {
  if (!e.a || !e.b) return;
  const int kind = e.kind == EventKind::TriggerEnter ? 0 : e.kind == EventKind::TriggerExit ? 1 : 2;
  for (int side = 0; side < 2; ++side) {
    BoxCollider* self = side == 0 ? e.a : e.b;
    BoxCollider* other = side == 0 ? e.b : e.a;
    Collision col;
    if (kind == 2) {
      col.gameObject = &other->gameObject();
      col.collider = other;
      col.rigidbody = other->attached_;
      col.thisCollider = self;
      col.point = e.point;
      col.normal = side == 0 ? e.normalToA : -e.normalToA;
      col.relativeVelocity = side == 0 ? -e.relVelAminusB : e.relVelAminusB;
      col.separation = e.separation;
    }
    GameObject* own = &self->gameObject();
    GameObject* body = self->attached_ ? &self->attached_->gameObject() : nullptr;
    notify(own, kind, other->gameObject(), &col);
    if (body && body != own) notify(body, kind, other->gameObject(), &col);
  }
}

// ---------------------------------------------------------------- world settings

void BulletPhysics::setGravity(const Vec3& g) {
  gravity_ = g;
  world_->setGravity(bt(g));
  for (auto* rb : rigidbodies_)
    if (rb->data_->body.inWorld) applyBodySettings(rb);
}

void BulletPhysics::addGround(float y) {
  if (!ground_) {
    ground_ = std::make_unique<Ground>();
    ground_->object.setCollisionShape(&ground_->shape);
  } else {
    world_->removeCollisionObject(&ground_->object);
  }
  // A wreck sliding on asphalt: Bullet multiplies the two frictions, and bodies keep its
  // default of 0.5, so this gives 0.7 between a body and the road.
  ground_->object.setFriction(Ground::kFriction / 0.5f);
  btTransform x = btTransform::getIdentity();
  x.setOrigin(btVector3(0, y - Ground::kHalfDepth, 0));
  ground_->object.setWorldTransform(x);
  world_->addCollisionObject(&ground_->object, kGroupStatic, kGroupBody);
}

void BulletPhysics::removeGround() {
  if (!ground_) return;
  world_->removeCollisionObject(&ground_->object);
  ground_.reset();
}

size_t BulletPhysics::bodyCount() const { return static_cast<size_t>(world_->getNumCollisionObjects()); }

// ---------------------------------------------------------------- layers

void BulletPhysics::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
  if (ignore) {
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  } else {
    ignore_[a] &= ~(1u << b);
    ignore_[b] &= ~(1u << a);
  }
}

bool BulletPhysics::getIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (ignore_[a] >> b) & 1u;
}

bool BulletPhysics::layersIgnored(int la, int lb) const { return (ignore_[layerIndex(la)] >> layerIndex(lb)) & 1u; }

bool BulletPhysics::layersIgnored(const btCollisionObject* a, const btCollisionObject* b) const {
  Body* b0 = bodyOf(a);
  Body* b1 = bodyOf(b);
  if (!b0 || !b1) return false;
  return layersIgnored(b0->object->layer, b1->object->layer);
}

// ---------------------------------------------------------------- ray casts

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers)
      : ClosestRayResultCallback(from, to), mask(mask), triggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    Body* b = bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!b || !b->object || b->object->destroyed()) return false;
    if (!((mask >> layerIndex(b->object->layer)) & 1u)) return false;
    if (b->collider && b->collider->isTrigger() && !triggers) return false;
    if (b->body.getCollisionShape() == &b->empty) return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  uint32_t mask;
  bool triggers;
  int childIndex = 0;
};

}  // namespace

bool BulletPhysics::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                            QueryTriggers triggers) {
  float len = glm::length(direction);
  if (!(len > 1e-8f) || !std::isfinite(len) || !(maxDistance > 0.0f)) return false;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
  syncTransforms();
  for (auto* b : bodies_)
    if (b->boundsStale) {
      world_->updateSingleAabb(&b->body);
      b->boundsStale = false;
    }
  // An endless ray is cut where no scene of this game reaches.
  float reach = std::isfinite(maxDistance) ? maxDistance : 1.0e5f;
  btVector3 from = bt(origin);
  btVector3 to = bt(origin + direction / len * reach);
  RayCallback cb(from, to, layerMask, triggers == QueryTriggers::Collide);
  world_->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  Body* b = bodyOf(cb.m_collisionObject);
  BoxCollider* c = b ? colliderAt(*b, cb.childIndex) : nullptr;
  if (!c) return false;
  hit.collider = c;
  hit.gameObject = &c->gameObject();
  hit.rigidbody = c->attached_;
  hit.point = vec(cb.m_hitPointWorld);
  hit.normal = glm::normalize(vec(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * reach;
  return true;
}

// ---------------------------------------------------------------- static access

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
  if (auto* p = current()) p->ignoreLayerCollision(a, b, ignore);
}
bool Physics::getIgnoreLayerCollision(int a, int b) {
  auto* p = current();
  return p && p->getIgnoreLayerCollision(a, b);
}
bool Physics::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggers triggers) {
  auto* p = current();
  return p && p->raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
Vec3 Physics::gravity() {
  auto* p = current();
  return p ? p->gravity() : Vec3(0.0f, -9.81f, 0.0f);
}
void Physics::setGravity(const Vec3& g) {
  if (auto* p = current()) p->setGravity(g);
}
void Physics::addGround(float y) {
  if (auto* p = current()) p->addGround(y);
}

}  // namespace engine
