/*
 * Turns the hall's parameter bars into driving values, as whole steps above the first car's bars.
 */
#include "game/scenes/car_tuning.h"

#include <cmath>

namespace {

// lifeBar, carBar (speed), biaoBar (handling) of each car, as the car-choice window shows them.
struct Bars {
  float life, speed, handling;
};
constexpr Bars kBars[8] = {
    {1.0f / 3, 0.2f, 0.2f}, {1.0f / 3, 0.2f, 0.3f}, {1.0f / 3, 0.4f, 0.2f}, {2.0f / 3, 0.3f, 0.4f},
    {2.0f / 3, 0.6f, 0.5f}, {2.0f / 3, 0.8f, 0.7f}, {1.0f, 0.8f, 0.9f},     {1.0f, 1.0f, 1.0f},
};

}  // namespace

// Car 3 gets 2 lives (2/3 * 3), one speed step (0.3 - 0.2) and two handling steps (0.4 - 0.2).
// Rounding absorbs float error in these products. Index 0 and indices outside the table return the
// defaults.
CarTuning playerCarTuning(int index) {
  CarTuning t;
  if (index <= 0 || index >= 8) return t;
  const Bars& b = kBars[index];
  const Bars& first = kBars[0];
  t.blood = static_cast<int>(std::lround(b.life * 3.0f));
  int speedSteps = static_cast<int>(std::lround((b.speed - first.speed) * 10.0f));
  for (auto& g : t.gearSpeedPairs) {
    g.first += speedSteps;
    g.second += speedSteps;
  }
  t.speedUpSensitivity += 0.005f * static_cast<float>(speedSteps);
  t.sensitivity += std::round((b.handling - first.handling) * 10.0f);
  return t;
}
