#pragma once
// The rule a display name must meet before the board takes it, checked here first so the
// player hears at once what is wrong: 1 to 16 characters (code points) of letters and
// digits of any script, spaces, '-' and '_', not only spaces; nothing invisible, no
// control or format characters, well-formed UTF-8.
#include <string>
#include <string_view>

namespace online {

inline constexpr int kMaxNameCharacters = 16;
// Empty when the name is acceptable; otherwise why not, in a sentence.
std::string nameProblem(std::string_view name);

}  // namespace online
