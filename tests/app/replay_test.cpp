// A run recorded in a window (offscreen) replays headless to the same trace, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

}  // namespace
