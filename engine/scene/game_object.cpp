/*
 * Keeps a scene object's tree links, component list and active state together, and passes
 * component lifecycle changes on to World. Both setActive and setParent end in refreshActive,
 * which derives the effective state from the parent's and pushes it down the tree. Lookups by name
 * skip objects marked destroyed, because those stay linked until World frees them.
 */
#include "engine/scene/game_object.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace engine {

GameObject::GameObject(World* world, std::string n, uint64_t id) : name(std::move(n)), world_(world), id_(id) {}
GameObject::~GameObject() = default;

// Owner and list entry are set before World is told, since awake and onEnable may run inside this
// call and look up this object or its components.
void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  if (activeInHierarchy_ && !staged_) world_->componentActivated(raw);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroyed_ && !staged_;
  // Descendants take only this value from above, so an unchanged state ends the walk.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (!staged_) {
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (now) world_->componentActivated(c);
      else world_->componentDeactivated(c);
      if (activeInHierarchy_ != now) return;  // a hook flipped us back; that call finished the walk
    }
  }
  // Passes the member, not now: a hook in one child may switch this object, and later children
  // must get the latest state.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

void GameObject::touchTree() {
  transform_.touch();
  for (auto* c : children_) c->touchTree();
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this || destroyed_) return;
  if (newParent && newParent->isDescendantOf(this)) return;
  // Read before the links change, because world values are computed through the current parent.
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  Vec3 ws = transform_.lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    world_->detachRoot(this);
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  else world_->roots_.push_back(this);
  if (worldPositionStays) {
    transform_.setPosition(wp);
    transform_.setRotation(wr);
    // World scale is the product of local scales, so world 6 under a parent of 2 gives local 3.
    // Where the parent's axis is 0, the world value is kept to avoid dividing by zero.
    Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3(1.0f);
    transform_.setLocalScale(Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z));
  }
  touchTree();
  refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Takes the first live match per segment without backtracking: given two children named "left",
// "left/01" is searched only under the first. An empty path returns this object.
GameObject* GameObject::child(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto* c : cur->children_)
      if (!c->destroyed_ && c->name == seg) { next = c; break; }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

GameObject* GameObject::findDeep(std::string_view n, bool includeInactive) const {
  for (auto* c : children_) {
    if (c->destroyed_ || (!includeInactive && !c->activeInHierarchy_)) continue;
    if (c->name == n) return c;
    if (auto* f = c->findDeep(n, includeInactive)) return f;
  }
  return nullptr;
}

GameObject* GameObject::root() {
  GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

bool GameObject::isDescendantOf(const GameObject* a) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == a) return true;
  return false;
}

// The flag stays on whichever object is root now; re-parenting that root makes dontDestroyOnLoad()
// read the new root's flag.
void GameObject::setDontDestroyOnLoad(bool keep) { root()->keepOnLoad_ = keep; }
bool GameObject::dontDestroyOnLoad() const {
  const GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r->keepOnLoad_;
}

bool GameObject::sendMessage(std::string_view method, std::string_view arg) {
  bool handled = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->destroyed_ && c->receiveMessage(method, arg)) handled = true;
  }
  return handled;
}

std::string GameObject::path() const {
  if (!parent_) return name;
  return parent_->path() + "/" + name;
}

}  // namespace engine
