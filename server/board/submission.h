#pragma once
// The body of POST /v1/runs, checked before anything is stored:
//   {"board": "classic", "version": "highway 0.1.0", "coins": N, "score": N,
//    "recording": "<base64 of the bytes the save keeps for the run>"}
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "server/board/api_error.h"

namespace board {

inline constexpr size_t kMaxBodyBytes = 2u << 20;       // 2 MiB
inline constexpr size_t kMaxRecordingBytes = 1u << 20;  // 1 MiB
inline constexpr int64_t kMaxClaim = 1000000000;        // coins and score beyond this are no run

struct Submission {
  std::string board, version;
  int64_t coins = 0, score = 0;
  std::string recording;
};

// `today`: the UTC day number now; a daily board of a later day is refused.
std::variant<Submission, ApiError> parseSubmission(std::string_view body, int64_t today);

}  // namespace board
