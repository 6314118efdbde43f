#pragma once
// Temporary stand-in: the value pairs only. Replaced by the real utilities when they land.
#include <cstdint>

struct Pair {
  int32_t first = 0;
  int32_t second = 0;
  constexpr Pair() = default;
  constexpr Pair(int32_t f, int32_t s) : first(f), second(s) {}
};

struct Pairf {
  float first = 0.0f;
  float second = 0.0f;
  constexpr Pairf() = default;
  constexpr Pairf(float f, float s) : first(f), second(s) {}
};
