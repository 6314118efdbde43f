#pragma once
// The spawned-and-not-yet-returned list of an effect controller, with each effect's time
// left. Counted down by scaled frame time, so pausing holds the effects too; held in
// place and reserved, so a contact or a brake costs no allocation.
#include <vector>

namespace engine {
class GameObject;
}

class TimedEffectList {
 public:
  TimedEffectList() {
    listCurrent.reserve(16);
    timeLeft_.reserve(16);
  }
  std::vector<engine::GameObject*> listCurrent;  // in spawn order

  // Room for n effects out at once.
  void reserve(size_t n) {
    listCurrent.reserve(n);
    timeLeft_.reserve(n);
  }

  void add(engine::GameObject* o, float seconds) {
    listCurrent.push_back(o);
    timeLeft_.push_back(seconds);
  }
  // Calls done(o) for each effect whose time is up, in spawn order, and drops it.
  template <class F>
  void tick(float dt, F&& done) {
    for (size_t i = 0; i < listCurrent.size();) {
      timeLeft_[i] -= dt;
      if (timeLeft_[i] > 0.0f) {
        ++i;
        continue;
      }
      engine::GameObject* o = listCurrent[i];
      listCurrent.erase(listCurrent.begin() + static_cast<std::ptrdiff_t>(i));
      timeLeft_.erase(timeLeft_.begin() + static_cast<std::ptrdiff_t>(i));
      done(o);
    }
  }
  // Every pending timer is cancelled; the caller returns the objects.
  void clear() {
    listCurrent.clear();
    timeLeft_.clear();
  }

 private:
  std::vector<float> timeLeft_;
};
