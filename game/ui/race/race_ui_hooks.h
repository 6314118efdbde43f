#pragma once
// Calls from the race interface into the player car's contacts and power-ups (shield,
// repair, magnet visual). Empty until that subsystem wires them; each use has a plain
// fallback on the car's own parts, so the interface works on its own too.
#include <functional>

class Car;

struct RaceUiHooks {
  std::function<void(Car&)> showProtect;       // Car.showProtect: shield on (and ShowRepair)
  std::function<void(Car&)> hideProtect;       // Car.hideProtect: shield off
  std::function<void(Car&)> rePair;            // Car.rePair: full life, back on the road, Recover
  std::function<void(Car&)> showMangetEffect;  // the magnet's visual on the car
  std::function<void(Car&)> hideMangetEffect;

  static RaceUiHooks& get() {
    static RaceUiHooks hooks;
    return hooks;
  }
  static void clear() { get() = RaceUiHooks{}; }
};
