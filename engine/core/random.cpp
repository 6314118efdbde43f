#include "engine/core/random.h"

namespace engine {

Random& Random::shared() {
  static Random r;
  return r;
}

void Random::seed(int32_t s) {
  seed_ = s;
  draws_ = 0;
  gen_.seed(static_cast<uint32_t>(s));
}

void Random::restore(int32_t s, uint64_t draws) {
  seed(s);
  gen_.discard(draws);
  draws_ = draws;
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
  std::uniform_int_distribution<uint32_t> d(0, span - 1);
  Counted g = counted();
  return static_cast<int>(static_cast<int64_t>(lo) + d(g));
}

float Random::value() {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  ++draws_;
  return static_cast<float>(gen_() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace engine
