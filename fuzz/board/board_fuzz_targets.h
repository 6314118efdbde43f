#pragma once
// The board server's fuzz target: what a stranger can send it. Built as fuzz_board_run
// (scripts/fuzz.sh board_run); the board's tests replay tests/fuzz/board_run/.
#include <cstddef>
#include <cstdint>

namespace fuzz {

// The bytes as a POST /v1/runs body (JSON, base64) and as the recording a body carries,
// through the checks a verifier makes before it replays.
int boardRun(const uint8_t* data, size_t size);

}  // namespace fuzz
