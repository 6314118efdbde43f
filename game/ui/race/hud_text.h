#pragma once
// Readout texts written without building new strings: a label's text is replaced in
// place (short texts stay inside the string's own buffer), and only when it changes, so
// the readouts that move every frame allocate nothing.
#include <cstdint>
#include <string>
#include <string_view>

namespace hud_text {

// Fits every readout: a 32-bit integer with its sign, "123.4", "InGame_speed_10".
constexpr int kBufferSize = 24;

// Decimal text of v into buf (no terminator); returns its length.
int formatInt(char* buf, int64_t v);

// The distance readout: km = distance / 1000 as its shortest general decimal text (at most
// 7 significant digits), cut (never rounded) to 3 characters below 10 km, 4 below 100 km
// and 5 beyond. 999 units give "0.9", 1234 give "1.2", 5000 give "5".
int formatDistance(char* buf, float distance);

// Replaces `text` by buf[0..n) when it differs; true when it changed.
bool assign(std::string& text, const char* buf, int n);
inline bool assign(std::string& text, std::string_view s) {
  return assign(text, s.data(), static_cast<int>(s.size()));
}
// `text` becomes the decimal text of v.
bool assignInt(std::string& text, int64_t v);

}  // namespace hud_text
