// The byte stream of a recording: writing and reading its pieces.
#include "game/replay/byte_stream.h"

#include <cmath>
#include <cstring>

namespace replay {

namespace {
// A damaged length must not make a reader reserve gigabytes.
constexpr uint64_t kMaxText = 1u << 16;
}  // namespace

// Seven bits go in each byte, lowest first, and the top bit says that more follow: 300 becomes
// 0xAC 0x02. Zero still takes one byte.
void putVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

void putSigned(std::string& out, int64_t v) {
  // The right shift gives all ones for a negative value, so small values of either sign stay
  // short: -1 becomes 1, 1 becomes 2, -3 becomes 5.
  putVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

void putFloat(std::string& out, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(u >> (8 * i)));
}

void putDouble(std::string& out, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(u >> (8 * i)));
}

void putText(std::string& out, std::string_view t) {
  putVarint(out, t.size());
  out.append(t);
}

uint8_t Reader::byte() {
  if (pos_ >= b_.size()) {
    // The position stays put and ok_ is never set back, so a caller may read several pieces and
    // check ok() once after them.
    ok_ = false;
    return 0;
  }
  return static_cast<uint8_t>(b_[pos_++]);
}

uint64_t Reader::varint() {
  uint64_t v = 0;
  // Ten bytes at most, enough for 64 bits; a tenth that still asks for more is damage.
  for (int shift = 0; shift < 64; shift += 7) {
    const uint8_t c = byte();
    if (!ok_) return 0;
    v |= static_cast<uint64_t>(c & 0x7f) << shift;
    if (!(c & 0x80)) return v;
  }
  ok_ = false;
  return 0;
}

int64_t Reader::signedVarint() {
  const uint64_t u = varint();
  // Undoes putSigned: 5 gives 2 ^ -1 = -3. A failed varint gives 0.
  return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
}

int64_t Reader::signedIn(int64_t lo, int64_t hi) {
  const int64_t v = signedVarint();
  if (v < lo || v > hi) {
    ok_ = false;
    return lo;
  }
  return v;
}

uint32_t Reader::u32() {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(byte()) << (8 * i);
  return u;
}

float Reader::f32() {
  const uint32_t u = u32();
  float v;
  std::memcpy(&v, &u, 4);
  // The recorder never writes a NaN or an infinity: one read is damage, never a value.
  if (!std::isfinite(v)) {
    ok_ = false;
    return 0.0f;
  }
  return v;
}

double Reader::f64Any() {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(byte()) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

double Reader::f64() {
  const double v = f64Any();
  if (!std::isfinite(v)) {
    ok_ = false;
    return 0.0;
  }
  return v;
}

std::string_view Reader::text() {
  const uint64_t n = varint();
  // pos_ never passes the size, so the subtraction cannot wrap, while pos_ + n could with a
  // damaged length. The view returned points into the reader's bytes and lives only as long as
  // they do.
  if (!ok_ || n > kMaxText || n > b_.size() - pos_) {
    ok_ = false;
    return {};
  }
  std::string_view t = b_.substr(pos_, n);
  pos_ += n;
  return t;
}

}  // namespace replay
