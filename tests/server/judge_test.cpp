// From what the replay in the child said (or how the child ended) to the verdict: only a
// replay that played to its end with the claimed coins and score, on the right day's road
// for a daily board, is a proof; the machine's own trouble is retried, not held against
// the run.
#include <gtest/gtest.h>

#include <csignal>

#include "server/board/judge.h"

namespace {

using namespace board;

// A child that ended by itself with status 0, leaving its output as the only evidence. The crashed
// and failed children below start from this and change how they ended.
ChildResult exited(std::string out) {
  ChildResult c;
  c.started = true;
  c.exitCode = 0;
  c.out = std::move(out);
  return c;
}

// coins and score are what the replay reached; recorded is the score the recording states about
// itself. They are separate so that a case can make them disagree. The default seed 5 is no date,
// which a classic board accepts.
std::string replay(const char* outcome, int coins, int score, int recorded, int seed = 5) {
  return std::string("{\"outcome\":\"") + outcome + "\",\"coins\":" + std::to_string(coins) + ",\"score\":" + std::to_string(score) +
         ",\"recorded_score\":" + std::to_string(recorded) + ",\"seed\":" + std::to_string(seed) +
         ",\"car\":\"Meteor\",\"seconds\":61.5,\"why\":\"\"}\n";
}

TEST(BoardJudge, OnlyAFullReplayWithTheClaimedFiguresIsVerified) {
  ChildResult timedOut;
  timedOut.started = true;
  timedOut.timedOut = true;
  timedOut.signal = SIGKILL;
  // No process exists here, so only the error is set and started keeps its default.
  ChildResult notStarted;
  notStarted.error = "fork: no memory";
  ChildResult cpu;
  cpu.started = true;
  cpu.signal = SIGXCPU;
  cpu.cpuLimit = true;
  ChildResult crashed = exited("");
  // An exit code of -1 goes with a child ended by a signal, as in the results of runLimited.
  crashed.exitCode = -1;
  crashed.signal = SIGSEGV;
  ChildResult failed = exited("");
  failed.exitCode = 1;

  struct Case {
    const char* what;
    std::string board;
    int attempts;
    ChildResult child;
    const char* outcome;  // verified, retry, or the rejection reason
  };
  // The claim is 17 coins and 2182 points in every row, so a row differs only in board, attempt or
  // child. Figures that match are not enough: a recorded score of 9999, an unknown outcome or the
  // seed 20270103 on the board of January 4 each reject the run. The CPU limit is final at once,
  // because it measures the replay's own work. The wall clock and a failed start may be the
  // machine's doing, so attempts 1 and 2 give a retry and attempt 3 gives too_long.
  const Case cases[] = {
      {"a full replay with the claimed figures", "classic", 1, exited(replay("completed", 17, 2182, 2182)), "verified"},
      {"one coin more claimed", "classic", 1, exited(replay("completed", 16, 2182, 2182)), "score_differs"},
      {"a higher score claimed than replayed", "classic", 1, exited(replay("completed", 17, 2100, 2100)), "score_differs"},
      {"the recording's own score is not the claim", "classic", 1, exited(replay("completed", 17, 2182, 9999)), "score_differs"},
      {"left the checksums", "classic", 1, exited(replay("diverged", 0, 0, 2182)), "diverged"},
      {"an unknown outcome", "classic", 1, exited(replay("sideways", 17, 2182, 2182)), "diverged"},
      {"not a recording", "classic", 1, exited(replay("damaged", 0, 0, 0)), "damaged"},
      {"too much play", "classic", 1, exited(replay("too_long", 0, 0, 0)), "too_long"},
      {"today's road on today's board", "daily-2027-01-04", 1, exited(replay("completed", 17, 2182, 2182, 20270104)), "verified"},
      {"another day's road", "daily-2027-01-04", 1, exited(replay("completed", 17, 2182, 2182, 20270103)), "wrong_day"},
      {"a crash of the replay", "classic", 1, crashed, "damaged"},
      {"a failed replay", "classic", 1, failed, "damaged"},
      {"not JSON", "classic", 1, exited("hello\n"), "damaged"},
      {"past the CPU limit", "classic", 1, cpu, "too_long"},
      {"past the wall clock, first try", "classic", 1, timedOut, "retry"},
      {"past the wall clock, last try", "classic", 3, timedOut, "too_long"},
      {"no child, first try", "classic", 2, notStarted, "retry"},
      {"no child, last try", "classic", 3, notStarted, "too_long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Job job;
    job.run = 7;
    job.board = c.board;
    job.coins = 17;
    job.score = 2182;
    job.attempts = c.attempts;
    // The 3 is the number of attempts allowed; a job whose attempts have reached it gets a verdict
    // instead of another try.
    Judgement j = judge(job, c.child, 3);
    EXPECT_EQ(j.outcome, c.outcome);
    const std::string want = c.outcome;
    if (want == "retry") {
      // A retry carries no verdict, so the case must stop here, before the checks that dereference
      // it.
      EXPECT_FALSE(j.verdict);
      continue;
    }
    ASSERT_TRUE(j.verdict);
    EXPECT_EQ(j.verdict->verified, want == "verified");
    if (want == "verified") {
      EXPECT_EQ(j.verdict->coins, 17);
      EXPECT_EQ(j.verdict->score, 2182);
      EXPECT_EQ(j.verdict->car, "Meteor");
    } else {
      EXPECT_EQ(j.verdict->reason, want);
      // The wording is left free, but a rejection must come with some explanation beside its
      // reason code.
      EXPECT_FALSE(j.verdict->message.empty());
    }
  }
}

}  // namespace
