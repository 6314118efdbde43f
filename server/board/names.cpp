/*
 * Checks a display name in one pass: each step decodes a code point, tests it against the
 * permitted characters and counts it, and the first problem ends the check with its sentence.
 * Decoding comes first because length is counted in code points, not bytes, and because
 * classification needs a valid code point.
 */
#include "server/board/names.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace board {

namespace {

constexpr int kMaxCharacters = 16;

// Decodes one UTF-8 sequence at `i` (advancing it); -1 when it is not well formed
// (overlong forms, surrogates and values past U+10FFFF included).
int32_t nextCodePoint(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  int len = 0;
  int32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return -1;
  }
  // A sequence cut off by the end of the name is refused before its missing bytes are read.
  if (i + static_cast<size_t>(len) > s.size()) return -1;
  for (int k = 1; k < len; ++k) {
    const uint8_t t = b(i + static_cast<size_t>(k));
    if ((t & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (t & 0x3F);
  }
  // The smallest value each length may carry: the bytes C0 80 decode to 0, below 0x80, and are
  // refused as overlong.
  static constexpr int32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += static_cast<size_t>(len);
  return cp;
}

locale_t unicodeClasses() {
  // glibc's C.UTF-8 classifies every script's letters and digits.
  static locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return l;
}

bool allowed(int32_t cp) {
  if (cp == ' ' || cp == '-' || cp == '_') return true;
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  locale_t l = unicodeClasses();
  // Without the C.UTF-8 locale only the ASCII characters above pass.
  return l && iswalnum_l(static_cast<wint_t>(cp), l);
}

}  // namespace

std::string nameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  int count = 0;
  bool visible = false;
  for (size_t i = 0; i < name.size();) {
    const int32_t cp = nextCodePoint(name, i);
    if (cp < 0) return "the name is not UTF-8";
    if (!allowed(cp)) return "a name holds letters, digits, spaces, '-' and '_' only";
    if (cp != ' ') visible = true;
    if (++count > kMaxCharacters) return "a name is at most 16 characters";
  }
  if (!visible) return "the name is only spaces";
  return {};
}

}  // namespace board
