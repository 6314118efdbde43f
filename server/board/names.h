#pragma once
// A player's display name: 1 to 16 characters (code points) of letters and digits of any
// script, spaces, '-' and '_'; no control, invisible or format characters. Names are
// data: the board never builds markup from them.
#include <string>
#include <string_view>

namespace board {

// Empty when `name` is acceptable; otherwise why not, in a sentence.
std::string nameProblem(std::string_view name);

}  // namespace board
