#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The engine's shared random generator. Integer draws exclude the upper bound, float
// draws include both ends. Reseeding affects every later draw in the program.
class Random {
 public:
  static Random& shared();

  void seed(int32_t s);
  int32_t seedValue() const { return seed_; }
  int range(int minInclusive, int maxExclusive);      // returns min when max <= min
  float range(float minInclusive, float maxInclusive);
  float value();                                      // [0, 1]

 private:
  std::mt19937 gen_{0};
  int32_t seed_ = 0;
};

}  // namespace engine
