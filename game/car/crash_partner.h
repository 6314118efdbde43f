#pragma once
// What the player car reads of a traffic car it hits: its size, which picks the crash
// sound. The traffic car (AI, game/traffic) is the one implementation; the car finds it
// among the other object's components.
class CrashPartner {
 public:
  // The traffic car's size: Small 0, Middle 1, Big 2.
  virtual int crashSize() const = 0;

 protected:
  ~CrashPartner() = default;
};
