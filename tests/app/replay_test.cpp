// A run recorded in a window (offscreen) replays headless to the same trace, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_binary.h"
#include "support/temp_store.h"

namespace {

using testsupport::runHighway;
using testsupport::slurp;

TEST(Replay, RecordedWindowRunReplaysToTheSameTrace) {
  testsupport::TempDir dir;
  dir.make("replay");
  const std::string save = "--save " + dir.prefsFile();
  auto path = [&](const char* name) { return (dir.path() / name).string(); };
  // A save with history: the recording must carry the settings it started from.
  std::ofstream(path("first.txt")) << "4 click SetBtn\n4.2 click MusicBtn\n4.4 click Control_01EnableBtn\n4.6 click BackBtn\n";
  auto first = runHighway("--headless --seconds 5 --script " + path("first.txt") + " " + save);
  ASSERT_EQ(first.status, 0) << first.out;

  // In the window: menus, the race, keys, a tilt, a tap, a host callback with a spaced argument.
  // A window's clock is real time: the hall comes up after about 4 s in a sanitizer build.
  std::ofstream(path("play.txt")) << "8 click SetBtn\n8.2 click BackBtn\n8.4 click PlayBtn\n"
                                     "11 key Left down\n11.5 key Left up\n11.6 key Right down\n12 key Right up\n"
                                     "12.2 tilt 0.4\n12.4 touch 270 480\n12.5 untouch\n12.6 host disPoPLeaderBoardResult You%20rank%201st\n";
  auto rec = runHighway("--seconds 13 --size 1170x540 --script " + path("play.txt") + " --record " + path("run.rec") + " --trace " + path("a.jsonl") + " " + save);
  if (rec.status == 1 && rec.out.find("cannot open the window") != std::string::npos) GTEST_SKIP() << rec.out;
  ASSERT_EQ(rec.status, 0) << rec.out;
  const std::string recording = slurp(path("run.rec"));
  EXPECT_NE(recording.find("#! pref Trivox_music int 0"), std::string::npos) << "the settings it started from";
  EXPECT_NE(recording.find("#! screen 1170 540"), std::string::npos) << "the window's size";
  EXPECT_NE(recording.find(" click PlayBtn"), std::string::npos);
  EXPECT_NE(recording.find(" key Left down"), std::string::npos);
  EXPECT_NE(recording.find(" touch 270 480 0"), std::string::npos);
  EXPECT_NE(recording.find(" host didPopLeaderBoardClassicSuccess"), std::string::npos) << "the host's own answer";

  auto before = slurp(dir.prefsFile());
  auto rep = runHighway("--replay " + path("run.rec") + " --trace " + path("b.jsonl"));
  ASSERT_EQ(rep.status, 0) << rep.out;
  const std::string a = slurp(path("a.jsonl")), b = slurp(path("b.jsonl"));
  ASSERT_FALSE(a.empty());
  EXPECT_GT(std::count(a.begin(), a.end(), '\n'), 100);
  EXPECT_NE(a.find("\"scene\":\"Scene_Game\""), std::string::npos) << "the recording never reached the race";
  EXPECT_TRUE(a == b) << "the replay's trace differs from the recorded run's";
  EXPECT_EQ(slurp(dir.prefsFile()), before) << "a replay must not touch the player's save";
  dir.remove();
}

// The bug-report recipe where a bug is likeliest: a window session that watched a stored
// run (fast, paused, left) and then raced again replays to the same trace. The recording
// carries the stored runs, and what the player did while watching is recorded at the
// process's own run time, which never goes back.
TEST(Replay, AWindowSessionThatWatchedAStoredRunReplaysToTheSameTrace) {
  testsupport::TempDir dir;
  dir.make("replay_watch");
  const std::string save = "--save " + dir.prefsFile();
  auto path = [&](const char* name) { return (dir.path() / name).string(); };
  std::ofstream(path("first.txt")) << "4 click PlayBtn\n12 key Left down\n19.5 click CancelBtn\n20 click MenuBtn\n20.1 key Left up\n";
  auto first = runHighway("--headless --seconds 22 --seed 5 --script " + path("first.txt") + " " + save);
  ASSERT_EQ(first.status, 0) << first.out;

  std::ofstream(path("play.txt")) << "8 click RecordsBtn\n9 click WatchBtn\n14 key 2 down\n14.1 key 2 up\n15 key Space down\n"
                                     "15.1 key Space up\n16 click ReplayPauseBtn\n18 click ReplaySpeedBtn\n19 touch 240 496\n"
                                     "19.1 untouch\n21 click BackBtn\n22 click PlayBtn\n25 key Right down\n";
  // The race after the watch loads at the paced count (a step a frame): room for a slow machine.
  auto rec = runHighway("--seconds 45 --script " + path("play.txt") + " --record " + path("run.rec") + " --trace " + path("a.jsonl") + " " + save);
  if (rec.status == 1 && rec.out.find("cannot open the window") != std::string::npos) GTEST_SKIP() << rec.out;
  ASSERT_EQ(rec.status, 0) << rec.out;
  const std::string recording = slurp(path("run.rec"));
  EXPECT_NE(recording.find("#! run 0 "), std::string::npos) << "the stored run the session watched";
  EXPECT_NE(recording.find(" click ReplayPauseBtn"), std::string::npos);

  auto rep = runHighway("--replay " + path("run.rec") + " --trace " + path("b.jsonl"));
  ASSERT_EQ(rep.status, 0) << rep.out;
  const std::string a = slurp(path("a.jsonl")), b = slurp(path("b.jsonl"));
  // The session watched the run (the trace's clock goes back to the run's own) and raced
  // again afterwards.
  long last = -1;
  bool wentBack = false;
  size_t raceAfter = std::string::npos;
  std::istringstream in(a);
  for (std::string l; std::getline(in, l);) {
    const long frame = std::stol(l.substr(l.find(':') + 1));
    if (frame <= last) wentBack = true;
    last = frame;
    if (wentBack && l.find("\"scene\":\"Scene_UI\"") != std::string::npos) raceAfter = 0;
    if (raceAfter == 0 && l.find("\"state\":\"Play\"") != std::string::npos) raceAfter = 1;
  }
  EXPECT_TRUE(wentBack) << "the session never watched the stored run";
  EXPECT_EQ(raceAfter, 1u) << "the session never raced after the watch";
  EXPECT_TRUE(a == b) << "the replay's trace differs from the recorded session's";
  dir.remove();
}

}  // namespace
