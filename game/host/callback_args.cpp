#include "game/host/callback_args.h"

#include <charconv>
#include <string>

namespace callback_args {

std::optional<int> parseInt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

std::optional<int> parseBoardScore(std::string_view text) {
  // A real score has at most ten digits; a longer text cannot fit and is not copied.
  if (text.size() > 64) return std::nullopt;
  std::string digits;
  for (char c : text) {
    if (c == '-' || c == ',') continue;
    if (c < '0' || c > '9') return std::nullopt;
    digits.push_back(c);
  }
  return parseInt(digits);
}

}  // namespace callback_args
