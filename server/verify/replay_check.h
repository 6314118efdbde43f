#pragma once
// Plays one submitted recording with the game's own code, headless, the way the hall's
// play button would watch it, and says what the game itself made of it: whether the race
// stayed on every recorded checksum to the recording's end, and the coins and score the
// stored run ended with. Runs once per process (the game keeps its state in statics):
// highway-verify calls it in a child process the board server limits.
#include <cstdint>
#include <string>
#include <string_view>

namespace verify {

enum class Outcome {
  Completed,  // played to its end on every checksum
  Diverged,   // left the recorded checksums (or could not be played to its end)
  Damaged,    // not a recording of this game's format, or cut
  TooLong,    // more play than a board takes
};

struct ReplayResult {
  Outcome outcome = Outcome::Damaged;
  int64_t coins = 0;   // the stored run's coins as the replay ended it
  int64_t score = 0;   // its history score (the recording's own claim is recordedScore)
  int64_t recordedScore = 0;
  int32_t seed = 0;    // the generator's seed as the session began
  std::string car;
  double seconds = 0.0;  // run time the recording covers
  std::string why;       // for Diverged and Damaged
};

// `bytes` as the save keeps them for a stored run (its format: this game's, newest first).
ReplayResult checkRecording(std::string_view bytes);

const char* outcomeName(Outcome o);

}  // namespace verify
