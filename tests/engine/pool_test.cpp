// Object pools: reuse of prepared objects, no allocation in steady use, lost instances.
#include <gtest/gtest.h>

#include <set>

#include "engine/pool/pool.h"
#include "support/alloc_counter.h"
#include "support/engine_fixture.h"

using namespace engine;
using testsupport::Probe;

namespace {

// Puts a "GoldPool" under a root that outlives scene loads, then prepares it. Entry order matters,
// because spawn also takes an index: "gold" is 0 and "magnet" is 1.
class PoolTest : public testsupport::EngineTest {
 protected:
  SpawnPool* pool = nullptr;
  int built = 0;
  void SetUp() override {
    GameObject* root = world().create("AllSpawnPoolRoot");
    root->setDontDestroyOnLoad();
    pool = world().create("GoldPool", root)->addComponent<SpawnPool>();
    pool->poolName = "gold";
    // The builder counts its own calls, so an unchanged built proves that a spawn reused an
    // instance. Probe lets a test see that a spawned instance receives updates.
    pool->addEntry("gold", [this](World& w, GameObject& parent) {
      ++built;
      GameObject* o = w.create("gold(Clone)", &parent);
      o->addComponent<Probe>(nullptr);
      return o;
    }, 3);
    // Magnets are not counted in built, so the numbers checked against it concern gold alone.
    pool->addEntry("magnet", [](World& w, GameObject& parent) { return w.create("magnet(Clone)", &parent); }, 0);
    pool->prepare();
  }
};

TEST_F(PoolTest, SpawnReusesPreparedInstancesAndDespawnReturnsThem) {
  EXPECT_EQ(built, 3);
  EXPECT_EQ(pool->instanceCount(), 3u);
  EXPECT_EQ(SpawnPool::byName("gold"), pool);
  EXPECT_EQ(SpawnPool::byName("nope"), nullptr);
  // Taken before the first spawn. With no magnets preloaded, the pool's children are exactly the
  // three idle gold instances.
  std::set<GameObject*> prepared(pool->gameObject().children().begin(), pool->gameObject().children().end());
  for (auto* o : prepared) EXPECT_FALSE(o->activeSelf());

  GameObject* road = world().create("Road");
  std::vector<GameObject*> out;
  for (int i = 0; i < 3; ++i) out.push_back(pool->spawn("gold", Vec3(0, 0.75f, 200 + 8 * i)));
  for (auto* o : out) {
    EXPECT_TRUE(prepared.count(o));
    EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_EQ(o->parent(), &pool->gameObject());
  }
  EXPECT_FLOAT_EQ(out[2]->transform().position().z, 216.0f);
  EXPECT_EQ(built, 3);
  // None idle: the pool builds one more.
  GameObject* extra = pool->spawn(0, Vec3(1, 2, 3), identityQuat(), road);
  EXPECT_EQ(built, 4);
  EXPECT_EQ(extra->parent(), road);
  EXPECT_FLOAT_EQ(extra->transform().position().y, 2.0f);
  EXPECT_EQ(pool->spawnedCount(), 4u);
  // Exactly one update after one frame shows that the instances were switched on once and had not
  // run while idle.
  frames(1);
  for (auto* o : out) EXPECT_EQ(o->getComponent<Probe>()->updates, 1);

  EXPECT_TRUE(pool->despawn(extra));
  // A second despawn of the same instance, or one of an object that did not come from the pool, is
  // refused with false.
  EXPECT_FALSE(pool->despawn(extra));
  EXPECT_FALSE(pool->despawn(road));
  EXPECT_FALSE(extra->activeSelf());
  EXPECT_EQ(extra->parent(), &pool->gameObject());
  // The other three are still out, so the single idle instance has to be the one handed back.
  EXPECT_EQ(pool->spawn("gold", Vec3(0.0f)), extra);
  pool->despawnAll();
  EXPECT_EQ(pool->spawnedCount(), 0u);
  std::set<GameObject*> again;
  // Four distinct pointers show that no instance is handed out twice while it is still spawned.
  for (int i = 0; i < 4; ++i) again.insert(pool->spawn("gold"));
  EXPECT_EQ(built, 4);
  EXPECT_EQ(again.size(), 4u);

  EXPECT_EQ(pool->spawn("diamond"), nullptr);
  // With two entries, 7 and -1 are both outside the index range and give null, like an unknown
  // name.
  EXPECT_EQ(pool->spawn(7, Vec3(0.0f)), nullptr);
  EXPECT_EQ(pool->spawn(-1, Vec3(0.0f)), nullptr);
  EXPECT_NE(pool->spawn("magnet"), nullptr);  // preload 0: built on demand
}

TEST_F(PoolTest, SpawnDespawnCycleAllocatesNothingAfterWarmUp) {
  GameObject* road = world().create("Road");
  // One instance stays under the pool and the other goes to road and back, so the count covers
  // reparenting too.
  auto cycle = [&] {
    GameObject* a = pool->spawn("gold", Vec3(0, 0.75f, 200));
    GameObject* b = pool->spawn("gold", Vec3(0, 0.75f, 208), identityQuat(), road);
    eng->frame();
    pool->despawn(a);
    pool->despawn(b);
    eng->frame();
  };
  // Containers may still grow during these rounds, so counting starts after them.
  for (int i = 0; i < 5; ++i) cycle();
  testsupport::AllocationScope scope;
  for (int i = 0; i < 200; ++i) cycle();
  EXPECT_EQ(scope.count(), 0u);
  // At most two are out at a time, which the three preloaded ones cover.
  EXPECT_EQ(built, 3);
}

TEST_F(PoolTest, InstanceDestroyedWithAnotherParentIsForgotten) {
  // A spawned instance left under a scene object dies with that scene.
  world().registerScene("Scene_Game", [](SceneBuild& b) { b.step([](World& w) { w.create("Road"); }); });
  world().registerScene("Scene_UI", [](SceneBuild& b) { b.step([](World& w) { w.create("Hall"); }); });
  world().loadSceneNow("Scene_Game");
  GameObject* road = world().find("Road");
  GameObject* car = pool->spawn("gold", Vec3(0.0f), identityQuat(), road);
  // The car now hangs under road, so the pool's first child is an idle instance.
  GameObject* idle = pool->gameObject().children().front();
  ASSERT_NE(car, nullptr);
  world().destroy(idle);  // an idle one destroyed by someone else
  world().loadScene("Scene_UI");
  frames(2);
  EXPECT_EQ(pool->spawnedCount(), 0u);
  // Three prepared, less the car and the destroyed idle one, leaves one.
  EXPECT_EQ(pool->instanceCount(), 1u);
  pool->despawnAll();
  std::set<GameObject*> got;
  for (int i = 0; i < 3; ++i) {
    GameObject* o = pool->spawn("gold");
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->destroyed());
    got.insert(o);
  }
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(built, 5);  // one idle left; two more built
}

}  // namespace
