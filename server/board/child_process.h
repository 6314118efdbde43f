#pragma once
// Runs a program in a child process with limits the kernel enforces: CPU seconds
// (RLIMIT_CPU), address space (RLIMIT_AS), no core files, and a wall-clock time after which
// the parent kills it. It gets `input` on stdin; its stdout is collected (up to a bound),
// the tail of its stderr kept for the log. Nothing of the parent's is inherited but the
// three standard streams.
#include <cstdint>
#include <string>
#include <vector>

namespace board {

struct ChildLimits {
  int cpuSeconds = 20;
  int64_t memoryBytes = 1ll << 30;  // 0: no limit (the sanitizers' shadow memory needs terabytes of address space)
  double wallSeconds = 60.0;
  size_t maxOutput = 1u << 16;
};

struct ChildResult {
  bool started = false;
  int exitCode = -1;    // when it exited
  int signal = 0;       // when a signal ended it
  bool timedOut = false;  // the wall clock ran out (it was killed)
  bool cpuLimit = false;  // SIGXCPU, or SIGKILL past the hard CPU limit
  double cpuSeconds = 0.0;
  int64_t peakRssKb = 0;
  std::string out, errTail;
  std::string error;  // why it could not start
};

ChildResult runLimited(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       const ChildLimits& limits);

// Asks every child of runLimited still running to end at once (shutdown).
void killRunningChildren();

}  // namespace board
