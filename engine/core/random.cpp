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
  return static_cast<int>(static_cast<int64_t>(lo) + below(span));
}

// Multiply-shift with rejection: the high half of word * span is uniform over [0, span)
// once the few low-half values that would favour some results are drawn again. The
// standard library's distributions are not specified bit for bit, so libstdc++ and libc++
// (the web and Android) would map one seed to two different runs.
uint32_t Random::below(uint32_t span) {
  uint64_t m = static_cast<uint64_t>(static_cast<uint32_t>(gen_())) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(static_cast<uint32_t>(gen_())) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

float Random::value() {
  // 24 random bits mapped onto [0, 1] with both ends reachable.
  return static_cast<float>(gen_() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace engine
