#pragma once
// The game's online board, as the rest of the game starts, drives and ends it.
#include <optional>
#include <string>
#include <string_view>

namespace online {

// The saved setting: the board the game talks to ("" or missing: none).
inline constexpr std::string_view kBoardKey = "Highway_board";
// "http://host[:port][/path]" or https; "off" is not an address but forgets the setting.
bool validBoardUrl(std::string_view url);
// The board of this process: --board's (then kept as the setting; "off" forgets it), else
// the saved one; empty for none.
std::string resolveBoard(const std::optional<std::string>& flag);

// Starts the client of `url` (the save is open); nothing when `url` is empty.
void start(const std::string& url);
// The DAILY button's day ("YYYY-MM-DD"; empty: the UTC date when it is pressed).
void setDailyDay(const std::string& day);
// Once a frame.
void update();
// At the end of the process: lets a last upload finish (a few seconds at most), then stops.
void stop();
bool running();

}  // namespace online
