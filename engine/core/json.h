/*
 * Builds JSON text through chained calls: each returns the writer, and field() joins key() to the
 * value() overload that fits its argument.
 */
#pragma once
// A small streaming JSON writer for traces, summaries and scene dumps.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view k);
  JsonWriter& value(std::string_view s);
  // Without this overload a string literal would convert to bool and print as true.
  JsonWriter& value(const char* s) { return value(std::string_view(s)); }
  JsonWriter& value(double d);
  JsonWriter& value(float f) { return value(static_cast<double>(f)); }
  JsonWriter& value(int64_t i);
  JsonWriter& value(int i) { return value(static_cast<int64_t>(i)); }
  JsonWriter& value(bool b);
  JsonWriter& null();
  template <class T>
  JsonWriter& field(std::string_view k, const T& v) { key(k); return value(v); }

  const std::string& str() const { return out_; }
  // Resetting the flag as well keeps the next document from starting with a comma.
  void clear() { out_.clear(); needComma_ = false; }
  void reserve(size_t n) { out_.reserve(n); }

 private:
  void sep();
  std::string out_;
  // True when the next key or value in the current container must be preceded by a comma.
  bool needComma_ = false;
};

void appendJsonString(std::string& out, std::string_view s);

}  // namespace engine
