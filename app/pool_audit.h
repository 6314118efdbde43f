#pragma once
// Pool balance over a long run: at each race start (a start or restart) every pooled object
// of the race must be back in its pool; one left out is an object the race lost track of,
// and over hours a pool that keeps building new instances. The summary reports the checks.
#include <cstdint>
#include <string>

namespace app {

class PoolAudit {
 public:
  // Once per frame, after it completes.
  void afterFrame();

  int64_t checks() const { return checks_; }
  // Race starts at which some pooled object was still out of its pool.
  int64_t unbalanced() const { return unbalanced_; }
  // Instances all pools hold (in or out), at the last check.
  int64_t instances() const { return instances_; }
  // The pool and count of the first imbalance seen ("" when none).
  const std::string& firstImbalance() const { return first_; }

 private:
  int64_t lastRuns_ = 0;
  int64_t checks_ = 0, unbalanced_ = 0, instances_ = 0;
  std::string first_;
};

}  // namespace app
