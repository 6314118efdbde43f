#pragma once
// What /metrics shows, in the Prometheus text format: requests by route and status,
// request latencies as a histogram, the verification queue, verifications by outcome and
// the CPU time they took.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace board {

class Metrics {
 public:
  void request(const std::string& route, int status, double seconds);
  void verification(const std::string& outcome, double cpuSeconds, double playSeconds, int64_t peakRssKb = 0);
  void setQueue(int64_t pending) { queue_ = pending; }
  std::string text() const;
  // Replays so far: how many, their CPU seconds, the play seconds they proved, the most memory one took.
  struct Replays {
    uint64_t count = 0;
    double cpuSeconds = 0.0, playSeconds = 0.0;
    int64_t peakRssKb = 0;
  };
  Replays replays() const;

  static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 5.0};

 private:
  mutable std::mutex m_;
  std::map<std::pair<std::string, int>, uint64_t> requests_;
  std::map<std::string, std::array<uint64_t, kBuckets.size() + 1>> latency_;  // per route, +Inf last
  std::map<std::string, double> latencySum_;
  std::map<std::string, uint64_t> verifications_;
  double verifyCpu_ = 0.0, verifyPlay_ = 0.0;
  int64_t verifyPeakRssKb_ = 0;
  std::atomic<int64_t> queue_{0};
};

}  // namespace board
