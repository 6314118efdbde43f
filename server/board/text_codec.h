#pragma once
// The byte encodings the board speaks: base64 (recordings in JSON bodies) and hex (token
// hashes, digests).
#include <optional>
#include <string>
#include <string_view>

namespace board {

std::string base64Encode(std::string_view bytes);
// Standard alphabet with padding; whitespace is not allowed. Null when malformed.
std::optional<std::string> base64Decode(std::string_view text);

std::string hex(std::string_view bytes);

}  // namespace board
