#pragma once
// Token buckets by key (an address, a player): `burst` requests at once, then `perMinute`
// on average. Keys not seen for a while are forgotten so the table stays small.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

struct RateLimit {
  double perMinute = 0.0;  // 0: no limit
  double burst = 1.0;
};

class RateLimiter {
 public:
  explicit RateLimiter(RateLimit limit) : limit_(limit) {}
  // True when a request of `key` may go now (and counts it).
  bool allow(const std::string& key, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
  // Seconds until the next request of `key` would be allowed (for Retry-After).
  int retryAfterSeconds() const;

 private:
  struct Bucket {
    double tokens = 0.0;
    std::chrono::steady_clock::time_point last;
  };
  RateLimit limit_;
  std::mutex m_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::chrono::steady_clock::time_point lastSweep_{};
};

}  // namespace board
