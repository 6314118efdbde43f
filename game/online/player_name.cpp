#include "game/online/player_name.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace online {

namespace {

// One UTF-8 sequence at `i` (advancing past it); -1 when it is not well formed: a stray
// continuation byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF.
int32_t codePoint(std::string_view s, size_t& i) {
  const auto c = static_cast<uint8_t>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) return -1;
  int32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto t = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
    if ((t & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (t & 0x3F);
  }
  constexpr int32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += static_cast<size_t>(len);
  return cp;
}

bool letterOrDigit(int32_t cp) {
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  // The C library's Unicode classes know every script's letters and digits.
  static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return unicode && iswalnum_l(static_cast<wint_t>(cp), unicode);
}

}  // namespace

std::string nameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  int count = 0;
  bool visible = false;
  for (size_t i = 0; i < name.size();) {
    const int32_t cp = codePoint(name, i);
    if (cp < 0) return "the name is not UTF-8";
    if (cp != ' ' && cp != '-' && cp != '_' && !letterOrDigit(cp)) return "a name holds letters, digits, spaces, '-' and '_' only";
    if (cp != ' ') visible = true;
    if (++count > kMaxNameCharacters) return "a name is at most 16 characters";
  }
  if (!visible) return "the name is only spaces";
  return {};
}

}  // namespace online
