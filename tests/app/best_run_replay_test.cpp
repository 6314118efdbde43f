// Runs played headless are stored with the ten best, and --replay-best plays one back to
// the very trace it had, frame by frame, without changing a byte of the save.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iostream>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// The bytes of the recording stored for history row `place`, 0 when there is none.
long storedBytes(const std::string& file, int place) {
  sqlite3* db = nullptr;
  long n = 0;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT length(r.data) FROM run_places p JOIN recordings r ON r.id = p.recording WHERE p.place = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_int(st, 1, place);
      if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

struct Case {
  const char* name;
  int seed;
  int seconds;
  const char* script;  // from the hall: one race session, left for the hall at its end
  int stored;          // history rows it leaves, each with a recording
  // Trace texts the replayed frames must hold, so the case covers what it claims.
  std::vector<const char*> mustShow;
};

TEST(BestRunReplay, EveryStoredRunReplaysToItsTraceAndLeavesTheSave) {
  const Case cases[] = {
      {"into_the_side", 5, 36, "4 click PlayBtn\n12 key Left down\n19.5 click CancelBtn\n20 click MenuBtn\n", 1,
       {"\"state\":\"Crash\""}},
      {"pause_shield_fog", 11, 36,
       "4 click PlayBtn\n11 click PauseBtn\n12 click ResumeBtn\n13 click ProtectBtn\n15 click WudengBtn\n"
       "16 key Right down\n22 click CancelBtn\n22.5 click MenuBtn\n",
       1, {"\"window\":\"pause\""}},
      // The second run begins with Restart: it stands on the first one's routines and scene.
      {"restart", 7, 50,
       "4 click PlayBtn\n12 key Left down\n19.5 click CancelBtn\n20 click RestartBtn\n20.1 key Left up\n"
       "30 key Right down\n40 click MenuBtn\n",
       2, {"\"state\":\"Crash\""}},
      // Shields carry the car over a boost and a slow strip; game over, a repair, a crash
      // into the side, a restart from the game-over window, a second run.
      {"repair_boost_slow", 8, 108,
       "4 click PlayBtn\n9 click ProtectBtn\n19.6 click ProtectBtn\n30.2 click ProtectBtn\n35 click WudengBtn\n"
       "40.8 click ProtectBtn\n44 click PauseBtn\n45 click ResumeBtn\n64.5 click CancelBtn\n65.5 click RepaireBtn\n"
       "77 key Left down\n84 click RestartBtn\n99 click MenuBtn\n",
       2, {"\"roadEx\":\"accelerate\"", "\"roadEx\":\"decelerate\"", "\"state\":\"Recover\"", "\"window\":\"pause\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    dir.make(std::string("bestrun_") + c.name);
    auto path = [&](std::string name) { return (dir.path() / name).string(); };
    std::ofstream(path("play.txt")) << c.script;
    auto played = runHighway("--headless --seconds " + std::to_string(c.seconds) + " --seed " + std::to_string(c.seed) +
                             " --script " + path("play.txt") + " --trace " + path("a.jsonl") + " --save " + dir.prefsFile());
    ASSERT_EQ(played.status, 0) << played.out;
    const std::string before = slurp(dir.prefsFile());
    const auto a = raceFrames(slurp(path("a.jsonl")));
    // Small: the best run's recording (its session up to its end) is its start (the saved
    // values, the race's statics, the pooled cars' looks: under two kilobytes) and a few
    // hundred bytes a minute.
    const double minutes = static_cast<double>(a.size()) / 60.0 / 60.0;
    const long bytes = storedBytes(dir.prefsFile(), 0);
    std::cout << "[ size     ] " << c.name << ": " << bytes << " bytes for " << minutes << " minutes of race\n";
    EXPECT_LT(static_cast<double>(bytes), 2048.0 + 2048.0 * minutes);
    for (int rank = 1; rank <= c.stored; ++rank) {
      const std::string n = std::to_string(rank);
      SCOPED_TRACE(std::string("rank ").append(n));
      const std::string trace = path(std::string("b").append(n).append(".jsonl"));
      auto replayed = runHighway(std::string("--replay-best ").append(n).append(" --trace ").append(trace).append(" --save ").append(dir.prefsFile()));
      ASSERT_EQ(replayed.status, 0) << replayed.out;
      EXPECT_EQ(slurp(dir.prefsFile()), before) << "watching must not change the save";
      const auto b = raceFrames(slurp(trace));
      ASSERT_GT(b.size(), 300u) << "the replay played too little of the run";
      size_t same = 0;
      std::string all;
      for (const auto& [frame, line] : b) {
        auto it = a.find(frame);
        ASSERT_NE(it, a.end()) << "frame " << frame << " was never played";
        EXPECT_EQ(it->second, line) << "frame " << frame;
        if (it->second != line) break;
        ++same;
        all += line;
      }
      EXPECT_EQ(same, b.size());
      if (rank == 1) {
        for (const char* text : c.mustShow) EXPECT_NE(all.find(text), std::string::npos) << "the replay never shows " << text;
      }
    }
    auto past = runHighway("--replay-best " + std::to_string(c.stored + 1) + " --save " + dir.prefsFile());
    EXPECT_EQ(past.status, 2) << "a row beyond the stored ones: " << past.out;
    dir.remove();
  }
}

// Watching from the records window in the process that played the run: the session's
// static fields are what an earlier session left (the state before the last one, the
// smoothed frame time ...), and the replay must start from those, not from the hall's.
TEST(BestRunReplay, WatchedInTheSameProcessItReplaysTheSessionAndComesBack) {
  testsupport::TempDir dir;
  dir.make("bestrun_watch");
  auto path = [&](const char* name) { return (dir.path() / name).string(); };
  std::ofstream(path("play.txt")) << "4 click PlayBtn\n12 key Left down\n19.5 click CancelBtn\n20 click MenuBtn\n"
                                     "20.1 key Left up\n25 click RecordsBtn\n26 click WatchBtn\n";
  auto run = runHighway("--headless --seconds 60 --seed 5 --script " + path("play.txt") + " --trace " + path("t.jsonl") +
                        " --save " + dir.prefsFile());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("replay stopped"), std::string::npos) << run.out;
  // The trace holds the session twice under the same frame numbers: played, then watched.
  std::map<long, std::string> played;
  size_t watched = 0, same = 0;
  bool backInHall = false;
  std::istringstream in(slurp(path("t.jsonl")));
  long last = -1;
  bool watching = false;
  for (std::string l; std::getline(in, l);) {
    const long frame = std::stol(l.substr(l.find(':') + 1));
    if (frame <= last) watching = true;  // the clocks went back: the replay began
    last = frame;
    if (watching && l.find("\"scene\":\"Scene_UI\"") != std::string::npos) backInHall = true;
    if (l.find("\"scene\":\"Scene_Game\"") == std::string::npos || l.find("\"state\"") == std::string::npos) continue;
    const size_t c = l.find(",\"crashes\":");
    if (c != std::string::npos) l.erase(c, l.find(',', c + 1) - c);
    if (!watching) {
      played[frame] = l;
      continue;
    }
    ++watched;
    auto it = played.find(frame);
    if (it != played.end() && it->second == l) ++same;
  }
  EXPECT_GT(watched, 300u);
  EXPECT_EQ(same, watched);
  EXPECT_TRUE(backInHall) << "the records window comes back at the end";
  dir.remove();
}

// The bot is a way to play: every run it leaves in the ten best replays to its end with
// the score on record (its clicks and its one draw from the shared generator are in the
// recording like a player's input).
TEST(BestRunReplay, EveryRunTheBotStoredReplaysWithItsScore) {
  testsupport::TempDir dir;
  dir.make("bestrun_bot");
  int replayed = 0;
  for (int seed : {3, 4, 9}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string save = (dir.path() / ("bot" + std::to_string(seed) + ".sqlite3")).string();
    auto bot = runHighway("--headless --autopilot --seconds 1800 --seed " + std::to_string(seed) + " --save " + save);
    ASSERT_EQ(bot.status, 0) << bot.out;
    // The history as stored: "score,car;" per entry, best first.
    std::vector<int> scores;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Trivox_scoreHistroy'", -1, &st, nullptr), SQLITE_OK);
    if (sqlite3_step(st) == SQLITE_ROW) {
      std::istringstream in(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      for (std::string entry; std::getline(in, entry, ';');) scores.push_back(std::stoi(entry));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_FALSE(scores.empty());
    for (size_t rank = 1; rank <= scores.size(); ++rank) {
      if (storedBytes(save, static_cast<int>(rank) - 1) == 0) continue;
      SCOPED_TRACE("rank " + std::to_string(rank));
      const std::string trace = (dir.path() / "bot.jsonl").string();
      auto r = runHighway("--replay-best " + std::to_string(rank) + " --save " + save + " --trace " + trace);
      EXPECT_EQ(r.status, 0) << r.out;
      // The run's score when it ended: its last game-over frame.
      std::string lastOver;
      std::istringstream in(slurp(trace));
      for (std::string l; std::getline(in, l);)
        if (l.find("\"state\":\"Over\"") != std::string::npos) lastOver = l;
      ASSERT_FALSE(lastOver.empty()) << "the replay never reached the run's end";
      const size_t at = lastOver.find("\"score\":") + 8;
      EXPECT_EQ(static_cast<int>(std::stod(lastOver.substr(at))), scores[rank - 1]);
      ++replayed;
    }
  }
  EXPECT_GE(replayed, 6);
  dir.remove();
}

// What --replay-best does with the other options: each combination, the status and the
// words it must say.
TEST(BestRunReplay, OptionsDoWhatTheReadmeSays) {
  testsupport::TempDir dir;
  dir.make("bestrun_options");
  // A run paused with Escape, stored.
  std::ofstream((dir.path() / "play.txt").string()) << "4 click PlayBtn\n15 key Escape down\n15.05 key Escape up\n17 key Escape down\n"
                                                       "17.05 key Escape up\n55 click CancelBtn\n56 click MenuBtn\n";
  const std::string save = " --save " + dir.prefsFile();
  auto played = runHighway("--headless --seconds 60 --seed 1 --script " + (dir.path() / "play.txt").string() + save);
  ASSERT_EQ(played.status, 0) << played.out;
  const std::string before = slurp(dir.prefsFile());
  const std::string shot = (dir.path() / "shot.png").string();
  struct Case {
    const char* name;
    std::string args;
    int status;
    std::vector<std::string> says;  // in stdout and stderr
  };
  const Case cases[] = {
      {"to_its_end_through_the_escape_pause", "--replay-best 1 --summary", 0, {"\"exit\":\"ok\"", "\"history\":1,", "\"runs\":1,"}},
      {"a_screenshot_plays_it_to_its_end", "--replay-best 1 --screenshot " + shot + " --at 20 --summary", 0, {"\"exit\":\"ok\""}},
      {"seconds_are_run_time", "--replay-best 1 --seconds 30 --summary", 0, {"\"frames\":1800,", "\"sim_seconds\":30,", "\"history\":1,"}},
      {"frames_are_the_process_frames", "--replay-best 1 --frames 900 --summary", 0, {"\"frames\":900,"}},
      {"ended_before_the_hall", "--replay-best 1 --frames 100", 2, {"the program ended before the hall came up"}},
      {"seed_is_refused", "--replay-best 1 --seed 3", 2, {"--seed excludes --replay-best"}},
      {"fps_is_refused", "--replay-best 1 --fps 30", 2, {"--fps excludes --replay-best"}},
      {"rank_out_of_range", "--replay-best 11", 2, {"--replay-best expects a rank from 1 to 10, got \"11\", which is out of range"}},
      {"no_such_record", "--replay-best 2", 2, {"--replay-best 2: there is no such record"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = runHighway(c.args + save);
    EXPECT_EQ(r.status, c.status) << r.out;
    for (const std::string& w : c.says) EXPECT_NE(r.out.find(w), std::string::npos) << "missing " << w << " in " << r.out;
    EXPECT_EQ(r.out.find("from 1 to 10 from"), std::string::npos) << r.out;
    EXPECT_TRUE(slurp(dir.prefsFile()) == before) << "--replay-best changed the save";
  }
  auto help = runHighway("--help");
  EXPECT_NE(help.out.find("--replay-best RANK 1..10"), std::string::npos) << help.out;
  dir.remove();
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
