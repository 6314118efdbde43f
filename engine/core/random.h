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

  // Where the generator stands: its last seed and the raw draws since. A run recording
  // keeps it, and a replay puts the generator back exactly there.
  uint64_t drawsSinceSeed() const { return draws_; }
  void restore(int32_t seed, uint64_t draws);

 private:
  // Counts every raw draw, whoever maps it to a range.
  struct Counted {
    using result_type = std::mt19937::result_type;
    std::mt19937& gen;
    uint64_t& draws;
    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }
    result_type operator()() { ++draws; return gen(); }
  };
  Counted counted() { return Counted{gen_, draws_}; }
  std::mt19937 gen_{0};
  int32_t seed_ = 0;
  uint64_t draws_ = 0;
};

}  // namespace engine
