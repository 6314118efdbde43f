/*
 * Gathers counts and times of requests and replays and prints them as Prometheus text. One mutex
 * covers the maps and sums, so a scrape sees a request's count, bucket and time together; the
 * queue length is an atomic of its own, set without that lock. Latencies are stored per bucket and
 * only added up when the text is written, so recording a request touches a single bucket. The
 * values live in memory and start from zero with the object.
 */
#include "server/board/metrics.h"

#include <algorithm>
#include <sstream>

namespace board {

void Metrics::request(const std::string& route, int status, double seconds) {
  std::lock_guard lock(m_);
  ++requests_[{route, status}];
  auto& h = latency_[route];
  // Finds the first bound not below the time: 0.003 s lands in index 3 (0.005), and 7 s passes
  // every bound into the last slot, +Inf.
  size_t i = 0;
  while (i < kBuckets.size() && seconds > kBuckets[i]) ++i;
  ++h[i];
  latencySum_[route] += seconds;
}

void Metrics::verification(const std::string& outcome, double cpuSeconds, double playSeconds, int64_t peakRssKb) {
  std::lock_guard lock(m_);
  verifyPeakRssKb_ = std::max(verifyPeakRssKb_, peakRssKb);
  ++verifications_[outcome];
  verifyCpu_ += cpuSeconds;
  verifyPlay_ += playSeconds;
}

Metrics::Replays Metrics::replays() const {
  std::lock_guard lock(m_);
  Replays r;
  // Retries are left out of the count, yet the totals below include whatever was recorded with
  // them.
  for (const auto& [outcome, n] : verifications_)
    if (outcome != "retry") r.count += n;
  r.cpuSeconds = verifyCpu_;
  r.playSeconds = verifyPlay_;
  r.peakRssKb = verifyPeakRssKb_;
  return r;
}

std::string Metrics::text() const {
  std::lock_guard lock(m_);
  std::ostringstream o;
  o << "# HELP board_requests_total HTTP requests answered, by route and status.\n# TYPE board_requests_total counter\n";
  for (const auto& [key, n] : requests_)
    o << "board_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} " << n << "\n";
  o << "# HELP board_request_seconds Time to answer a request.\n# TYPE board_request_seconds histogram\n";
  for (const auto& [route, h] : latency_) {
    // Prometheus buckets count everything up to their bound: stored counts 2, 0, 1 print as 2, 2,
    // 3.
    uint64_t cumulative = 0;
    for (size_t i = 0; i < kBuckets.size(); ++i) {
      cumulative += h[i];
      o << "board_request_seconds_bucket{route=\"" << route << "\",le=\"" << kBuckets[i] << "\"} " << cumulative << "\n";
    }
    cumulative += h[kBuckets.size()];
    o << "board_request_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << cumulative << "\n";
    // at() finds the route, since request fills both maps under one lock.
    o << "board_request_seconds_sum{route=\"" << route << "\"} " << latencySum_.at(route) << "\n";
    o << "board_request_seconds_count{route=\"" << route << "\"} " << cumulative << "\n";
  }
  o << "# HELP board_queue_runs Runs waiting for verification.\n# TYPE board_queue_runs gauge\nboard_queue_runs " << queue_.load() << "\n";
  o << "# HELP board_verifications_total Replays finished, by outcome.\n# TYPE board_verifications_total counter\n";
  for (const auto& [outcome, n] : verifications_) o << "board_verifications_total{outcome=\"" << outcome << "\"} " << n << "\n";
  o << "# HELP board_verify_cpu_seconds_total CPU time of the replays.\n# TYPE board_verify_cpu_seconds_total counter\n"
    << "board_verify_cpu_seconds_total " << verifyCpu_ << "\n";
  o << "# HELP board_verify_play_seconds_total Run time the replays proved.\n# TYPE board_verify_play_seconds_total counter\n"
    << "board_verify_play_seconds_total " << verifyPlay_ << "\n";
  o << "# HELP board_verify_peak_rss_bytes The largest resident memory a replay reached.\n# TYPE board_verify_peak_rss_bytes gauge\n"
    << "board_verify_peak_rss_bytes " << verifyPeakRssKb_ * 1024 << "\n";
  return o.str();
}

}  // namespace board
