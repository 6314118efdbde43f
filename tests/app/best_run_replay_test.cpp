// Runs played headless are stored with the ten best, and --replay-best plays one back to
// the very trace it had, frame by frame, without changing a byte of the save.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/run_binary.h"
#include "support/temp_store.h"

namespace {

using testsupport::runHighway;
using testsupport::slurp;

// Trace lines of the race by frame number, without the per-process crash count.
std::map<long, std::string> raceFrames(const std::string& trace) {
  std::map<long, std::string> out;
  std::istringstream in(trace);
  for (std::string l; std::getline(in, l);) {
    if (l.find("\"scene\":\"Scene_Game\"") == std::string::npos || l.find("\"state\"") == std::string::npos) continue;
    const long frame = std::stol(l.substr(l.find(':') + 1));
    const size_t c = l.find(",\"crashes\":");
    if (c != std::string::npos) l.erase(c, l.find(',', c + 1) - c);
    out[frame] = l;
  }
  return out;
}

struct Case {
  const char* name;
  int seed;
  const char* script;  // from the hall: a race, driven into the side, left from the game-over window
};

TEST(BestRunReplay, StoredRunReplaysToItsTraceAndLeavesTheSave) {
  const Case cases[] = {
      {"into_the_side", 5, "4 click PlayBtn\n12 key Left down\n19.5 click CancelBtn\n20 click MenuBtn\n"},
      {"pause_shield_fog", 11,
       "4 click PlayBtn\n11 click PauseBtn\n12 click ResumeBtn\n13 click ProtectBtn\n15 click WudengBtn\n"
       "16 key Right down\n22 click CancelBtn\n22.5 click MenuBtn\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    dir.make(std::string("bestrun_") + c.name);
    auto path = [&](const char* name) { return (dir.path() / name).string(); };
    std::ofstream(path("play.txt")) << c.script;
    auto played = runHighway("--headless --seconds 36 --seed " + std::to_string(c.seed) + " --script " + path("play.txt") +
                             " --trace " + path("a.jsonl") + " --save " + dir.prefsFile());
    ASSERT_EQ(played.status, 0) << played.out;
    const std::string before = slurp(dir.prefsFile());
    auto replayed = runHighway("--replay-best 1 --trace " + path("b.jsonl") + " --save " + dir.prefsFile());
    ASSERT_EQ(replayed.status, 0) << replayed.out;
    EXPECT_EQ(slurp(dir.prefsFile()), before) << "watching must not change the save";

    const auto a = raceFrames(slurp(path("a.jsonl"))), b = raceFrames(slurp(path("b.jsonl")));
    ASSERT_GT(b.size(), 300u) << "the replay played too little of the run";
    size_t same = 0;
    for (const auto& [frame, line] : b) {
      auto it = a.find(frame);
      ASSERT_NE(it, a.end()) << "frame " << frame << " was never played";
      EXPECT_EQ(it->second, line) << "frame " << frame;
      if (it->second != line) break;
      ++same;
    }
    EXPECT_EQ(same, b.size());
    dir.remove();
  }
}

TEST(BestRunReplay, RefusesWhatIsNotThere) {
  testsupport::TempDir dir;
  dir.make("bestrun_none");
  auto r = runHighway("--replay-best 3 --save " + dir.prefsFile());
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("--replay-best 3"), std::string::npos) << r.out;
  auto bad = runHighway("--replay-best 11 --save " + dir.prefsFile());
  EXPECT_EQ(bad.status, 2) << bad.out;
  dir.remove();
}

}  // namespace
