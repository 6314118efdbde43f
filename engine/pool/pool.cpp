/*
 * Lends out ready-made objects: an entry keeps its instances in two lists, idle and spawned, and
 * spawning or despawning moves a pointer from one to the other. A new instance comes from the
 * entry's builder, either ahead of time in prepare() or when spawn() finds nothing idle. A small
 * component on the instance points back to the pool, and whichever of the two is freed first tells
 * the other. Pools are also in a global list from awake() to onDestroy(), which the name lookup
 * searches.
 */
#include "engine/pool/pool.h"

#include <algorithm>

#include "engine/core/json.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

class SpawnPool::Member : public Component {
 public:
  explicit Member(SpawnPool* p) : pool(p) { setEnabled(false); }  // needs no hooks
  ~Member() override {
    if (pool) pool->forget(&gameObject(), this);
  }
  const char* typeName() const override { return "SpawnPoolMember"; }
  SpawnPool* pool;
};

// Instances can outlive the pool; clearing the back pointer keeps a later ~Member from calling
// forget() on freed memory.
SpawnPool::~SpawnPool() {
  for (auto* m : members_) m->pool = nullptr;
}

// Only compares addresses, since the object is already being destroyed. The member does not know
// its entry, so every list is searched.
void SpawnPool::forget(GameObject* o, Member* m) {
  for (auto& e : entries_) {
    e.idle.erase(std::remove(e.idle.begin(), e.idle.end(), o), e.idle.end());
    e.spawned.erase(std::remove(e.spawned.begin(), e.spawned.end(), o), e.spawned.end());
  }
  members_.erase(std::remove(members_.begin(), members_.end(), m), members_.end());
}

std::vector<SpawnPool*>& SpawnPool::registry() {
  static std::vector<SpawnPool*> r;
  return r;
}

void SpawnPool::awake() { registry().push_back(this); }
void SpawnPool::onDestroy() {
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

SpawnPool* SpawnPool::byName(std::string_view name) {
  for (auto* p : registry())
    if (p->poolName == name) return p;
  return nullptr;
}

int SpawnPool::addEntry(std::string name, Builder build, int preload) {
  entries_.push_back(Entry{std::move(name), std::move(build), std::max(0, preload), {}, {}});
  return static_cast<int>(entries_.size()) - 1;
}

int SpawnPool::entryIndex(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The new instance is in neither list yet; the caller must file it as idle or spawned.
GameObject* SpawnPool::makeInstance(Entry& e) {
  GameObject* o = e.build(gameObject().world(), gameObject());
  if (!o) return nullptr;
  members_.push_back(o->addComponent<Member>(this));
  if (o->parent() != &gameObject()) o->setParent(&gameObject(), false);
  o->setActive(false);
  return o;
}

void SpawnPool::prepare() {
  for (auto& e : entries_) {
    size_t want = static_cast<size_t>(e.preload);
    e.idle.reserve(want + e.spawned.size());
    e.spawned.reserve(want + e.spawned.size());
    // Spawned instances count too: with preload 5, 2 spawned and 1 idle, 2 are built. A builder
    // that returns null ends the entry here, as the loop would otherwise never finish.
    while (e.idle.size() + e.spawned.size() < want) {
      GameObject* o = makeInstance(e);
      if (!o) break;
      e.idle.push_back(o);
    }
  }
}

GameObject* SpawnPool::spawn(std::string_view entry, const Vec3& p, const Quat& r, GameObject* parent) {
  return spawn(entryIndex(entry), p, r, parent);
}

GameObject* SpawnPool::spawn(int index, const Vec3& p, const Quat& r, GameObject* parent) {
  if (index < 0 || index >= entryCount()) return nullptr;
  Entry& e = entries_[index];
  GameObject* o = nullptr;
  // An idle instance destroyed this frame is still listed until it is freed.
  while (!e.idle.empty() && !o) {
    o = e.idle.back();
    e.idle.pop_back();
    if (o->destroyed()) o = nullptr;
  }
  if (!o) {
    o = makeInstance(e);
    if (!o) return nullptr;
  }
  // Listing, parent and pose all come before activation, so whatever activation triggers finds the
  // instance in place.
  e.spawned.push_back(o);
  GameObject* target = parent ? parent : &gameObject();
  if (o->parent() != target) o->setParent(target, false);
  o->transform().setPosition(p);
  o->transform().setRotation(r);
  o->setActive(true);
  return o;
}

bool SpawnPool::despawn(GameObject* o) {
  if (!o) return false;
  for (auto& e : entries_) {
    // The last instance fills the gap, so order is not kept: despawning A from A, B, C leaves C,
    // B. A second despawn of the same instance finds it in no spawned list and returns false, so
    // it cannot become idle twice.
    auto it = std::find(e.spawned.begin(), e.spawned.end(), o);
    if (it == e.spawned.end()) continue;
    *it = e.spawned.back();
    e.spawned.pop_back();
    o->setActive(false);
    if (o->parent() != &gameObject()) o->setParent(&gameObject(), false);
    e.idle.push_back(o);
    return true;
  }
  return false;
}

void SpawnPool::despawnAll() {
  for (auto& e : entries_)
    while (!e.spawned.empty()) despawn(e.spawned.back());
}

bool SpawnPool::isSpawned(const GameObject* o) const {
  for (auto& e : entries_)
    if (std::find(e.spawned.begin(), e.spawned.end(), o) != e.spawned.end()) return true;
  return false;
}

size_t SpawnPool::spawnedCount() const {
  size_t n = 0;
  for (auto& e : entries_) n += e.spawned.size();
  return n;
}

size_t SpawnPool::instanceCount() const {
  size_t n = 0;
  for (auto& e : entries_) n += e.spawned.size() + e.idle.size();
  return n;
}

void SpawnPool::describe(JsonWriter& out) const {
  out.field("pool", std::string_view(poolName));
  out.field("spawned", static_cast<int64_t>(spawnedCount()));
  out.field("instances", static_cast<int64_t>(instanceCount()));
}

}  // namespace engine
