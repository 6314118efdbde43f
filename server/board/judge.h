#pragma once
// What a replay in the child process proves about a claimed run: the verdict that goes to
// the database, or "try again" when the machine, not the run, cut the replay short.
#include <optional>
#include <string>

#include "server/board/child_process.h"
#include "server/board/store.h"

namespace board {

// Rejection reasons, as GET /v1/runs/{id} gives them.
namespace reason {
inline constexpr const char* kDiverged = "diverged";          // left the recorded checksums
inline constexpr const char* kScoreDiffers = "score_differs";  // the replay's coins or score are not the claimed ones
inline constexpr const char* kVersion = "version";             // recorded with another game version
inline constexpr const char* kDamaged = "damaged";             // not a recording, cut, or the replay crashed on it
inline constexpr const char* kTooLong = "too_long";            // more than 3 h of play, or past the replay's limits
inline constexpr const char* kWrongDay = "wrong_day";          // a daily board's run not driven on that day's road
}  // namespace reason

struct Judgement {
  std::optional<Verdict> verdict;  // none: hand the run back and try again later
  std::string outcome;             // for the metrics: verified or the reason, or "retry"
  double playSeconds = 0.0;
  std::string log;                 // a line for the server's log when something was odd
};

// A wall-clock time-out or a child that could not start is retried until `attempts`
// reaches `maxAttempts`, then rejected as too long.
Judgement judge(const Job& job, const ChildResult& child, int maxAttempts);

// The sentence for another game version.
std::string versionMessage(const std::string& theirs, const std::string& ours);

}  // namespace board
