#include "game/ui/race/hud_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace hud_text {

int formatInt(char* buf, int64_t v) {
  char tmp[kBufferSize];
  int n = 0;
  const bool negative = v < 0;
  // Works on the magnitude as unsigned so that the most negative value does not overflow.
  uint64_t m = negative ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    tmp[n++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  int len = 0;
  if (negative) buf[len++] = '-';
  while (n > 0) buf[len++] = tmp[--n];
  return len;
}

namespace {
// "%.7g" of km for 1 <= km < 10^6, without the formatter (the readout changes every
// frame): km has 24 significant bits, so km * 10^(6 - exponent) is exact in a double and
// rounding it half to even gives the seven digits printf would print.
int sevenDigits(char* out, double km) {
  static constexpr double kScale[] = {1e6, 1e5, 1e4, 1e3, 1e2, 1e1};
  int exponent = km < 1e1 ? 0 : km < 1e2 ? 1 : km < 1e3 ? 2 : km < 1e4 ? 3 : km < 1e5 ? 4 : 5;
  auto digits = static_cast<int64_t>(std::nearbyint(km * kScale[exponent]));
  if (digits >= 10000000) {  // rounded up to the next power of ten
    digits = 1000000;
    ++exponent;
  }
  char d[7];
  for (int i = 6; i >= 0; --i, digits /= 10) d[i] = static_cast<char>('0' + digits % 10);
  int n = 0;
  for (int i = 0; i <= exponent; ++i) out[n++] = d[i];
  int last = 6;
  while (last > exponent && d[last] == '0') --last;
  if (last > exponent) {
    out[n++] = '.';
    for (int i = exponent + 1; i <= last; ++i) out[n++] = d[i];
  }
  return n;
}
}  // namespace

int formatDistance(char* buf, float distance) {
  const float km = distance / 1000.0f;
  char tmp[48];
  int n = km >= 1.0f && km < 1e6f ? sevenDigits(tmp, static_cast<double>(km))
                                  : std::snprintf(tmp, sizeof tmp, "%.7g", static_cast<double>(km));
  if (n < 0) n = 0;
  if (n > static_cast<int>(sizeof tmp) - 1) n = static_cast<int>(sizeof tmp) - 1;
  const int cut = km < 10.0f ? 3 : km < 100.0f ? 4 : 5;
  if (n > cut) n = cut;
  std::memcpy(buf, tmp, static_cast<size_t>(n));
  return n;
}

bool assign(std::string& text, const char* buf, int n) {
  const std::string_view next(buf, static_cast<size_t>(n));
  if (text == next) return false;
  text.assign(next);
  return true;
}

bool assignInt(std::string& text, int64_t v) {
  char buf[kBufferSize];
  return assign(text, buf, formatInt(buf, v));
}

}  // namespace hud_text
