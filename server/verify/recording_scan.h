#pragma once
// The first look at submitted bytes, before any game runs: a recording of this game's
// format that decodes whole (the decoder reads every frame), of no more play than a board
// takes. The replay trusts nothing else about the bytes.
#include <optional>
#include <string>
#include <string_view>

#include "game/replay/run_recording.h"

namespace verify {

struct Scan {
  std::optional<replay::RunRecording> run;  // null: refused (why says so)
  bool tooLong = false;
  std::string why;
};

inline constexpr double kMaxPlaySeconds = 3.0 * 3600.0;
inline constexpr double kMaxFramesPerSecond = 1000.0;

Scan scanRecording(std::string_view bytes);

}  // namespace verify
