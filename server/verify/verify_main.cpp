// highway-verify: reads one recording (the bytes the save keeps for a stored run) on stdin,
// replays it headless with the game's own code and prints one JSON line with what the
// game made of it. The board server runs it in a child process under CPU-time, memory and
// wall-clock limits; it writes nothing anywhere else.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "server/verify/replay_check.h"

namespace {
// The longest input a board takes, and a little more so that the refusal is the board's.
constexpr size_t kMaxInput = (1u << 20) + 1;
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::string a = argv[1];
    if (a == "--version") {
      std::cout << "highway " << HIGHWAY_VERSION << "\n";
      return 0;
    }
    std::cerr << "usage: highway-verify < RECORDING   (prints the verdict as JSON)\n       highway-verify --version\n";
    return 2;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0) {
      std::cerr << "highway-verify: cannot read stdin\n";
      return 2;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    if (bytes.size() > kMaxInput) break;
  }
  verify::ReplayResult r;
  if (bytes.size() > kMaxInput - 1) {
    r.outcome = verify::Outcome::TooLong;
    r.why = "larger than a board takes";
  } else {
    r = verify::checkRecording(bytes);
  }
  nlohmann::json out = {{"outcome", verify::outcomeName(r.outcome)},
                        {"coins", r.coins},
                        {"score", r.score},
                        {"recorded_score", r.recordedScore},
                        {"seed", r.seed},
                        {"car", r.car},
                        {"seconds", r.seconds},
                        {"why", r.why},
                        {"version", std::string("highway ") + HIGHWAY_VERSION}};
  // Whatever the game printed went to stderr; stdout holds the verdict alone.
  std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
  return std::cout ? 0 : 1;
}
