#include "app/quote.h"

#include <cstdint>

namespace app {

namespace {

// Length of the valid UTF-8 sequence starting at s[i] (overlong forms, surrogates and
// code points past U+10FFFF are not valid), or 0.
size_t utf8Length(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t n;
  uint32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) { n = 2; cp = b0 & 0x1F; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { n = 3; cp = b0 & 0x0F; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { n = 4; cp = b0 & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  // C1 controls are terminal commands in some terminals: escaped like the C0 ones.
  if (cp >= 0x80 && cp <= 0x9F) return 0;
  return n;
}

void hexByte(std::string& out, unsigned char b) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[b >> 4];
  out += kDigits[b & 0xF];
}

}  // namespace

std::string shortQuote(std::string_view text, size_t maxChars) {
  std::string out = "\"";
  size_t i = 0, chars = 0;
  while (i < text.size() && chars < maxChars) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) hexByte(out, b);
      else if (b == '"' || b == '\\') { out += '\\'; out += static_cast<char>(b); }
      else out += static_cast<char>(b);
      ++i;
    } else if (size_t n = utf8Length(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      hexByte(out, b);
      ++i;
    }
    ++chars;
  }
  out += '"';
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace app
