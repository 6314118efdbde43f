/*
 * Checks the tunings by car index: car 0 equals a default CarTuning apart from nothing but its
 * source, and cars 1 to 7 keep six gears with bases no lower than the default ones.
 */
#include <gtest/gtest.h>

#include "game/scenes/car_tuning.h"

namespace {

TEST(CarTuning, FirstCarKeepsEveryDefaultAndLivesFollowTheLifeBar) {
  CarTuning defaults;
  CarTuning first = playerCarTuning(0);
  EXPECT_EQ(first.blood, 1);
  EXPECT_EQ(first.gearSpeedPairs, defaults.gearSpeedPairs);
  EXPECT_FLOAT_EQ(first.speedUpSensitivity, defaults.speedUpSensitivity);
  EXPECT_FLOAT_EQ(first.deceleration, defaults.deceleration);
  EXPECT_FLOAT_EQ(first.sensitivity, defaults.sensitivity);

  const int lives[8] = {1, 1, 1, 2, 2, 2, 3, 3};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(playerCarTuning(i).blood, lives[i]) << "car " << i;
}

TEST(CarTuning, FasterCarsNeverLoseSpeedAndKeepSixGears) {
  for (int i = 1; i < 8; ++i) {
    CarTuning t = playerCarTuning(i);
    ASSERT_EQ(t.gearSpeedPairs.size(), 6u);
    for (size_t g = 0; g < 6; ++g) {
      EXPECT_GE(t.gearSpeedPairs[g].first, CarTuning{}.gearSpeedPairs[g].first);
      // Strictly less, because the speed rules scale with top minus base and a span of 0 would
      // give no acceleration.
      EXPECT_LT(t.gearSpeedPairs[g].first, t.gearSpeedPairs[g].second);
    }
  }
  EXPECT_GT(playerCarTuning(7).gearSpeedPairs[5].second, playerCarTuning(0).gearSpeedPairs[5].second);
}

}  // namespace
