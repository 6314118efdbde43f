#pragma once
// The pieces of a recording's bytes: LEB128 varints (signed ones zigzag), floats and
// doubles little-endian, texts with a varint length; and a reader that never reads past
// the end and never gives a NaN or an infinity (it turns not ok instead).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace replay {

void putVarint(std::string& out, uint64_t v);
void putSigned(std::string& out, int64_t v);
void putFloat(std::string& out, float v);
void putDouble(std::string& out, double v);
void putText(std::string& out, std::string_view t);

class Reader {
 public:
  explicit Reader(std::string_view bytes) : b_(bytes) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ >= b_.size(); }
  size_t position() const { return pos_; }
  uint8_t byte();
  uint64_t varint();
  int64_t signedVarint();
  float f32();
  double f64();
  // A double as stored, NaN and infinities too (the caller judges it).
  double f64Any();
  uint32_t u32();
  std::string_view text();
  // A value read was out of its range: the bytes are damaged from here on.
  void fail() { ok_ = false; }
  // A signed varint that must lie in [lo, hi] (else fail() and lo).
  int64_t signedIn(int64_t lo, int64_t hi);

 private:
  std::string_view b_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace replay
