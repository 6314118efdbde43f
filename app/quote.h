#pragma once
// Text from outside (a script line, a command-line value) quoted for a one-line message:
// at most a few dozen characters, so a 10 MB line prints as a short one, and with every
// control byte and every byte that is not valid UTF-8 written as \xNN, so junk neither
// reaches the terminal raw nor hides (a NUL shows as \x00).
#include <cstddef>
#include <string>
#include <string_view>

namespace app {

constexpr size_t kQuoteMaxChars = 60;

// "text" in double quotes; a longer text is cut after maxChars characters and says so.
std::string shortQuote(std::string_view text, size_t maxChars = kQuoteMaxChars);

}  // namespace app
