/*
 * Appends JSON text to one string as calls arrive, with a single flag deciding where commas go.
 * Nesting is not tracked, so the caller must pair begin and end calls and put a key before each
 * object member.
 */
#include "engine/core/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

void appendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Through a signed char, UTF-8 bytes from 0x80 up would be negative and pass this test;
        // the cast lets them through unescaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// Runs before each key, value or opening bracket. key() clears the flag after its colon, so in
// {"a":1,"b":2} the 1 gets no comma but "b" does.
void JsonWriter::sep() {
  if (needComma_) out_.push_back(',');
  needComma_ = true;
}

JsonWriter& JsonWriter::beginObject() { sep(); out_.push_back('{'); needComma_ = false; return *this; }
JsonWriter& JsonWriter::endObject() { out_.push_back('}'); needComma_ = true; return *this; }
JsonWriter& JsonWriter::beginArray() { sep(); out_.push_back('['); needComma_ = false; return *this; }
JsonWriter& JsonWriter::endArray() { out_.push_back(']'); needComma_ = true; return *this; }
JsonWriter& JsonWriter::key(std::string_view k) { sep(); appendJsonString(out_, k); out_.push_back(':'); needComma_ = false; return *this; }
JsonWriter& JsonWriter::value(std::string_view s) { sep(); appendJsonString(out_, s); return *this; }
JsonWriter& JsonWriter::value(bool b) { sep(); out_ += b ? "true" : "false"; return *this; }
JsonWriter& JsonWriter::null() { sep(); out_ += "null"; return *this; }

JsonWriter& JsonWriter::value(int64_t i) {
  sep();
  // The longest int64_t takes 20 characters, and to_chars adds no terminator.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, i);
  out_.append(buf, r.ptr);
  return *this;
}

JsonWriter& JsonWriter::value(double d) {
  sep();
  // JSON has no NaN or infinity, so null keeps the element's place.
  if (!std::isfinite(d)) { out_ += "null"; return *this; }
  char buf[32];
  // Six significant decimals keep traces readable and identical across identical runs.
  int n = std::snprintf(buf, sizeof buf, "%.6g", d);
  out_.append(buf, n);
  return *this;
}

}  // namespace engine
