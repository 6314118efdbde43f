// Object and component lifecycle, scene loading, messages and hierarchy lookups.
#include <gtest/gtest.h>

#include <random>

#include "engine/scene/world.h"
#include "support/engine_fixture.h"

using namespace engine;
using testsupport::HookLog;
using testsupport::Probe;

namespace {

// Registers itself in awake, so instance is set before addComponent returns on an active object.
// The tests use it to watch when the pointer is set and when it goes back to null.
class Controller : public Component, public Singleton<Controller> {
 public:
  void awake() override { registerInstance(); }
};

// Runs fn in its update once, on the first frame.
class OnFirstUpdate : public Component {
 public:
  explicit OnFirstUpdate(std::function<void()> fn) : fn_(std::move(fn)) {}
  void update() override {
    // The function is moved into a local and fn_ is emptied before the call, so a later update
    // finds nothing to run, and the closure stays alive on the stack whatever it does to this
    // component. The explicit nullptr is needed because a moved-from std::function has no
    // specified state.
    if (fn_) { auto f = std::move(fn_); fn_ = nullptr; f(); }
  }
 private:
  std::function<void()> fn_;
};

// 50 fps: exactly one physics step per frame, so every frame logs the same hooks.
class LifecycleTest : public testsupport::EngineTest {
 protected:
  void SetUp() override { eng = testsupport::makeEngine(50); }
};

TEST_F(LifecycleTest, NewObjectAwakesAtOnceAndStartsOnceBeforeItsFirstFrameHook) {
  // Start must come before fixedUpdate too.
  GameObject* a = world().create("a");
  auto* p = a->addComponent<Probe>(&log);
  // No frame has run yet: awake and onEnable happen inside addComponent itself.
  EXPECT_EQ(log, (HookLog{"a.awake", "a.onEnable"}));
  frames(2);
  // Two frames give one start and two rounds of the three frame hooks.
  EXPECT_EQ(log, (HookLog{"a.awake", "a.onEnable", "a.start", "a.fixedUpdate", "a.update", "a.lateUpdate",
                          "a.fixedUpdate", "a.update", "a.lateUpdate"}));
  EXPECT_EQ(p->starts, 1);
}

// Covers both ways of being inactive: child is switched off through its parent, lone by its own
// flag.
TEST_F(LifecycleTest, InactiveObjectsRunNoHooksAndAwakeOnFirstActivation) {
  GameObject* parent = world().create("parent");
  // Switched off before the child exists, so the child has never been active when its Probe is
  // added. Otherwise awake would run at once, as it does on an active object.
  parent->setActive(false);
  GameObject* child = world().create("child", parent);
  GameObject* lone = world().create("lone");
  lone->setActive(false);
  auto* pc = child->addComponent<Probe>(&log);
  auto* pl = lone->addComponent<Probe>(&log);
  frames(5);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  // activeSelf is the object's own flag and ignores the parent; only activeInHierarchy takes the
  // chain above into account.
  EXPECT_TRUE(child->activeSelf());

  parent->setActive(true);
  // Activation runs awake and onEnable within the setActive call, while start waits for the next
  // frame.
  EXPECT_EQ(log, (HookLog{"child.awake", "child.onEnable"}));
  frames(1);
  EXPECT_EQ(pc->starts, 1);
  EXPECT_EQ(pc->updates, 1);
  EXPECT_EQ(pl->updates, 0);

  log.clear();
  parent->setActive(false);
  frames(3);
  parent->setActive(true);
  // The three frames spent inactive add nothing, so the log holds one disable, one enable and the
  // hooks of this single frame.
  frames(1);
  // No second awake or start: only the enable flag went round.
  EXPECT_EQ(log, (HookLog{"child.onDisable", "child.onEnable", "child.fixedUpdate", "child.update", "child.lateUpdate"}));
  EXPECT_EQ(pc->starts, 1);
}

TEST_F(LifecycleTest, DisabledComponentAwakesButGetsNoOtherHookUntilEnabled) {
  GameObject* a = world().create("a");
  auto* p = a->addComponent<Probe>(&log);
  // The object is active, so awake and onEnable have already run and this call logs onDisable at
  // once. No frame came in between, so start has not run and stays pending.
  p->setEnabled(false);
  frames(3);
  EXPECT_EQ(log, (HookLog{"a.awake", "a.onEnable", "a.onDisable"}));
  log.clear();
  // Added disabled before activation: awake only.
  GameObject* b = world().create("b");
  // Must come before addComponent, or awake and onEnable would run there and the case would repeat
  // the one above.
  b->setActive(false);
  auto* q = b->addComponent<Probe>(&log);
  q->setEnabled(false);
  b->setActive(true);
  frames(2);
  EXPECT_EQ(log, (HookLog{"b.awake"}));
  // onEnable comes from this call. The start held back until now runs in the next frame, ahead of
  // fixedUpdate.
  q->setEnabled(true);
  frames(1);
  EXPECT_EQ(log, (HookLog{"b.awake", "b.onEnable", "b.start", "b.fixedUpdate", "b.update", "b.lateUpdate"}));
}

// The killer is created first so that its update comes before the victim's in the same frame. Only
// then can the test show that marking an object cuts off hooks it was still due to get.
TEST_F(LifecycleTest, DestroyInsideAHookStopsLaterHooksAndFreesAtFrameEnd) {
  GameObject* victim = nullptr;
  GameObject* killer = world().create("killer");
  // Captures victim by reference because the object does not exist yet; the pointer is filled in
  // below, before the first frame runs the function.
  killer->addComponent<OnFirstUpdate>([&] { world().destroy(victim); });
  victim = world().create("victim");
  GameObject* child = world().create("child", victim);
  GameObject* self = world().create("self");
  victim->addComponent<Probe>(&log);
  child->addComponent<Probe>(&log);
  auto* ps = self->addComponent<Probe>(&log);
  ps->onUpdate = [&](Probe&) { world().destroy(self); };
  // Drops the awake and enable entries, so that what follows comes from the one frame under test.
  log.clear();
  size_t before = world().objectCount();
  frames(1);
  // The victim, later in the frame order, never updates; the self-destroyer does no
  // after-frame hook. Both get disable and destroy hooks at the end of the frame.
  for (auto& e : log) {
    EXPECT_EQ(e.find("victim.update"), std::string::npos);
    EXPECT_EQ(e.find("child.update"), std::string::npos);
    EXPECT_NE(e, "self.lateUpdate");
  }
  // Index of the first matching entry, or log.size() when there is none.
  auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  EXPECT_LT(pos("victim.onDisable"), pos("victim.onDestroy"));
  EXPECT_LT(pos("child.onDisable"), pos("child.onDestroy"));
  EXPECT_LT(pos("self.onDisable"), pos("self.onDestroy"));
  EXPECT_LT(pos("self.update"), pos("self.onDisable"));
  EXPECT_EQ(world().find("victim"), nullptr);
  EXPECT_EQ(world().find("child", true), nullptr);
  EXPECT_EQ(world().find("self", true), nullptr);
  // Three objects go: the victim, its child and the self-destroyer. The child was never named in a
  // destroy call; it goes with its parent. Only the killer stays.
  EXPECT_EQ(world().objectCount(), before - 3);
  log.clear();
  frames(2);
  // The killer still updates, but its function is used up and it writes nothing to the log.
  EXPECT_TRUE(log.empty());
}

// Three destroy calls overlap on one tree: the grandchild by itself, then the parent with all
// below it, then the child again. An object queued twice would show up as a second onDestroy.
TEST_F(LifecycleTest, DestroyingAChildThenItsParentInOneFrameFreesEachOnce) {
  GameObject* parent = world().create("parent");
  GameObject* child = world().create("child", parent);
  GameObject* grandchild = world().create("grandchild", child);
  child->addComponent<Probe>(&log);
  grandchild->addComponent<Probe>(&log);
  world().destroy(grandchild);
  world().destroy(parent);
  world().destroy(child);  // already marked with its parent: no effect
  // The pointer may still be read here: destroy only marks the object, and the memory is released
  // at the end of the frame.
  EXPECT_TRUE(child->destroyed());
  frames(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "grandchild.onDestroy"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "child.onDestroy"), 1);
  EXPECT_EQ(world().objectCount(), 0u);
  EXPECT_TRUE(world().roots().empty());
}

// The object is made while the update pass is running, so it joins a frame whose fixedUpdate has
// already gone by. It must still be started before it gets a frame hook.
TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
  Probe* made = nullptr;
  GameObject* maker = world().create("maker");
  maker->addComponent<OnFirstUpdate>([&] { made = world().create("made")->addComponent<Probe>(&log); });
  frames(1);
  ASSERT_NE(made, nullptr);
  // Stops the test before log[0] and log[1] are read from a log that is too short.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "made.awake");
  EXPECT_EQ(log[1], "made.onEnable");
  frames(3);
  EXPECT_EQ(made->starts, 1);
  auto firstStart = std::find(log.begin(), log.end(), "made.start");
  auto firstUpdate = std::find(log.begin(), log.end(), "made.update");
  auto firstFixed = std::find(log.begin(), log.end(), "made.fixedUpdate");
  // Both finds return the first match, so the single start is compared with the earliest update
  // and the earliest fixedUpdate.
  EXPECT_LT(firstStart, firstUpdate);
  EXPECT_LT(firstStart, firstFixed);
}

// Leaves every per-frame hook out: it is started like any other component all the same.
class StartOnly : public Component {
 public:
  // The log is borrowed and must outlive the component.
  explicit StartOnly(HookLog* log) : log_(log) {}
  void start() override { log_->push_back(gameObject().name + ".start"); }
 private:
  HookLog* log_;
};

// Once everything has started a phase walks only the components that have the hook; the
// calls and their order must not change for it, whatever the hooks do to the list.
TEST_F(LifecycleTest, FrameHooksKeepTheirOrderWhenComponentsComeAndGoDuringAPhase) {
  GameObject* a = world().create("a");
  // Sits among the Probes as a component with only a start, so the first frames must start it
  // although no frame phase has anything to call on it.
  world().create("quiet")->addComponent<StartOnly>(&log);
  GameObject* b = world().create("b");
  GameObject* c = world().create("c");
  auto* pa = a->addComponent<Probe>(&log);
  auto* pb = b->addComponent<Probe>(&log);
  c->addComponent<Probe>(&log);
  frames(2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "quiet.start"), 1);
  // a switches b off and on again in its update: b's update moves behind c's. It also
  // makes an object that has no frame hook, and one that has: both start in this pass.
  pa->onUpdate = [&](Probe&) {
    pb->setEnabled(false);
    pb->setEnabled(true);
    world().create("late-quiet")->addComponent<StartOnly>(&log);
    world().create("late")->addComponent<Probe>(&log);
    pa->onUpdate = nullptr;
  };
  log.clear();
  frames(1);
  // Keeps only update and start entries. The search is case-sensitive, so fixedUpdate and
  // lateUpdate, with their capital U, do not match ".update".
  auto updates = [&] {
    HookLog got;
    for (auto& e : log)
      if (e.find(".update") != std::string::npos || e.find(".start") != std::string::npos) got.push_back(e);
    return got;
  };
  // c comes before b because b went to the end when it was enabled again. The two new objects
  // follow in creation order, and each is started just before its own place in the pass, so late
  // gets its first update in the frame that made it.
  EXPECT_EQ(updates(), (HookLog{"a.update", "c.update", "b.update", "late-quiet.start", "late.start", "late.update"}));
  log.clear();
  frames(1);
  // The new order is kept in later frames, and neither late object starts twice.
  EXPECT_EQ(updates(), (HookLog{"a.update", "c.update", "b.update", "late.update"}));
  // Destroyed while listed: never called again, and nothing dangles once it is freed.
  world().destroy(c);
  log.clear();
  frames(2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "c.update"), 0);
  // Two frames, two updates: taking c out of the list must not make the pass skip b, which stands
  // right after it.
  EXPECT_EQ(std::count(log.begin(), log.end(), "b.update"), 2);
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDeactivates) {
  GameObject* shelf = world().create("shelf");
  shelf->setActive(false);
  GameObject* item = world().create("item");
  auto* p = item->addComponent<Probe>(&log);
  frames(1);
  log.clear();
  // The change of parent itself runs onDisable, without waiting for a frame. The item's own flag
  // stays set, which is why it comes back by itself once it leaves the shelf.
  item->setParent(shelf);
  EXPECT_FALSE(item->activeInHierarchy());
  EXPECT_TRUE(item->activeSelf());
  EXPECT_EQ(log, (HookLog{"item.onDisable"}));
  // Taken after the deactivation, so the two frames below must leave the count unchanged.
  int updates = p->updates;
  frames(2);
  EXPECT_EQ(p->updates, updates);
  item->setParent(nullptr);
  EXPECT_TRUE(item->activeInHierarchy());
  EXPECT_EQ(log, (HookLog{"item.onDisable", "item.onEnable"}));
  // An object moved to the top level is placed last among the roots.
  EXPECT_EQ(world().roots().back(), item);
}

// Checks both sides of the rule: destroying the registered component clears the pointer, but
// destroying one that has since been replaced leaves the newer pointer alone.
TEST_F(LifecycleTest, SingletonInstanceIsClearedWhenItsComponentIsDestroyed) {
  GameObject* o = world().create("GameController");
  auto* c = o->addComponent<Controller>();
  EXPECT_EQ(Controller::instance, c);
  world().destroy(o);
  frames(1);
  EXPECT_EQ(Controller::instance, nullptr);
  // A newer instance is not cleared by an older one going away.
  auto* first = world().create("one")->addComponent<Controller>();
  auto* second = world().create("two")->addComponent<Controller>();
  // The later awake takes over instance although the first component is still alive.
  EXPECT_EQ(Controller::instance, second);
  world().destroy(&first->gameObject());
  frames(1);
  EXPECT_EQ(Controller::instance, second);
}

// ---------------------------------------------------------------- scene loading

class SceneLoadTest : public testsupport::EngineTest {
 protected:
  // Leaves each test with the old scene active, a two-object tree that survives loads, one frame
  // already run and an empty log. That one frame counts in the update totals checked later.
  void SetUp() override {
    world().registerScene("Scene_Old", [this](SceneBuild& b) {
      b.step([this](World& w) {
        GameObject* root = w.create("OldRoot");
        // The Controller goes away with the old scene, so a test can tell from instance whether
        // the scene's components were really destroyed.
        w.create("OldChild", root)->addComponent<Controller>();
        oldProbe = root->addComponent<Probe>(&log);
      });
    });
    world().registerScene("Scene_New", [this](SceneBuild& b) {
      // One step per object, so that an async load has four stages to spread over frames. The
      // index is captured by value because a step runs after this loop variable has gone.
      for (int i = 0; i < 4; ++i)
        b.step([this, i](World& w) {
          GameObject* o = w.create("New" + std::to_string(i));
          w.create("Inner", o)->addComponent<Probe>(&log);
          // Only the outer object's probe is kept; the one on Inner shows up in the log alone.
          newProbes.push_back(o->addComponent<Probe>(&log));
        });
    });
    world().loadSceneNow("Scene_Old");
    // Created after the load, so these objects live beside the old scene's when the next load
    // replaces it.
    survivor = world().create("Survivor");
    survivorChild = world().create("SurvivorChild", survivor);
    survivorProbe = survivorChild->addComponent<Probe>(&log, false);
    survivorChild->setDontDestroyOnLoad();  // marks the whole tree of its root
    frames(1);
    log.clear();
  }
  // Points into the old scene, so it may be read only until another scene is activated.
  Probe* oldProbe = nullptr;
  std::vector<Probe*> newProbes;
  GameObject* survivor = nullptr;
  GameObject* survivorChild = nullptr;
  Probe* survivorProbe = nullptr;
};

TEST_F(SceneLoadTest, AsyncLoadRisesOverFramesHoldsActivationAndKeepsOnlySurvivors) {
  // Without this, the null check after the switch could pass merely because no Controller had ever
  // registered.
  ASSERT_NE(Controller::instance, nullptr);
  EXPECT_EQ(world().activeScene(), "Scene_Old");
  auto op = world().loadSceneAsync("Scene_New");
  // Set before the first frame, so the load builds its objects but cannot switch scenes.
  op->allowSceneActivation = false;
  std::vector<float> progress;
  // Four frames cover the four steps, and four more show that a finished but held load stays where
  // it is.
  for (int i = 0; i < 8; ++i) {
    frames(1);
    progress.push_back(op->progress);
  }
  // Building fills the range up to 0.9, so after k of 4 steps progress is 0.9 * k / 4: two steps
  // give 0.45. The rest, up to 1, comes only with activation.
  const std::vector<float> want{0.225f, 0.45f, 0.675f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(progress[i], want[i], 1e-6f) << "frame " << i + 1;
  EXPECT_FALSE(op->isDone);
  // Held: the new objects exist but are neither found nor awake; the old scene runs on.
  EXPECT_EQ(newProbes.size(), 4u);
  // Passing true includes inactive objects, as the hierarchy test shows, so null here means the
  // staged objects are outside the search, not just switched off.
  EXPECT_EQ(world().find("New0", true), nullptr);
  // rfind with position 0 matches only at the start of the entry, which makes it a prefix test.
  for (auto& e : log) EXPECT_EQ(e.rfind("New", 0), std::string::npos) << e;
  // One update from the frame in SetUp plus the eight frames above.
  EXPECT_EQ(oldProbe->updates, 9);
  EXPECT_EQ(world().activeScene(), "Scene_Old");

  op->allowSceneActivation = true;
  // The survivor must get exactly one update in the frame that switches scenes, neither missing
  // one nor getting two.
  int survivorUpdates = survivorProbe->updates;
  log.clear();
  frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(world().activeScene(), "Scene_New");
  // OldChild carried the Controller, and its destruction cleared the pointer.
  EXPECT_EQ(Controller::instance, nullptr);
  EXPECT_EQ(world().find("OldRoot", true), nullptr);
  EXPECT_EQ(world().find("OldChild", true), nullptr);
  EXPECT_EQ(world().find("SurvivorChild"), survivorChild);
  EXPECT_EQ(survivorProbe->updates, survivorUpdates + 1);
  // The old scene's hooks end, then the new scene awakes; it starts on the next frame.
  auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  // pos gives log.size() for a missing entry, so this proves that the entry exists before its
  // position is compared.
  ASSERT_LT(pos("OldRoot.onDestroy"), static_cast<long>(log.size()));
  EXPECT_LT(pos("OldRoot.onDestroy"), pos("New0.awake"));
  EXPECT_LT(pos("New0.awake"), pos("New0.onEnable"));
  EXPECT_LT(pos("New3.onEnable"), static_cast<long>(log.size()));
  // Equal to log.size() means absent: the new scene has awoken, but nothing in it has started.
  EXPECT_EQ(pos("New0.start"), static_cast<long>(log.size()));
  frames(1);
  for (auto* p : newProbes) {
    EXPECT_EQ(p->starts, 1);
    EXPECT_EQ(p->updates, 1);
  }
  EXPECT_NE(world().find("Inner"), nullptr);
  EXPECT_EQ(world().findPath("New2/Inner"), world().find("New2")->child("Inner"));
}

// A load by an unknown name returns an operation that is already done and leaves the running scene
// in place.
TEST_F(SceneLoadTest, LoadSceneReplacesAtFrameEndAndUnknownSceneChangesNothing) {
  auto op = world().loadSceneAsync("Scene_Missing");
  EXPECT_TRUE(op->isDone);
  frames(2);
  EXPECT_NE(world().find("OldRoot"), nullptr);

  // Only requests the change: the old root is still found right after the call. The next frame
  // then runs all four steps and switches, where the async load took a frame for each step.
  world().loadScene("Scene_New");
  EXPECT_NE(world().find("OldRoot"), nullptr);
  frames(1);
  EXPECT_EQ(world().find("OldRoot", true), nullptr);
  EXPECT_NE(world().find("New3"), nullptr);
  EXPECT_NE(world().find("Survivor"), nullptr);
  EXPECT_EQ(world().activeScene(), "Scene_New");
}

// Counts destructor calls through a borrowed counter, so a test can see memory being released even
// for objects that never awoke and so have no hooks to log.
struct Tracked : Component {
  explicit Tracked(int* gone) : gone_(gone) {}
  ~Tracked() override { ++*gone_; }
  int* gone_;
};

// Each step makes two Tracked components, one on a parent and one on its child, so objects below
// the staged roots are counted as well.
TEST_F(SceneLoadTest, StagedObjectsOfAHeldLoadAreFreedWhenReplacedOrTornDown) {
  int made = 0, gone = 0;
  world().registerScene("Scene_Tracked", [&](SceneBuild& b) {
    for (int i = 0; i < 3; ++i)
      b.step([&](World& w) {
        GameObject* o = w.create("T");
        w.create("TChild", o)->addComponent<Tracked>(&gone);
        o->addComponent<Tracked>(&gone);
        made += 2;
      });
  });
  auto first = world().loadSceneAsync("Scene_Tracked");
  first->allowSceneActivation = false;
  // Two of the three steps run, which leaves four components staged and the load unfinished.
  frames(2);
  // A second load replaces the held one: its staged objects go at once.
  auto second = world().loadSceneAsync("Scene_Tracked");
  second->allowSceneActivation = false;
  // Checked with no frame in between: all four were freed inside the second loadSceneAsync call.
  EXPECT_EQ(gone, made);
  frames(3);
  // Four from the abandoned load plus six from the three steps of the second.
  EXPECT_EQ(made, 10);
  // Tears the engine down inside the test body, while the counters that the components and steps
  // refer to are still in scope.
  eng.reset();
  EXPECT_EQ(gone, made);
  // The operation outlives the engine and was never completed, so it does not report a load that
  // did not happen.
  EXPECT_FALSE(second->isDone);
}

// ---------------------------------------------------------------- messages

class Receiver : public Component {
 public:
  // The handler is registered in the constructor, but gameObject() is called only when a message
  // arrives. The path put in front of the argument tells receivers on objects of the same name
  // apart.
  explicit Receiver(std::vector<std::string>* got) {
    onMessage("onAdsResult", [this, got](std::string_view arg) { got->push_back(gameObject().path() + ":" + std::string(arg)); });
  }
};

// Three objects share one name. The first is inactive, the second sits under a holder and has two
// receivers, and the third is a later root. The message must go to the second alone.
TEST_F(LifecycleTest, MessagesReachTheFirstActiveObjectWithTheName) {
  std::vector<std::string> got;
  GameObject* sleeping = world().create("AndroidManager");
  sleeping->addComponent<Receiver>(&got);
  sleeping->setActive(false);
  GameObject* holder = world().create("Holder");
  GameObject* awake = world().create("AndroidManager", holder);
  awake->addComponent<Receiver>(&got);
  awake->addComponent<Receiver>(&got);
  GameObject* later = world().create("AndroidManager");
  later->addComponent<Receiver>(&got);

  EXPECT_TRUE(world().sendMessage("AndroidManager", "onAdsResult", "ok"));
  // One entry for each of the two receivers on the chosen object, and none from the later object
  // of the same name.
  EXPECT_EQ(got, (std::vector<std::string>{"Holder/AndroidManager:ok", "Holder/AndroidManager:ok"}));
  // False has two causes: here the object exists but has no handler for the method, and on the
  // next line there is no such object.
  EXPECT_FALSE(world().sendMessage("AndroidManager", "noSuchMethod"));
  EXPECT_FALSE(world().sendMessage("Nobody", "onAdsResult"));

  // Host callbacks queued between frames arrive in the next frame's first step.
  got.clear();
  eng->queueMessage("AndroidManager", "onAdsResult", "close");
  EXPECT_TRUE(got.empty());
  frames(1);
  EXPECT_EQ(got.size(), 2u);
  // Switching off the parent is enough to take the object out of the lookup, so the name now
  // resolves to the later root.
  holder->setActive(false);
  got.clear();
  EXPECT_TRUE(world().sendMessage("AndroidManager", "onAdsResult", "x"));
  EXPECT_EQ(got, (std::vector<std::string>{"AndroidManager:x"}));
  EXPECT_EQ(world().find("AndroidManager"), later);
}

// ---------------------------------------------------------------- hierarchy

TEST_F(LifecycleTest, ChildPathsAndDeepSearchFollowHierarchyOrder) {
  GameObject* road = world().create("Road");
  GameObject* left = world().create("left", road);
  GameObject* l01 = world().create("01", left);
  GameObject* l02 = world().create("02", left);
  GameObject* right = world().create("right", road);
  GameObject* r01 = world().create("01", right);
  GameObject* deepFirst = world().create("Lamp", l02);     // depth 3 under the first branch
  GameObject* shallowLater = world().create("Lamp", right);  // depth 2 under a later branch
  GameObject* other = world().create("Other");
  GameObject* otherLamp = world().create("Lamp", other);

  EXPECT_EQ(road->child("left/01"), l01);
  EXPECT_EQ(road->child("right/01"), r01);
  EXPECT_EQ(road->child("left/02/Lamp"), deepFirst);
  // A path whose last segment is missing gives null, not the deepest object reached.
  EXPECT_EQ(road->child("left/03"), nullptr);
  EXPECT_EQ(road->child("01"), nullptr);  // one level per segment
  // findPath starts with the name of a root, while child starts below the object it is called on.
  EXPECT_EQ(world().findPath("Road/right/Lamp"), shallowLater);
  EXPECT_EQ(l02->path(), "Road/left/02");

  // Depth-first, children in order: the first branch wins over a shallower later one.
  EXPECT_EQ(road->findDeep("Lamp"), deepFirst);
  EXPECT_EQ(world().find("Lamp"), deepFirst);
  EXPECT_EQ(world().find("01"), l01);
  left->setActive(false);
  // With left inactive its whole branch is passed over, and the search goes on to right.
  EXPECT_EQ(world().find("Lamp"), shallowLater);
  EXPECT_EQ(world().find("Lamp", true), deepFirst);
  // For findDeep the false leaves inactive objects out; the true given to find on the line above
  // brings them in.
  EXPECT_EQ(road->findDeep("Lamp", false), shallowLater);
  road->setActive(false);
  // Neither Lamp under Road is active any more, so the search moves on to the next root.
  EXPECT_EQ(world().find("Lamp"), otherLamp);
  world().destroy(other);
  // No frame has run since destroy: a marked object is hidden from lookups at once, before it is
  // freed.
  EXPECT_EQ(world().find("Lamp"), nullptr);
}

TEST_F(LifecycleTest, ReparentingKeepsTheWorldPoseOrTheLocalValues) {
  GameObject* a = world().create("a");
  a->transform().setPosition(Vec3(10, 0, 0));
  a->transform().setLocalScale(Vec3(2.0f));
  GameObject* b = world().create("b");
  b->transform().setPosition(Vec3(12, 4, 0));
  // Keeps the world pose by default. The parent is at x = 10 with scale 2, so world x = 12 becomes
  // local x = (12 - 10) / 2 = 1, and the world scale stays 1.
  b->setParent(a);
  EXPECT_NEAR(b->transform().position().x, 12.0f, 1e-5f);
  EXPECT_NEAR(b->transform().localPosition().x, 1.0f, 1e-5f);
  EXPECT_NEAR(b->transform().lossyScale().x, 1.0f, 1e-5f);
  GameObject* c = world().create("c");
  c->transform().setLocalPosition(Vec3(1, 0, 0));
  // With false the local values stay and the world pose changes: x = 10 + 2 * 1 = 12.
  c->setParent(a, false);
  EXPECT_NEAR(c->transform().position().x, 12.0f, 1e-5f);
  // A cycle is refused.
  a->setParent(c);
  // c is already below a, so the call must leave a at the top level.
  EXPECT_EQ(a->parent(), nullptr);
}

// ---------------------------------------------------------------- cached world values

// The world matrix worked out from the local values up the chain, with no cache.
Mat4 uncachedLocalToWorld(const GameObject* o) {
  const Transform& t = o->transform();
  // Scale acts on a point first, then rotation, then translation. Another order would let the
  // scale or rotation move the object's own origin.
  Mat4 m = glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1.0f), t.localScale());
  // The parent's matrix goes on the left, as the local one is applied first. The recursion ends at
  // the root.
  return o->parent() ? uncachedLocalToWorld(o->parent()) * m : m;
}

Quat uncachedRotation(const GameObject* o) {
  return o->parent() ? uncachedRotation(o->parent()) * o->transform().localRotation() : o->transform().localRotation();
}

// A plain component-wise product up the chain, which ignores the rotations in between.
Vec3 uncachedScale(const GameObject* o) {
  return o->parent() ? uncachedScale(o->parent()) * o->transform().localScale() : o->transform().localScale();
}

// The assertions return from this helper only, so a caller that wants to stop must check
// HasFatalFailure afterwards.
void expectSameWorld(const GameObject* o) {
  const Mat4 want = uncachedLocalToWorld(o);
  const Mat4 got = o->transform().localToWorld();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) ASSERT_NEAR(got[c][r], want[c][r], 1e-3f) << o->path() << " column " << c << " row " << r;
  // glm matrices are stored by column, so want[3] holds the translation.
  ASSERT_NEAR(glm::distance(o->transform().position(), Vec3(want[3])), 0.0f, 1e-3f) << o->path();
  // q and -q are the same rotation, so the absolute dot product is compared with 1.
  ASSERT_NEAR(std::fabs(glm::dot(o->transform().rotation(), uncachedRotation(o))), 1.0f, 1e-4f) << o->path();
  ASSERT_NEAR(glm::distance(o->transform().lossyScale(), uncachedScale(o)), 0.0f, 1e-4f) << o->path();
}

// Every write, wherever it happens in the hierarchy and whatever was read before it, is
// seen by every world value below it: random writes, reads and re-parentings over a small
// tree, checked against the matrices worked out afresh after each step.
TEST_F(LifecycleTest, WorldValuesFollowEveryWriteAboveThemWhateverWasReadBefore) {
  // Starts as a chain of four, a shorter branch and one separate root; the re-parentings then
  // change the shape as the steps go on.
  GameObject* root = world().create("root");
  GameObject* a = world().create("a", root);
  GameObject* b = world().create("b", a);
  GameObject* c = world().create("c", b);
  GameObject* d = world().create("d", root);
  GameObject* e = world().create("e", d);
  GameObject* loose = world().create("loose");
  std::vector<GameObject*> all = {root, a, b, c, d, e, loose};
  // A fixed seed repeats the same sequence on each run with the same standard library, so a
  // reported step can be reached again.
  std::mt19937 gen(7);
  auto pick = [&] { return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(gen)]; };
  auto num = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); };
  for (int step = 0; step < 400; ++step) {
    GameObject* o = pick();
    Transform& t = o->transform();
    // The values 6 and 7 both fall to default, so about a quarter of the steps only read.
    switch (std::uniform_int_distribution<int>(0, 7)(gen)) {
      case 0: t.setLocalPosition(Vec3(num(-5, 5), num(-5, 5), num(-5, 5))); break;
      case 1: t.setLocalEulerAngles(Vec3(num(-90, 90), num(-180, 180), num(-90, 90))); break;
      // Kept away from zero: a parent with a zero scale has no inverse to turn a world position
      // into a local one.
      case 2: t.setLocalScale(Vec3(num(0.5f, 2), num(0.5f, 2), num(0.5f, 2))); break;
      case 3: t.setPosition(Vec3(num(-5, 5), num(-5, 5), num(-5, 5))); break;
      case 4: t.setRotation(eulerDegrees(Vec3(0, num(-180, 180), 0))); break;
      case 5: o->setParent(pick(), std::uniform_int_distribution<int>(0, 1)(gen) == 1); break;  // cycles are refused
      default: (void)pick()->transform().localToWorld(); break;  // a read caches values in the middle of the tree
    }
    // Checks objects the step did not touch as well, which catches a stale value below the changed
    // one. The reads also leave values cached for the next write to invalidate.
    for (GameObject* x : all) {
      expectSameWorld(x);
      // Ends at the first bad step, since later ones would only repeat the mismatch.
      if (HasFatalFailure()) FAIL() << "after step " << step;
    }
  }
}

TEST_F(LifecycleTest, MovingOrReparentingAnAncestorMovesTheWholeSubtree) {
  GameObject* car = world().create("car");
  GameObject* body = world().create("body", car);
  GameObject* wheel = world().create("wheel", body);
  wheel->transform().setLocalPosition(Vec3(1, 0, 2));
  EXPECT_EQ(wheel->transform().position(), Vec3(1, 0, 2));  // read: every level is cached now

  car->transform().setPosition(Vec3(0, 0, 100));
  // Body and car add no offset of their own, so z = 2 + 100 = 102.
  EXPECT_EQ(wheel->transform().position(), Vec3(1, 0, 102));
  car->transform().setEulerAngles(Vec3(0, 90, 0));  // +z turns to +x
  // The turn takes the local (1, 0, 2) to (2, 0, -1), and the car's z = 100 makes it (2, 0, 99).
  EXPECT_NEAR(glm::distance(wheel->transform().position(), Vec3(2, 0, 99)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(wheel->transform().forward(), Vec3(1, 0, 0)), 0.0f, 1e-4f);

  // Under another parent, keeping the local values: the subtree follows the new parent.
  GameObject* trailer = world().create("trailer");
  trailer->transform().setPosition(Vec3(-50, 0, 0));
  body->setParent(trailer, false);
  // The car's turn and offset no longer count: x = -50 + 1 = -49, and z is the local 2 again.
  EXPECT_EQ(wheel->transform().position(), Vec3(-49, 0, 2));
  EXPECT_EQ(wheel->transform().lossyScale(), Vec3(1.0f));
  trailer->transform().setLocalScale(Vec3(2.0f));
  // The trailer's scale stretches the offset but not its own position: x = -50 + 2 * 1 = -48, z =
  // 2 * 2 = 4.
  EXPECT_EQ(wheel->transform().position(), Vec3(-48, 0, 4));
  EXPECT_EQ(wheel->transform().lossyScale(), Vec3(2.0f));
  // To the top level, keeping the world pose; the old parent no longer moves it.
  body->setParent(nullptr, true);
  trailer->transform().setPosition(Vec3(500, 0, 0));
  EXPECT_EQ(wheel->transform().position(), Vec3(-48, 0, 4));
  // With no parent left to supply it, the factor of 2 is now the body's own scale.
  EXPECT_NEAR(body->transform().lossyScale().x, 2.0f, 1e-5f);
}

}  // namespace
