#include "server/board/verifier_pool.h"

#include <chrono>
#include <iostream>

#include "server/board/judge.h"

namespace board {

namespace {
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

VerifierPool::VerifierPool(Store& store, Metrics& metrics, VerifierSettings settings)
    : store_(store), metrics_(metrics), s_(std::move(settings)) {}

VerifierPool::~VerifierPool() { stop(); }

void VerifierPool::start() {
  for (int i = 0; i < s_.workers; ++i) threads_.emplace_back([this, i] { work(i); });
}

void VerifierPool::wake() {
  {
    std::lock_guard lock(m_);
    ++wakes_;
  }
  cv_.notify_one();
}

void VerifierPool::stop() {
  if (threads_.empty()) return;
  stopping_ = true;
  cv_.notify_all();
  killRunningChildren();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void VerifierPool::pause(int ms) {
  std::unique_lock lock(m_);
  const uint64_t seen = wakes_;
  cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_ || wakes_ != seen; });
}

void VerifierPool::work(int index) {
  const std::string owner = s_.ownerPrefix + "/" + std::to_string(index);
  while (!stopping_) {
    bool didOne = false;
    try {
      didOne = verifyOne(owner);
    } catch (const StoreError& e) {
      std::cerr << "highway-board: verifier: " << e.what() << "\n";
      pause(1000);  // the database is away: wait, then look again
    }
    if (!didOne) pause(s_.idlePollMs);
  }
  // A replay cut short by the shutdown was not tried: its run goes back unharmed.
  try {
    store_.releaseAll(owner);
  } catch (const StoreError& e) {
    std::cerr << "highway-board: verifier: leases of " << owner << " not handed back (they run out by themselves): " << e.what() << "\n";
  }
}

bool VerifierPool::verifyOne(const std::string& owner) {
  auto job = store_.claim(owner, nowMs(), s_.leaseMs);
  if (!job) return false;
  if (job->version != s_.gameVersion) {
    // Submitted through an API of another game version: a verifier of that version proves it.
    store_.release(job->run, owner);
    pause(s_.idlePollMs * 4);
    return false;
  }
  ChildResult child = runLimited(s_.program, {}, job->recording, s_.limits);
  if (stopping_) return true;  // handed back, untried, as the worker ends
  Judgement j = judge(*job, child, s_.maxAttempts);
  if (!j.log.empty()) std::cerr << "highway-board: run " << job->run << ": " << j.log << "\n";
  metrics_.verification(j.outcome, child.cpuSeconds, j.playSeconds, child.peakRssKb);
  if (!j.verdict) {
    store_.release(job->run, owner);
    return true;
  }
  if (store_.finish(job->run, owner, *j.verdict, nowMs())) ++finished_;
  return true;
}

}  // namespace board
