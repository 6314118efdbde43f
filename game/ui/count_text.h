#pragma once
// Coin counts as the interface shows them where room is short (the coin chips, the best
// count): in full up to 999999, then cut (never rounded up) to one decimal with a suffix,
// "1.2M", "2.1B", so a large balance stays inside its chip.
#include <cstdint>
#include <string>

namespace count_text {

std::string compact(int64_t count);

}  // namespace count_text
