#include <string_view>

#include "fuzz/fuzz_targets.h"
#include "game/data/game_date.h"

namespace fuzz {

int scoreHistory(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto list = GameDate::parseHistory(text);
  require(list.size() <= static_cast<size_t>(GameDate::HistoryMax), "more than ten history entries");
  for (size_t i = 1; i < list.size(); ++i) require(list[i - 1].Score >= list[i].Score, "history not highest first");
  // What the game writes back reads back the same.
  auto again = GameDate::parseHistory(GameDate::historyText(list));
  // A name holding ";" cannot be written back whole; the format has no escape for it.
  bool plainNames = true;
  for (const auto& e : list) plainNames = plainNames && e.CarName.find(';') == std::string::npos;
  if (plainNames) require(again == list, "the history text does not read back as written");
  return 0;
}

}  // namespace fuzz
