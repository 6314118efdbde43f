#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"

namespace engine {

// A scene is built by a named builder in one or more steps; an asynchronous load runs
// one step per frame, so its progress rises over frames as real loading would.
class SceneBuild {
 public:
  void step(std::function<void(World&)> fn) { steps.push_back(std::move(fn)); }
  std::vector<std::function<void(World&)>> steps;
};
using SceneBuilder = std::function<void(SceneBuild&)>;

// The state of one asynchronous scene load, shared with the code that asked for it.
struct AsyncLoad {
  std::string scene;
  float progress = 0.0f;             // rises to 0.9 while building, 1 when activated
  bool allowSceneActivation = true;  // held loads stop at 0.9 until this is set
  bool isDone = false;
};

// Owns every scene object, the component lifecycle, the routine scheduler and scene
// loading. The loop (engine/platform/engine.h) calls the phase functions in order.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of the running engine.
  static World* current() { return current_; }

  // --- objects ---
  GameObject* create(std::string name, GameObject* parent = nullptr);
  // Marks the object and its subtree destroyed now (no hooks run on them again) and
  // frees them at the end of the frame, after their disable and destroy hooks.
  void destroy(GameObject* obj);
  // Destroys every object, survivors and a pending load's objects included (shut-down).
  void destroyAll();
  // First object with the name in hierarchy order over every loaded root.
  GameObject* find(std::string_view name, bool includeInactive = false) const;
  // Object by path from a root, "Canvas/GameWindow_Pause".
  GameObject* findPath(std::string_view path, bool includeInactive = true) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t objectCount() const { return objectCount_; }
  template <class F>
  void forEachObject(F&& fn, bool includeInactive = true) const {
    for (auto* r : roots_) visit(r, fn, includeInactive);
  }

  // --- scenes ---
  void registerScene(std::string name, SceneBuilder builder);
  bool hasScene(std::string_view name) const;
  // Replaces the loaded scene at the end of this frame.
  void loadScene(std::string_view name);
  std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
  const std::string& activeScene() const { return activeScene_; }
  // Builds and activates a scene at once (start-up and tests).
  void loadSceneNow(std::string_view name);

  // --- messages ---
  // Calls the handlers of `method` on the first active object named `objectName`.
  bool sendMessage(std::string_view objectName, std::string_view method, std::string_view arg = {});

  // --- frame phases, in loop order ---
  void runFixedUpdate();
  void runStartAndUpdate();
  void runRoutines();
  void runLateUpdate();
  void runEndOfFrame();
  void finishFrame();  // frees destroyed objects, advances scene loads

  // --- routines (used by Component) ---
  void scheduleRoutine(Component* owner, Routine::Handle h, std::string_view name);
  void stopRoutines(Component* owner, std::string_view name, bool all);
  bool hasRoutine(const Component* owner, std::string_view name) const;
  size_t routineCount() const;

  // --- lifecycle plumbing (used by GameObject and Component) ---
  void componentActivated(Component* c);    // object became active in hierarchy
  void componentDeactivated(Component* c);  // object became inactive, or disabled
  void componentEnabledChanged(Component* c);
  bool staging() const { return staging_; }

  // The per-frame hooks, as bits of Component::hooks_ and indices of the hook lists.
  enum Hook { kUpdate = 0, kFixedUpdate = 1, kLateUpdate = 2, kHookCount = 3 };
  static_assert(kHookCount == 3, "Component::hookIndex_ has one place per hook");

 private:
  struct RoutineEntry {
    Routine::Handle handle;
    Component* owner;
    std::string_view name;  // interned: see routineName()
    int64_t frame;     // frame in which it last suspended
    uint64_t pass;     // resume pass in which it last suspended
    bool cancelled = false;
  };
  struct PendingLoad {
    std::shared_ptr<AsyncLoad> op;
    SceneBuild build;
    size_t next = 0;
    std::vector<GameObject*> staged;
    bool immediate = false;
  };

  template <class F>
  static void visit(GameObject* o, F& fn, bool includeInactive) {
    if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) return;
    fn(*o);
    for (size_t i = 0; i < o->children_.size(); ++i) visit(o->children_[i], fn, includeInactive);
  }
  std::string_view routineName(std::string_view name);
  void resume(size_t index);
  void freeStaged(PendingLoad& load);
  void runDueRoutines(bool endOfFrame);
  void compactRoutines();
  void runHook(Hook hook);
  void runHookAt(size_t index, Hook hook);
  void dropLive(Component* c);
  void unlistHook(Component* c, int hook);
  void compactLive();
  void flushDestroyed();
  void freeObject(GameObject* o);
  void advanceLoads();
  void stepLoad(PendingLoad& load);
  void activateLoad(PendingLoad& load);
  void detachRoot(GameObject* o);

  static inline World* current_ = nullptr;
  uint64_t nextId_ = 1;
  size_t objectCount_ = 0;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> live_;  // awake, enabled, active in hierarchy
  // The live components that may override each hook, in the order of live_: a phase calls
  // only these, most components leave most hooks out.
  std::vector<Component*> hookLists_[kHookCount];
  bool needsStart_ = false;  // some live component has not started yet
  bool liveDirty_ = false;
  std::vector<RoutineEntry> routines_;
  // Every routine name used so far, kept for the world's life: starting a routine under a
  // name seen before allocates nothing. The first names are copied into one block taken
  // up front, so a name first used mid-race (the first wreck's) allocates nothing either;
  // only past kRoutineNameBytes do names get storage of their own.
  static constexpr size_t kRoutineNameBytes = 4096;
  std::unique_ptr<char[]> routineNameBlock_ = std::make_unique<char[]>(kRoutineNameBytes);
  size_t routineNameUsed_ = 0;
  std::vector<std::string_view> routineNames_ = std::vector<std::string_view>(256);
  size_t routineNameCount_ = 0;
  std::deque<std::string> routineNameOverflow_;
  bool routinesDirty_ = false;
  uint64_t pass_ = 0;
  int running_ = 0;  // routines on the call stack (a routine's first step may start another)
  std::vector<std::pair<std::string, SceneBuilder>> scenes_;
  std::string activeScene_;
  std::unique_ptr<PendingLoad> load_;
  bool staging_ = false;
  std::vector<GameObject*>* stagedOut_ = nullptr;
  friend class GameObject;
};

}  // namespace engine
