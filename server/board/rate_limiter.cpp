/*
 * Buckets refill lazily: no timer runs, and with a limit set allow credits the time since the
 * key's last call, then spends one token if a whole one is there. One mutex guards the table and
 * the sweep time.
 */
#include "server/board/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace board {

bool RateLimiter::allow(const std::string& key, std::chrono::steady_clock::time_point now) {
  if (limit_.perMinute <= 0.0) return true;
  const double perSecond = limit_.perMinute / 60.0;
  std::lock_guard lock(m_);
  if (now - lastSweep_ > std::chrono::minutes(1)) {
    // A bucket that has filled up again is the same as no bucket.
    const double full = limit_.burst / perSecond;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      if (std::chrono::duration<double>(now - it->second.last).count() > full) it = buckets_.erase(it);
      else ++it;
    }
    lastSweep_ = now;
  }
  auto [it, fresh] = buckets_.try_emplace(key);
  Bucket& b = it->second;
  if (fresh) {
    b.tokens = limit_.burst;
  } else {
    const double dt = std::chrono::duration<double>(now - b.last).count();
    // At 60 a minute with a burst of 5, 2 tokens left 1.5 s ago count as 3.5 now.
    b.tokens = std::min(limit_.burst, b.tokens + std::max(0.0, dt) * perSecond);
  }
  b.last = now;
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

int RateLimiter::retryAfterSeconds() const {
  if (limit_.perMinute <= 0.0) return 0;
  return static_cast<int>(std::ceil(60.0 / limit_.perMinute));
}

}  // namespace board
