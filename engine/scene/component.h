#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/routine.h"

namespace engine {

class GameObject;
class Transform;
class JsonWriter;
struct Collision;

// Base of every behaviour attached to a GameObject. The World calls the hooks in the
// frame order of engine/platform/engine.h; a component only ever sees its own object's
// lifecycle. Hooks of components on inactive objects never run.
class Component {
 public:
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  // --- enable flag (the object's active flag is separate) ---
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;

  // --- lifecycle hooks ---
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The base versions of the three per-frame hooks note that the class left them out,
  // so the World stops calling them on this component.
  virtual void update();
  virtual void fixedUpdate();
  virtual void lateUpdate();
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // --- contact notices (physics) ---
  virtual void onTriggerEnter(GameObject& /*other*/) {}
  virtual void onTriggerExit(GameObject& /*other*/) {}
  virtual void onCollisionEnter(const Collision& /*contact*/) {}

  // --- timed routines: owned by this component, stopped when its object deactivates ---
  // Starts a routine; it runs at once up to its first wait.
  void startRoutine(Routine r, std::string_view name = {});
  template <class F>
  void startRoutine(std::string_view name, F&& makeRoutine) { startRoutine(makeRoutine(), name); }
  void stopRoutine(std::string_view name);
  void stopAllRoutines();
  bool isRoutineRunning(std::string_view name) const;
  // Calls fn after `delay` (at once when it is 0) and then every `interval` seconds of
  // scaled time, on schedule: the calls do not drift by the frame they land in.
  void invokeRepeating(std::string_view name, float delay, float interval, std::function<void()> fn);
  // Calls fn once after `delay` seconds of scaled time.
  void invoke(std::string_view name, float delay, std::function<void()> fn);
  void cancelInvoke(std::string_view name);

  // --- messages by method name (the native host's callbacks arrive this way) ---
  using MessageHandler = std::function<void(std::string_view arg)>;
  void onMessage(std::string method, MessageHandler handler);
  bool receiveMessage(std::string_view method, std::string_view arg);

  // --- scene dump: the component's visible state as JSON fields ---
  virtual const char* typeName() const { return "Component"; }
  virtual void describe(JsonWriter& /*out*/) const {}

  bool started() const { return started_; }

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;   // onEnable sent and onDisable not yet
  bool destroyed_ = false;
  // Per-frame hooks (World::Hook bits) this component may override; cleared one by one
  // when a base version runs.
  uint8_t hooks_ = 0b111;
  // Where the World lists it (live_ and the hook lists), so that taking it out is a
  // store, not a search through every live component; kNotListed when not there.
  static constexpr uint32_t kNotListed = UINT32_MAX;
  uint32_t liveIndex_ = kNotListed;
  uint32_t hookIndex_[3] = {kNotListed, kNotListed, kNotListed};
  std::vector<std::pair<std::string, MessageHandler>> handlers_;
};

// Controllers register themselves as the one live `instance` of their class; this
// clears it when that component goes away, so nothing ever points at a dead object.
template <class T>
class Singleton {
 public:
  static inline T* instance = nullptr;
 protected:
  void registerInstance() { instance = static_cast<T*>(this); }
  ~Singleton() { if (instance == static_cast<T*>(this)) instance = nullptr; }
};

}  // namespace engine
