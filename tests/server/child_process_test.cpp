// The child the replays run in: its input arrives whole, its output comes back, and the
// kernel's limits and the wall clock end a replay that would not end.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "server/board/child_process.h"

namespace {

using namespace board;

TEST(BoardChildProcess, InputOutputAndEveryLimit) {
  const std::string big(3u << 20, 'r');  // past any pipe's buffer both ways
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    ChildLimits limits;
    bool timedOut, cpuLimit;
    int exitCode;
  };
  ChildLimits quick;
  quick.cpuSeconds = 1;
  quick.wallSeconds = 20.0;
  quick.maxOutput = 4u << 20;
  ChildLimits shortWall = quick;
  shortWall.wallSeconds = 0.3;
  ChildLimits smallMemory = quick;
  smallMemory.memoryBytes = 64ll << 20;
  const Case cases[] = {
      {"echoes a large input", {"-c", "cat"}, big, quick, false, false, 0},
      {"burns CPU", {"-c", "while :; do :; done"}, "", quick, false, true, -1},
      {"sleeps past the wall clock", {"-c", "sleep 30"}, "", shortWall, true, false, -1},
      // The shell's own child holds the output open: the kill must reach it too.
      {"its child sleeps past the wall clock", {"-c", "sleep 30; true"}, "", shortWall, true, false, -1},
      {"asks for more memory than it may", {"-c", "exec python3 -c 'b = bytearray(512 << 20)'"}, "", smallMemory, false, false, 1},
      {"fails", {"-c", "exit 3"}, "", quick, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    ChildResult r = runLimited("/bin/sh", c.args, c.input, c.limits);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), c.limits.wallSeconds + 5.0);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.timedOut, c.timedOut);
    EXPECT_EQ(r.cpuLimit, c.cpuLimit);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.errTail;
    if (!c.input.empty()) {
      EXPECT_EQ(r.out, c.input);
    }
  }
  ChildResult none = runLimited("/nonexistent/highway-verify", {}, "x", quick);
  EXPECT_EQ(none.exitCode, 127);
}

}  // namespace
