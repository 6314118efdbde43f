#include "engine/scene/world.h"

#include <algorithm>

#include "engine/core/time.h"

namespace engine {

World::World() { current_ = this; }

World::~World() {
  destroyAll();
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  if (current_ == this) current_ = nullptr;
}

// ---------------------------------------------------------------- objects

GameObject* World::create(std::string name, GameObject* parent) {
  auto* o = new GameObject(this, std::move(name), nextId_++);
  ++objectCount_;
  bool staged = staging_ || (parent && parent->staged_);
  o->staged_ = staged;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
  } else if (staging_ && stagedOut_) {
    stagedOut_->push_back(o);
  } else {
    roots_.push_back(o);
  }
  o->activeInHierarchy_ = !staged && (!parent || parent->activeInHierarchy_);
  return o;
}

void World::destroy(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  // Deactivate first so that disable hooks run while the tree is still intact.
  struct Mark {
    static void run(World& w, GameObject* o) {
      o->destroyed_ = true;
      for (auto& c : o->components_) {
        w.stopRoutines(c.get(), {}, true);
        c->destroyed_ = true;
      }
      for (auto* ch : o->children_) run(w, ch);
    }
  };
  Mark::run(*this, obj);
  destroyQueue_.push_back(obj);
}

void World::destroyAll() {
  if (load_) freeStaged(*load_);
  load_.reset();
  for (auto* r : std::vector<GameObject*>(roots_)) destroy(r);
  flushDestroyed();
  compactLive();
  compactRoutines();
}

void World::detachRoot(GameObject* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
}

void World::freeObject(GameObject* o) {
  for (size_t i = 0; i < o->children_.size(); ++i) freeObject(o->children_[i]);
  o->children_.clear();
  for (auto& cp : o->components_) {
    Component* c = cp.get();
    if (c->enableNotified_) { c->enableNotified_ = false; c->onDisable(); }
    if (c->awoken_) c->onDestroy();
    stopRoutines(c, {}, true);
    dropLive(c);
  }
  o->components_.clear();
  // A descendant destroyed on its own before its ancestor is still queued: it goes now.
  destroyQueue_.erase(std::remove(destroyQueue_.begin(), destroyQueue_.end(), o), destroyQueue_.end());
  --objectCount_;
  delete o;
}

void World::freeStaged(PendingLoad& load) {
  std::vector<GameObject*> staged = std::move(load.staged);
  load.staged.clear();
  for (auto* o : staged) destroy(o);
  for (auto* o : staged) freeObject(o);
}

void World::flushDestroyed() {
  while (!destroyQueue_.empty()) {
    GameObject* o = destroyQueue_.back();
    destroyQueue_.pop_back();
    // A child queued on its own may already be gone with its parent.
    bool parentQueued = false;
    for (GameObject* p = o->parent_; p; p = p->parent_)
      if (std::find(destroyQueue_.begin(), destroyQueue_.end(), p) != destroyQueue_.end()) { parentQueued = true; break; }
    if (parentQueued) continue;
    if (o->parent_) {
      auto& sib = o->parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
      o->parent_ = nullptr;
    } else {
      detachRoot(o);
      if (load_) {
        auto& st = load_->staged;
        st.erase(std::remove(st.begin(), st.end(), o), st.end());
      }
    }
    freeObject(o);
  }
}

GameObject* World::find(std::string_view name, bool includeInactive) const {
  for (auto* r : roots_) {
    if (r->destroyed_ || (!includeInactive && !r->activeInHierarchy_)) continue;
    if (r->name == name) return r;
    if (auto* f = r->findDeep(name, includeInactive)) return f;
  }
  return nullptr;
}

GameObject* World::findPath(std::string_view path, bool includeInactive) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto* r : roots_) {
    if (r->destroyed_ || r->name != head || (!includeInactive && !r->activeInHierarchy_)) continue;
    if (slash == std::string_view::npos) return r;
    if (auto* c = r->child(path.substr(slash + 1))) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void World::componentActivated(Component* c) {
  if (c->destroyed_) return;
  GameObject* o = c->owner_;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->awake();
    if (c->destroyed_ || !o->activeInHierarchy_) return;
  }
  if (c->enabled_ && !c->enableNotified_) {
    c->enableNotified_ = true;
    c->liveIndex_ = static_cast<uint32_t>(live_.size());
    live_.push_back(c);
    for (int h = 0; h < kHookCount; ++h)
      if (c->hooks_ & (1u << h)) {
        c->hookIndex_[h] = static_cast<uint32_t>(hookLists_[h].size());
        hookLists_[h].push_back(c);
      }
    if (!c->started_) needsStart_ = true;
    c->onEnable();
  }
}

void World::componentDeactivated(Component* c) {
  stopRoutines(c, {}, true);
  if (!c->enableNotified_) return;
  c->enableNotified_ = false;
  dropLive(c);
  c->onDisable();
}

void World::componentEnabledChanged(Component* c) {
  if (!c->owner_->activeInHierarchy_ || c->owner_->staged_) return;
  if (c->enabled_) {
    componentActivated(c);
  } else if (c->enableNotified_) {
    c->enableNotified_ = false;
    dropLive(c);
    c->onDisable();
  }
}

// ---------------------------------------------------------------- frame phases

// Left as a hole while a phase walks the list; compactLive() closes the holes at frame end.
void World::unlistHook(Component* c, int hook) {
  const uint32_t at = c->hookIndex_[hook];
  auto& list = hookLists_[hook];
  if (at < list.size() && list[at] == c) list[at] = nullptr;
  c->hookIndex_[hook] = Component::kNotListed;
}

void World::dropLive(Component* c) {
  const uint32_t at = c->liveIndex_;
  if (at >= live_.size() || live_[at] != c) return;
  live_[at] = nullptr;
  c->liveIndex_ = Component::kNotListed;
  liveDirty_ = true;
  for (int h = 0; h < kHookCount; ++h) unlistHook(c, h);
}

void World::compactLive() {
  if (!liveDirty_) return;
  // Closes the holes in place, keeping the order, and tells each component its new place.
  auto close = [](std::vector<Component*>& list, auto&& place) {
    size_t w = 0;
    for (Component* c : list)
      if (c) {
        place(c) = static_cast<uint32_t>(w);
        list[w++] = c;
      }
    list.resize(w);
  };
  close(live_, [](Component* c) -> uint32_t& { return c->liveIndex_; });
  for (int h = 0; h < kHookCount; ++h) close(hookLists_[h], [h](Component* c) -> uint32_t& { return c->hookIndex_[h]; });
  liveDirty_ = false;
}

namespace {
void callHook(Component* c, World::Hook hook) {
  switch (hook) {
    case World::kUpdate: c->update(); break;
    case World::kFixedUpdate: c->fixedUpdate(); break;
    case World::kLateUpdate: c->lateUpdate(); break;
    case World::kHookCount: break;
  }
}
}  // namespace

// One step of a phase over live_[index], starting the component first where the phase
// starts components (every phase but the late one).
void World::runHookAt(size_t index, Hook hook) {
  Component* c = live_[index];
  if (!c || c->destroyed_) return;
  if (!c->started_) {
    if (hook == kLateUpdate) return;
    c->started_ = true;
    c->start();
    if (live_[index] != c || c->destroyed_) return;
  }
  const unsigned bit = 1u << hook;
  if (!(c->hooks_ & bit)) return;
  callHook(c, hook);
  if (!(c->hooks_ & bit)) {
    unlistHook(c, hook);
    liveDirty_ = true;
  }
}

// Calls the hook on every live component in live_ order, starting those not started yet.
// Once all of them have started, only the hook's own list is walked: the calls and their
// order are the same, the components that left the hook out are not visited. Components
// that come alive during the phase are reached in the same pass, as at the end of live_.
void World::runHook(Hook hook) {
  const size_t liveAtStart = live_.size();
  size_t i = 0;
  if (!needsStart_) {
    auto& list = hookLists_[hook];
    const unsigned bit = 1u << hook;
    const size_t listed = list.size();
    for (size_t j = 0; j < listed; ++j) {
      Component* c = list[j];
      if (!c || c->destroyed_) continue;
      callHook(c, hook);
      if (!(c->hooks_ & bit) && list[j] == c) {
        unlistHook(c, hook);
        liveDirty_ = true;
      }
    }
    i = liveAtStart;
  }
  for (; i < live_.size(); ++i) runHookAt(i, hook);
  // Every component live now was reached, and started unless this is the late phase.
  if (hook != kLateUpdate) needsStart_ = false;
}

void World::runFixedUpdate() {
  Time::inFixedStep = true;
  runHook(kFixedUpdate);
  Time::inFixedStep = false;
}

void World::runStartAndUpdate() { runHook(kUpdate); }

void World::runLateUpdate() { runHook(kLateUpdate); }

void World::runRoutines() { runDueRoutines(false); }
void World::runEndOfFrame() { runDueRoutines(true); }

void World::finishFrame() {
  flushDestroyed();
  advanceLoads();
  flushDestroyed();
  compactLive();
  compactRoutines();
}

// ---------------------------------------------------------------- routines

void World::scheduleRoutine(Component* owner, Routine::Handle h, std::string_view name) {
  // Listed before its first step, so that the step can stop it by name like any other;
  // this pass of the scheduler does not reach it (its pass is the current one).
  routines_.push_back({h, owner, routineName(name), Time::frameCount(), pass_, false});
  // The body runs at once up to its first wait, as a call would.
  resume(routines_.size() - 1);
}

std::string_view World::routineName(std::string_view name) {
  if (name.empty()) return {};
  for (size_t i = 0; i < routineNameCount_; ++i)
    if (routineNames_[i] == name) return routineNames_[i];
  std::string_view kept;
  if (routineNameUsed_ + name.size() <= kRoutineNameBytes) {
    char* at = routineNameBlock_.get() + routineNameUsed_;
    std::copy(name.begin(), name.end(), at);
    routineNameUsed_ += name.size();
    kept = std::string_view(at, name.size());
  } else {
    kept = routineNameOverflow_.emplace_back(name);
  }
  if (routineNameCount_ == routineNames_.size()) routineNames_.resize(2 * routineNames_.size());
  routineNames_[routineNameCount_++] = kept;
  return kept;
}

void World::stopRoutines(Component* owner, std::string_view name, bool all) {
  for (auto& e : routines_) {
    if (!e.handle || e.cancelled || e.owner != owner || (!all && e.name != name)) continue;
    if (e.handle.promise().running) {
      // Somewhere up the call stack: freed by resume() once it suspends.
      e.cancelled = true;
      continue;
    }
    e.handle.destroy();
    e.handle = {};
    routinesDirty_ = true;
  }
}

bool World::hasRoutine(const Component* owner, std::string_view name) const {
  for (auto& e : routines_)
    if (e.handle && !e.cancelled && e.owner == owner && e.name == name) return true;
  return false;
}

size_t World::routineCount() const {
  size_t n = 0;
  for (auto& e : routines_)
    if (e.handle && !e.cancelled) ++n;
  return n;
}

void World::resume(size_t index) {
  Routine::Handle h = routines_[index].handle;
  auto& pr = h.promise();
  pr.running = true;
  ++running_;
  h.resume();
  --running_;
  pr.running = false;
  // The list may have grown (and moved) while the routine ran, but entries keep their
  // places: compactRoutines() waits until no routine is running.
  RoutineEntry& r = routines_[index];
  if (h.done() || r.cancelled || r.owner->destroyed_ || !r.owner->owner_->activeInHierarchy()) {
    h.destroy();
    r.handle = {};
    routinesDirty_ = true;
  } else {
    r.frame = Time::frameCount();
    r.pass = pass_;
  }
}

void World::runDueRoutines(bool endOfFrame) {
  ++pass_;
  const uint64_t pass = pass_;
  const int64_t frame = Time::frameCount();
  const size_t n = routines_.size();  // routines started during this pass wait for the next
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.handle || e.cancelled || e.pass >= pass) continue;
    auto& pr = e.handle.promise();
    bool due = false;
    if (endOfFrame) {
      due = pr.wait == WaitKind::EndOfFrame;
    } else if (e.frame < frame) {
      switch (pr.wait) {
        case WaitKind::Seconds: due = Time::time() + 1e-6 >= pr.wake; break;
        case WaitKind::RealSeconds: due = Time::unscaledTime() + 1e-6 >= pr.wake; break;
        case WaitKind::NextFrame: case WaitKind::None: due = true; break;
        case WaitKind::EndOfFrame: break;
      }
    }
    if (due) resume(i);
  }
}

void World::compactRoutines() {
  if (!routinesDirty_ || running_) return;
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.handle; }),
                  routines_.end());
  routinesDirty_ = false;
}

// ---------------------------------------------------------------- scenes

void World::registerScene(std::string name, SceneBuilder builder) {
  for (auto& s : scenes_)
    if (s.first == name) { s.second = std::move(builder); return; }
  scenes_.emplace_back(std::move(name), std::move(builder));
}

bool World::hasScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s.first == name) return true;
  return false;
}

static const SceneBuilder* findBuilder(const std::vector<std::pair<std::string, SceneBuilder>>& scenes, std::string_view n) {
  for (auto& s : scenes)
    if (s.first == n) return &s.second;
  return nullptr;
}

std::shared_ptr<AsyncLoad> World::loadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncLoad>();
  op->scene = std::string(name);
  const SceneBuilder* b = findBuilder(scenes_, name);
  if (!b) { op->isDone = true; return op; }  // nothing to load: done at once, nothing changes
  // A held load that is replaced goes at once; other objects destroyed this frame still
  // go at its end, as a routine or hook that destroyed them expects.
  if (load_) freeStaged(*load_);
  load_ = std::make_unique<PendingLoad>();
  load_->op = op;
  (*b)(load_->build);
  return op;
}

void World::loadScene(std::string_view name) {
  auto op = loadSceneAsync(name);
  if (load_ && load_->op == op) load_->immediate = true;
}

void World::loadSceneNow(std::string_view name) {
  loadScene(name);
  if (!load_) return;
  while (load_->next < load_->build.steps.size()) stepLoad(*load_);
  activateLoad(*load_);
  load_.reset();
  flushDestroyed();
}

void World::stepLoad(PendingLoad& load) {
  staging_ = true;
  stagedOut_ = &load.staged;
  load.build.steps[load.next++](*this);
  staging_ = false;
  stagedOut_ = nullptr;
  load.op->progress = 0.9f * static_cast<float>(load.next) / static_cast<float>(load.build.steps.size());
}

void World::advanceLoads() {
  if (!load_) return;
  PendingLoad& load = *load_;
  if (load.immediate) {
    while (load.next < load.build.steps.size()) stepLoad(load);
  } else if (load.next < load.build.steps.size()) {
    stepLoad(load);
    return;  // the last step's progress is seen for a frame before activation
  }
  load.op->progress = 0.9f;
  if (!load.immediate && !load.op->allowSceneActivation) return;
  std::unique_ptr<PendingLoad> keep = std::move(load_);
  activateLoad(*keep);
}

void World::activateLoad(PendingLoad& load) {
  for (auto* r : std::vector<GameObject*>(roots_))
    if (!r->keepOnLoad_) destroy(r);
  flushDestroyed();
  activeScene_ = load.op->scene;
  struct Unstage {
    static void run(GameObject* o) {
      o->staged_ = false;
      for (auto* c : o->children_) run(c);
    }
  };
  std::vector<GameObject*> staged = std::move(load.staged);
  for (auto* r : staged) {
    Unstage::run(r);
    roots_.push_back(r);
  }
  for (auto* r : staged) {
    r->activeInHierarchy_ = false;
    r->refreshActive(true);
  }
  load.op->progress = 1.0f;
  load.op->isDone = true;
}

// ---------------------------------------------------------------- messages

bool World::sendMessage(std::string_view objectName, std::string_view method, std::string_view arg) {
  GameObject* o = find(objectName, false);
  return o && o->sendMessage(method, arg);
}

}  // namespace engine
