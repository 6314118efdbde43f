#pragma once
// Base64 (RFC 4648, with padding), the form a recording travels in inside a JSON body.
#include <optional>
#include <string>
#include <string_view>

namespace online {

std::string toBase64(std::string_view bytes);
// Null when `text` is not base64 (a wrong character, a wrong length or padding).
std::optional<std::string> fromBase64(std::string_view text);

}  // namespace online
