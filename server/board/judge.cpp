/*
 * Turns the result of one replay process into a verdict, testing from the outside in: whether the
 * process ran to its end, whether its output is readable JSON, whether the replay completed,
 * whether its numbers match the claim, and last whether a daily run used that day's seed. The
 * first test that fails decides the reason, and a retry is the one result without a verdict.
 * Nothing is stored here; the job and the child's result are only read.
 */
#include "server/board/judge.h"

#include <nlohmann/json.hpp>

#include "server/board/boards.h"

namespace board {

namespace {

Judgement reject(const char* why, std::string message, double play = 0.0) {
  Judgement j;
  Verdict v;
  v.reason = why;
  v.message = std::move(message);
  j.verdict = std::move(v);
  j.outcome = why;
  j.playSeconds = play;
  return j;
}

}  // namespace

std::string versionMessage(const std::string& theirs, const std::string& ours) {
  return "recorded with " + theirs + ", this board proves " + ours + " runs: update the game";
}

Judgement judge(const Job& job, const ChildResult& child, int maxAttempts) {
  if (!child.started || child.timedOut) {
    // The store's claim counts an attempt as it hands out the job, so the first has attempts 1:
    // with maxAttempts 3 the first two failures are retried and the third is rejected.
    if (job.attempts < maxAttempts) {
      Judgement j;
      j.outcome = "retry";
      j.log = child.started ? "the replay ran past its wall-clock limit; it goes back to the queue" : "the replay could not start: " + child.error;
      return j;
    }
    return reject(reason::kTooLong, "the replay did not finish within the verifier's limits");
  }
  if (child.cpuLimit) return reject(reason::kTooLong, "the replay needs more CPU time than the verifier's limit");
  // With exceptions off, bad JSON gives a discarded value, which the next test catches.
  const nlohmann::json out = nlohmann::json::parse(child.out, nullptr, false);
  if (child.signal != 0 || child.exitCode != 0 || out.is_discarded() || !out.is_object()) {
    auto j = reject(reason::kDamaged, "the recording could not be replayed");
    j.log = "the replay of run " + std::to_string(job.run) + " ended badly (exit " + std::to_string(child.exitCode) + ", signal " +
            std::to_string(child.signal) + "): " + child.errTail;
    return j;
  }
  const std::string outcome = out.value("outcome", "");
  const double play = out.value("seconds", 0.0);
  if (outcome == "damaged") return reject(reason::kDamaged, "the recording is damaged or cut short");
  if (outcome == "too_long") return reject(reason::kTooLong, "a board takes at most three hours of play in one recording", play);
  if (outcome != "completed") return reject(reason::kDiverged, "the replay went another way than the recorded run", play);
  // A missing number becomes -1, which no claim of zero or more equals.
  const int64_t coins = out.value("coins", int64_t{-1});
  const int64_t score = out.value("score", int64_t{-1});
  const int64_t recorded = out.value("recorded_score", int64_t{-1});
  if (coins != job.coins || score != job.score || recorded != job.score) {
    return reject(reason::kScoreDiffers,
                  "the replay ends with " + std::to_string(coins) + " coins and score " + std::to_string(score) + ", not the claimed " +
                      std::to_string(job.coins) + " coins and score " + std::to_string(job.score),
                  play);
  }
  if (auto b = parseBoard(job.board); b && b->daily) {
    // daily-2027-01-04 needs seed 20270104; a missing seed reads as 0, which no daily date gives.
    if (out.value("seed", int64_t{0}) != dailySeed(*b))
      return reject(reason::kWrongDay, "the run was not driven on the road of " + job.board.substr(6), play);
  }
  Judgement j;
  Verdict v;
  v.verified = true;
  v.coins = coins;
  v.score = score;
  v.car = out.value("car", "");
  j.verdict = std::move(v);
  j.outcome = "verified";
  j.playSeconds = play;
  return j;
}

}  // namespace board
