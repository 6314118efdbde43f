/*
 * Feeds raw bytes to the script parser and checks either outcome: a failure must carry a line
 * number and a short printable message, a success finite numbers in time order.
 */
#include <cmath>
#include <optional>
#include <string_view>

#include "app/quote.h"
#include "app/script.h"
#include "fuzz/fuzz_targets.h"

namespace fuzz {

int scriptParser(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<app::ScriptError> err;
  auto lines = app::parseScript(text, err);
  if (err) {
    require(lines.empty(), "a failed parse returns lines");
    const std::string msg = err->message();
    require(err->lineNo >= 1, "an error without a line number");
    // A short quote, whatever the line: the reason quotes at most two pieces of it.
    require(msg.size() < 2 * (app::kQuoteMaxChars * 4 + 40) + 80, "an error message longer than its quotes allow");
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and
    // fail the first test.
    for (unsigned char c : msg) require(c >= 0x20 && c != 0x7f, "a control byte in an error message");
    return 0;
  }
  // Equal times pass: 0, 1.5, 1.5 is fine, 1.5, 1.0 aborts.
  double last = 0.0;
  for (const auto& l : lines) {
    require(std::isfinite(l.t) && l.t >= 0.0 && l.t >= last, "line times go back or are not finite");
    require(std::isfinite(l.x) && std::isfinite(l.y) && std::isfinite(l.z), "a coordinate that is not finite");
    last = l.t;
  }
  return 0;
}

}  // namespace fuzz
