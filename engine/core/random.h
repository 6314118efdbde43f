#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The engine's shared random generator. Integer draws exclude the upper bound, float
// draws include both ends. Reseeding affects every later draw in the program. Every draw
// is mapped from the generator's words by the code here, so one seed gives one run with
// any standard library.
class Random {
 public:
  static Random& shared();

  void seed(int32_t s);
  int32_t seedValue() const { return seed_; }
  int range(int minInclusive, int maxExclusive);      // returns min when max <= min
  float range(float minInclusive, float maxInclusive);
  float value();                                      // [0, 1]
  uint32_t below(uint32_t span);                      // [0, span), span > 0

 private:
  std::mt19937 gen_{0};
  int32_t seed_ = 0;
};

}  // namespace engine
