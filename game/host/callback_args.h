#pragma once
// Parsing of the arguments the native host sends back. They come from outside the game,
// so anything that is not exactly the expected form yields nothing and changes nothing.
#include <optional>
#include <string_view>

namespace callback_args {

// The player's board score as the host reports it: "1,234" and "-5" are accepted ("-" and
// "," are ignored); anything else left over must be decimal digits fitting an int.
std::optional<int> parseBoardScore(std::string_view text);

// A decimal integer of the whole text, optional leading "-", fitting an int.
std::optional<int> parseInt(std::string_view text);

}  // namespace callback_args
