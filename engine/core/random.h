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

  // Where the generator stands: its last seed and the raw draws since. A run recording
  // keeps it, and a replay puts the generator back exactly there.
  uint64_t drawsSinceSeed() const { return draws_; }
  void restore(int32_t seed, uint64_t draws);
  // n raw draws taken and thrown away, as n draws made elsewhere would have taken them.
  void skip(uint64_t n) {
    gen_.discard(n);
    draws_ += n;
  }
  // The whole generator, to put back later in one step.
  struct State {
    std::mt19937 gen;
    int32_t seed = 0;
    uint64_t draws = 0;
  };
  State state() const { return {gen_, seed_, draws_}; }
  void setState(const State& s) {
    gen_ = s.gen;
    seed_ = s.seed;
    draws_ = s.draws;
  }

 private:
  std::mt19937 gen_{0};
  int32_t seed_ = 0;
  uint64_t draws_ = 0;
};

}  // namespace engine
