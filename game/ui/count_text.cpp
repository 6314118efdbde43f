// Short coin counts for chips that have room for about seven characters: 1.2M, 2.1B.
#include "game/ui/count_text.h"

namespace count_text {

std::string compact(int64_t count) {
  if (count < 0) {
    // Appended rather than "-" + ...: GCC 12 reads that as an overlapping memcpy (-Wrestrict).
    std::string text = "-";
    text += compact(count == INT64_MIN ? INT64_MAX : -count);
    return text;
  }
  if (count < 1'000'000) return std::to_string(count);
  struct Unit { int64_t size; char suffix; };
  constexpr Unit kUnits[] = {{1'000'000'000'000, 'T'}, {1'000'000'000, 'B'}, {1'000'000, 'M'}};
  for (const Unit& u : kUnits) {
    if (count < u.size) continue;
    const int64_t whole = count / u.size;
    const int64_t tenth = (count % u.size) / (u.size / 10);
    // Three whole digits already say enough.
    if (whole >= 100) return std::to_string(whole) + u.suffix;
    std::string text = std::to_string(whole);
    text += '.';
    text += std::to_string(tenth);
    text += u.suffix;
    return text;
  }
  return std::to_string(count);
}

}  // namespace count_text
