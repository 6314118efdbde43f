#pragma once
// The verifiers: threads that lease pending runs from the store, replay each in a limited
// child process (highway-verify) and record the verdict. Stateless between runs: any
// number of them, in any number of processes and machines, share one database.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/board/child_process.h"
#include "server/board/metrics.h"
#include "server/board/store.h"

namespace board {

struct VerifierSettings {
  int workers = 1;
  std::string program;         // highway-verify
  std::string gameVersion;     // what it proves ("highway 0.1.0")
  ChildLimits limits;
  int64_t leaseMs = 120000;    // longer than the wall-clock limit
  int maxAttempts = 3;
  int idlePollMs = 250;        // between looks at an empty queue
  std::string ownerPrefix;     // host:pid, to tell the leases apart
};

class VerifierPool {
 public:
  VerifierPool(Store& store, Metrics& metrics, VerifierSettings settings);
  ~VerifierPool();
  void start();
  // A run was just submitted here: an idle worker looks at once.
  void wake();
  // Stops claiming, ends the replays under way and hands their runs back.
  void stop();
  int64_t finished() const { return finished_; }

 private:
  void work(int index);
  bool verifyOne(const std::string& owner);
  void pause(int ms);

  Store& store_;
  Metrics& metrics_;
  VerifierSettings s_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stopping_{false};
  std::atomic<int64_t> finished_{0};
  std::mutex m_;
  std::condition_variable cv_;
  uint64_t wakes_ = 0;
};

}  // namespace board
