// Leaving a watched run, in every way and at every moment, gives the game back as it was:
// the records window comes back, the next race counts down and drives, no history entry
// is added and the save holds exactly what it would hold had no run been watched.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_store.h"

namespace {

using testsupport::runHighway;
using testsupport::slurp;

struct Line {
  long frame = 0;
  double t = 0.0;
  std::string scene, state, window;
  double speed = 0.0;
};

std::string field(const std::string& l, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const size_t at = l.find(key);
  if (at == std::string::npos) return {};
  size_t b = at + key.size(), e = b;
  if (l[b] == '"') {
    e = l.find('"', b + 1);
    return l.substr(b + 1, e - b - 1);
  }
  while (e < l.size() && l[e] != ',' && l[e] != '}') ++e;
  return l.substr(b, e - b);
}

std::vector<Line> readTrace(const std::string& text) {
  std::vector<Line> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    Line x;
    x.frame = std::stol(field(l, "frame"));
    x.t = std::stod(field(l, "t"));
    x.scene = field(l, "scene");
    x.state = field(l, "state");
    x.window = field(l, "window");
    const std::string speed = field(l, "speed");
    x.speed = speed.empty() ? 0.0 : std::stod(speed);
    out.push_back(x);
  }
  return out;
}

struct Case {
  const char* name;
  // Script lines from the records window's play button on (the stored run is watched from
  // 5 s of run time; its session's clock starts 1 s behind the process's).
  const char* leave;
  double leftAt;               // run time by which the replay has been left
  const char* lastState;       // the watched run's state in its last frame shown
  const char* lastWindow;
};

TEST(WatchedRunLeave, EveryWayAtEveryMomentGivesTheNextRaceBack) {
  testsupport::TempDir dir;
  dir.make("watch_leave");
  auto path = [&](const std::string& name) { return (dir.path() / name).string(); };
  // The stored run: a 10 s pause with Escape, a crash at about 87 s, the rate dialog turned
  // down, game over, back to the hall.
  std::ofstream(path("play.txt")) << "4 click PlayBtn\n15 key Escape down\n15.05 key Escape up\n25 key Escape down\n"
                                     "25.05 key Escape up\n99 click CancelBtn\n101 click MenuBtn\n";
  auto played = runHighway("--headless --seconds 104 --seed 1 --script " + path("play.txt") + " --save " + path("stored.sqlite3") + " --summary");
  ASSERT_EQ(played.status, 0) << played.out;
  ASSERT_NE(played.out.find("\"history\":1"), std::string::npos) << played.out;

  // The replay shows the pause and the windows at x8: the pause from about 16.1 s to 17.3 s
  // of run time, the rate dialog from about 81.5 s to 82.7 s, the run ends at about 82.9 s.
  const Case cases[] = {
      {"escape_in_the_countdown", "8 key Escape down\n8.05 key Escape up\n", 8.05, "Tutorial", "none"},
      {"pad_back_while_driving", "12 pad 16 0 0 0 0 0 0\n12.1 pad 0 0 0 0 0 0 0\n", 12.1, "Play", "none"},
      {"red_button_in_the_recorded_pause", "16.6 click ReplayLeaveBtn\n", 16.6, "Pause", "pause"},
      {"finger_on_the_red_button_in_the_rate_dialog", "82 touch 240 496\n82.05 untouch\n", 82.05, "Over", "rate"},
      {"escape_at_x4", "9 key 4 down\n9.05 key 4 up\n10.5 key Escape down\n10.55 key Escape up\n", 10.55, "Play", "none"},
      {"escape_in_the_recorded_game_over", "82.8 key Escape down\n82.85 key Escape up\n", 82.85, "Over", "gameover"},
      {"the_runs_end", "", 84.0, "Over", "gameover"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double back = c.leftAt + 2.0, play = back + 1.0;
    std::ostringstream watch, control;
    watch << "4 click RecordsBtn\n5 click WatchBtn\n" << c.leave << back << " click BackBtn\n";
    control << "4 click RecordsBtn\n" << back << " click BackBtn\n";
    std::ofstream(path("watch.txt")) << watch.str();
    std::ofstream(path("control.txt")) << control.str();
    std::ofstream(path("watch_play.txt")) << watch.str() << play << " click PlayBtn\n";
    const std::string until = " --seconds " + std::to_string(back + 0.5);
    // The save as the hall leaves it with and without the watch.
    std::filesystem::copy_file(path("stored.sqlite3"), path("a.sqlite3"), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(path("stored.sqlite3"), path("b.sqlite3"), std::filesystem::copy_options::overwrite_existing);
    auto a = runHighway("--headless --seed 2 --script " + path("control.txt") + until + " --save " + path("a.sqlite3"));
    ASSERT_EQ(a.status, 0) << a.out;
    auto b = runHighway("--headless --seed 2 --script " + path("watch.txt") + until + " --save " + path("b.sqlite3") + " --trace " + path("b.jsonl"));
    ASSERT_EQ(b.status, 0) << b.out;
    EXPECT_EQ(b.out.find("different way"), std::string::npos) << "leaving is not a divergence: " << b.out;
    EXPECT_TRUE(slurp(path("a.sqlite3")) == slurp(path("b.sqlite3"))) << "watching and leaving changed the save";
    // Where the replay was left, and that it was the records window that came back.
    const auto lines = readTrace(slurp(path("b.jsonl")));
    size_t lastShown = 0;
    bool backInHall = false;
    for (size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].scene == "Scene_UI" && lines[i - 1].scene == "Scene_Game") {
        lastShown = i - 1;
        backInHall = true;
      }
    }
    ASSERT_TRUE(backInHall);
    EXPECT_EQ(lines[lastShown].state, c.lastState) << "frame " << lines[lastShown].frame;
    EXPECT_EQ(lines[lastShown].window, c.lastWindow) << "frame " << lines[lastShown].frame;
    EXPECT_LE(lines.back().t, back + 0.5 + 1e-6) << "run time goes on from the process's own clock";

    // PLAY: the next race counts down and drives.
    std::filesystem::copy_file(path("stored.sqlite3"), path("c.sqlite3"), std::filesystem::copy_options::overwrite_existing);
    auto p = runHighway("--headless --seed 2 --script " + path("watch_play.txt") + " --seconds " + std::to_string(play + 14.0) +
                        " --save " + path("c.sqlite3") + " --trace " + path("c.jsonl") + " --summary");
    ASSERT_EQ(p.status, 0) << p.out;
    EXPECT_NE(p.out.find("\"history\":1,"), std::string::npos) << "the watch added a history entry: " << p.out;
    EXPECT_NE(p.out.find("\"runs\":1,"), std::string::npos) << "the watched runs are not the player's: " << p.out;
    bool counted = false, drove = false;
    for (const Line& l : readTrace(slurp(path("c.jsonl")))) {
      if (l.t <= play || l.scene != "Scene_Game") continue;
      counted = counted || l.state == "Tutorial";
      drove = drove || (counted && l.state == "Play" && l.speed > 5.0);
    }
    EXPECT_TRUE(counted) << "the next race never counted down";
    EXPECT_TRUE(drove) << "the next race never drove";
  }
  dir.remove();
}

// A run begun with Restart is shown once the runs before it in its session have been
// simulated unseen, 2000 frames a shown frame; the back key leaves during that too.
TEST(WatchedRunLeave, TheBackKeyLeavesWhileTheEarlierRunsAreSimulated) {
  testsupport::TempDir dir;
  dir.make("watch_leave_ahead");
  auto path = [&](const std::string& name) { return (dir.path() / name).string(); };
  // A first run of about 2900 frames (a 35 s pause in it) and a low score, then the best
  // run, begun with Restart and ended with Restart from the pause window.
  std::ofstream(path("play.txt")) << "4 click PlayBtn\n10 key Escape down\n10.05 key Escape up\n45 key Escape down\n"
                                     "45.05 key Escape up\n46 key Left down\n54 click CancelBtn\n55 click RestartBtn\n"
                                     "55.1 key Left up\n80 click PauseBtn\n81 click RestartBtn\n";
  auto played = runHighway("--headless --seconds 83 --seed 7 --script " + path("play.txt") + " --save " + path("stored.sqlite3"));
  ASSERT_EQ(played.status, 0) << played.out;
  struct Case {
    const char* name;
    const char* escape;     // the race is up at 6.7 s, its first shown frame at 6.7167
    bool someSimulated;     // frames of the first run were simulated before it was left
  };
  const Case cases[] = {{"before_its_first_frame", "6.71", false}, {"amid_the_earlier_run", "6.72", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(path("stored.sqlite3"), path("s.sqlite3"), std::filesystem::copy_options::overwrite_existing);
    std::ofstream(path("watch.txt")) << "4 click RecordsBtn\n5 click WatchBtn\n" << c.escape
                                     << " key Escape down\n6.8 key Escape up\n9 click BackBtn\n10 click PlayBtn\n";
    auto r = runHighway("--headless --seed 2 --seconds 24 --script " + path("watch.txt") + " --save " + path("s.sqlite3") +
                        " --trace " + path("t.jsonl"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto lines = readTrace(slurp(path("t.jsonl")));
    bool simulated = false, left = false, drove = false;
    double lastWatched = 0.0;
    for (size_t i = 1; i < lines.size(); ++i) {
      const Line& l = lines[i];
      if (l.scene == "Scene_UI" && lines[i - 1].scene == "Scene_Game") left = true;
      if (!left && l.scene == "Scene_Game" && !l.state.empty()) {
        simulated = true;
        lastWatched = l.t;
      }
      if (left && l.scene == "Scene_Game" && l.state == "Play" && l.speed > 5.0) drove = true;
    }
    EXPECT_TRUE(left) << "the records window never came back";
    EXPECT_EQ(simulated, c.someSimulated);
    EXPECT_LT(lastWatched, 55.0) << "the first run was still being simulated when it was left";
    EXPECT_TRUE(drove) << "the next race never drove";
  }
  dir.remove();
}

}  // namespace
