#include "game/ui/race/hud_text.h"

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

int formatDistance(char* buf, float distance) {
  const float km = distance / 1000.0f;
  char tmp[48];
  int n = std::snprintf(tmp, sizeof tmp, "%.7g", static_cast<double>(km));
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
