#pragma once
// Named pools of prepared objects. Each entry has a builder that makes one inactive
// instance; prepare() builds the preload counts at load time so that a race spawns and
// despawns without allocating. Spawning reuses an idle instance and builds one only
// when none is idle.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class World;

class SpawnPool : public Component {
 public:
  // Builds one instance under `parent` (the pool's object); the pool deactivates it.
  using Builder = std::function<GameObject*(World& world, GameObject& parent)>;

  std::string poolName;

  // Adds a prepared entry; returns its index.
  int addEntry(std::string name, Builder build, int preload = 1);
  int entryCount() const { return static_cast<int>(entries_.size()); }
  int entryIndex(std::string_view name) const;
  const std::string& entryName(int index) const { return entries_[index].name; }
  // Builds instances until every entry holds its preload count.
  void prepare();

  // Null when the entry is unknown. The instance is activated at the given pose, under
  // `parent` when one is given, else under the pool's object.
  GameObject* spawn(std::string_view entry, const Vec3& position, const Quat& rotation = identityQuat(), GameObject* parent = nullptr);
  GameObject* spawn(int entry, const Vec3& position, const Quat& rotation = identityQuat(), GameObject* parent = nullptr);
  GameObject* spawn(std::string_view entry) { return spawn(entry, Vec3(0.0f)); }
  // Deactivates the instance and puts it back under the pool; false if not spawned here.
  bool despawn(GameObject* instance);
  void despawnAll();
  bool isSpawned(const GameObject* instance) const;
  const std::vector<GameObject*>& spawned(int entry) const { return entries_[entry].spawned; }
  size_t spawnedCount() const;
  size_t instanceCount() const;

  // Pools by name, across scenes.
  static SpawnPool* byName(std::string_view name);
  // Every live pool, across scenes.
  static const std::vector<SpawnPool*>& all() { return registry(); }

  ~SpawnPool() override;
  void awake() override;
  void onDestroy() override;
  const char* typeName() const override { return "SpawnPool"; }
  void describe(JsonWriter& out) const override;

 private:
  struct Entry {
    std::string name;
    Builder build;
    int preload = 1;
    std::vector<GameObject*> idle;
    std::vector<GameObject*> spawned;
  };
  // Rides on each instance and tells the pool when the instance is freed, so that an
  // instance destroyed elsewhere (say with a scene it was re-parented into) leaves no
  // dangling pointer here.
  class Member;
  GameObject* makeInstance(Entry& e);
  void forget(GameObject* instance, Member* member);
  std::vector<Entry> entries_;
  std::vector<Member*> members_;
  static std::vector<SpawnPool*>& registry();
};

}  // namespace engine
