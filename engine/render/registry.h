#pragma once
// The live (enabled, active) instances of a drawable component type, so the renderer
// finds them without walking the scene. Components join in onEnable and leave in
// onDisable, which the world always sends before an object is freed.
#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class Registry {
 public:
  static std::vector<T*>& items() {
    // Room for a busy race up front, as the render queue has: more coins or cars in view
    // than ever before must not grow the list mid-race.
    static std::vector<T*> v = [] {
      std::vector<T*> r;
      r.reserve(2048);
      return r;
    }();
    return v;
  }
  static void add(T* t) {
    auto& v = items();
    if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
  }
  // Keeps the order of the others: "the first camera" stays the same one.
  static void remove(T* t) {
    auto& v = items();
    v.erase(std::remove(v.begin(), v.end(), t), v.end());
  }
};

}  // namespace engine
