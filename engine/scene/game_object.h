#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class World;

// A scene object: a name, tag, layer, active flag, place in the hierarchy, transform and
// components. Created and destroyed only through World.
class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // --- identity ---
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  uint64_t id() const { return id_; }
  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // --- activation ---
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool destroyed() const { return destroyed_; }

  // --- hierarchy ---
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Keeps the world pose when worldPositionStays, otherwise keeps the local values.
  void setParent(GameObject* newParent, bool worldPositionStays = true);
  // Child by path relative to this object, "left/01"; direct children only per segment.
  GameObject* child(std::string_view path) const;
  // First descendant (not this object) with the name, in hierarchy order.
  GameObject* findDeep(std::string_view name, bool includeInactive = true) const;
  GameObject* root();
  bool isDescendantOf(const GameObject* ancestor) const;

  // Survives scene loads (applies to the whole tree of its root).
  void setDontDestroyOnLoad(bool keep = true);
  bool dontDestroyOnLoad() const;

  // --- components ---
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_) ch->getComponentsInChildren(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Delivers a message to every component of this object; true if one handled it.
  bool sendMessage(std::string_view method, std::string_view arg = {});

  // Scene-relative path from the root, "Canvas/GameWindow_Pause/Btn".
  std::string path() const;

 private:
  friend class World;
  friend class Component;
  GameObject(World* world, std::string name, uint64_t id);
  ~GameObject();
  void attach(std::unique_ptr<Component> c);
  void refreshActive(bool parentActive);
  void touchTree();

  World* world_;
  uint64_t id_;
  Transform transform_{this};
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  bool staged_ = false;     // built by a scene load that has not activated yet
  bool keepOnLoad_ = false;
};

}  // namespace engine
