#include "engine/core/random.h"

namespace engine {

Random& Random::shared() {
  static Random r;
  return r;
}

void Random::seed(int32_t s) {
  seed_ = s;
  gen_.seed(static_cast<uint32_t>(s));
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
  std::uniform_int_distribution<uint32_t> d(0, span - 1);
  return static_cast<int>(static_cast<int64_t>(lo) + d(gen_));
}

float Random::value() {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  return static_cast<float>(gen_() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace engine
