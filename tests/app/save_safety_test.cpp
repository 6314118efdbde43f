// The save as real processes meet it: two games on one save (the first owns it, the
// second is told and keeps its session in memory), --replay-best leaving every kind of
// save exactly as it was, a damaged stored run ending it with one line, long save paths,
// and where the save goes when the environment does not say.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/save_path.h"
#include "engine/store/settings_store.h"
#include "game/replay/run_recording.h"
#include "support/run_binary.h"
#include "support/temp_store.h"

extern char** environ;

namespace fs = std::filesystem;
using testsupport::runHighway;
using testsupport::slurp;

namespace {

// The highway binary started in the background; ended by SIGTERM when it goes out of scope.
class Background {
 public:
  explicit Background(const std::vector<std::string>& args) {
    std::vector<std::string> all{HIGHWAY_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, all[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Background() { stop(SIGTERM); }
  // Ends it with `sig`; its exit status (-1: killed by a signal or never started).
  int stop(int sig) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, sig);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Waits (at most ten seconds) until `file` exists and holds something.
bool waitForFile(const std::string& file) {
  for (int i = 0; i < 1000; ++i) {
    std::error_code ec;
    if (fs::exists(file, ec) && fs::file_size(file, ec) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The value of a prefs key in the file, as text ("" when missing), read as the game reads
// a save it must not change (SQLite alone cannot open the longest paths).
std::string stored(const std::string& save, const std::string& key) {
  engine::SettingsStore s;
  s.openCopy(save);
  std::string v;
  s.forEach([&](std::string_view k, bool isInt, int64_t i, std::string_view t) {
    if (k == key) v = isInt ? std::to_string(i) : std::string(t);
  });
  return v;
}

// One race from the hall: a crash, the game-over window, back to the hall.
constexpr const char* kOneRace = "4 click PlayBtn\n12 key Left down\n19.5 click CancelBtn\n20 click MenuBtn\n";

class SaveSafety : public ::testing::Test {
 protected:
  void SetUp() override { dir_.make("save-safety"); }
  void TearDown() override { dir_.remove(); }
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
  std::string script() {
    std::ofstream(path("race.txt")) << kOneRace;
    return path("race.txt");
  }
  testsupport::TempDir dir_;
};

// Two games on one save: whichever started first owns it to its end, however it ends; the
// other is told in one line and writes nothing, so no session's coins or runs are lost to
// the other's writes.
TEST_F(SaveSafety, TheFirstGameOwnsTheSaveAndTheSecondIsToldAndSavesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> first;  // runs in the background
    bool firstWrites;                // it stores games of its own meanwhile
    int endFirstWith;                // its end: SIGTERM or SIGKILL
  };
  const Case cases[] = {
      {"a game idling in the hall", {"--headless", "--seconds", "100000"}, false, SIGTERM},
      {"a bot playing", {"--headless", "--autopilot", "--seconds", "100000", "--seed", "3"}, true, SIGTERM},
      {"a game killed", {"--headless", "--seconds", "100000"}, false, SIGKILL},
  };
  // Game-over screens shown: each race of the second and third game adds one.
  const std::string kGameOvers = "Trivox_adsCount";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string save = path(std::string("two-") + std::to_string(&c - cases) + ".sqlite3");
    std::vector<std::string> args = c.first;
    args.insert(args.end(), {"--save", save});
    Background first(args);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitForFile(save)) << "the first game never opened its save";
    const std::string before = stored(save, kGameOvers) + " " + stored(save, "Trivox_scoreHistroy");
    auto second = runHighway("--headless --seconds 24 --seed 5 --script " + script() + " --save " + save);
    EXPECT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("progress cannot be saved: another copy of the game is using the save file"), std::string::npos)
        << second.out;
    EXPECT_EQ(std::count(second.out.begin(), second.out.end(), '\n'), 1) << second.out;
    if (!c.firstWrites) {
      EXPECT_EQ(stored(save, kGameOvers) + " " + stored(save, "Trivox_scoreHistroy"), before) << "the second game wrote";
    }
    first.stop(c.endFirstWith);
    // Once the owner is gone (even killed), the next game owns the save and keeps what it writes.
    // It turns the music off in the settings: what the first game left (a rate prompt
    // answered, items bought) decides which windows a race's end opens, a setting not.
    std::ofstream(path("music.txt")) << "4 click SetBtn\n4.5 click MusicBtn\n5 click BackBtn\n";
    auto third = runHighway("--headless --seconds 6 --script " + path("music.txt") + " --save " + save);
    EXPECT_EQ(third.status, 0) << third.out;
    EXPECT_EQ(third.out.find("cannot be saved"), std::string::npos) << third.out;
    EXPECT_EQ(stored(save, "Trivox_music"), "0") << "the third game's setting was not kept";
  }
}

// A recording stored as the game stores it, at history row 1.
void storeRun(const std::string& save, const std::string& bytes, int64_t version = replay::kVersion) {
  engine::SettingsStore s;
  ASSERT_TRUE(s.open(save));
  engine::SettingsStore::StoredRun run;
  run.place = 0;
  run.version = version;
  run.data = bytes;
  ASSERT_TRUE(s.setStringWithRuns("Trivox_scoreHistroy", "18,;", {}, &run));
  s.close();
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderState(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) out[e.path().string()] = e.is_regular_file() ? slurp(e.path()) : "/";
  return out;
}

// --replay-best only reads the save: whatever it finds, the folder is left exactly as it
// was (no folder or file made, nothing moved aside or upgraded), with the outcome each
// kind of save must give.
TEST_F(SaveSafety, ReplayBestLeavesEverySaveAsItWas) {
  // A real stored run to watch.
  const std::string played = path("played.sqlite3");
  auto play = runHighway("--headless --seconds 24 --seed 5 --script " + script() + " --save " + played);
  ASSERT_EQ(play.status, 0) << play.out;
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& folder)> make;  // makes the save, gives its path
    int status;
    const char* says;  // part of the output; "" for nothing in particular
  };
  const Case cases[] = {
      {"a stored run", [&](const fs::path& f) { fs::copy_file(played, f / "s.sqlite3"); return (f / "s.sqlite3").string(); }, 0, ""},
      {"a missing folder", [](const fs::path& f) { return (f / "no" / "such" / "s.sqlite3").string(); }, 2, "no such record"},
      {"a file that is no save",
       [](const fs::path& f) {
         std::ofstream(f / "s.sqlite3") << "not a database at all";
         return (f / "s.sqlite3").string();
       },
       2, "no such record"},
      {"an earlier version's table",
       [&](const fs::path& f) {
         const std::string s = (f / "s.sqlite3").string();
         fs::copy_file(played, s);
         testsupport::execSql(s,
                              "CREATE TABLE runs(place INTEGER PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL);"
                              "INSERT INTO runs SELECT p.place, r.version, r.data FROM run_places p JOIN recordings r ON r.id = p.recording;"
                              "DROP TABLE run_places; DROP TABLE recordings; PRAGMA wal_checkpoint(TRUNCATE);");
         return s;
       },
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_.path() / ("rb-" + std::to_string(&c - cases));
    fs::create_directories(folder);
    const std::string save = c.make(folder);
    const auto before = folderState(folder);
    auto r = runHighway("--replay-best 1 --save " + save);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(folderState(folder), before);
  }
}

// A stored run that would hang a replay, play a NaN frame time or load a huge blob ends
// --replay-best with status 2 and one line that says why; the save is left as it was.
TEST_F(SaveSafety, ADamagedStoredRunEndsReplayBestWithOneLine) {
  auto oneFrame = [] {
    replay::RunRecording r;
    r.score = 18;
    r.frameCount = 2;
    r.stream.push_back(static_cast<char>(replay::Item::End));
    r.stream.push_back(static_cast<char>(replay::Item::End));
    return r;
  };
  auto withTime = [&](double seconds) {
    replay::RunRecording r = oneFrame();
    r.stream.clear();
    r.stream.push_back(static_cast<char>(replay::Item::End));
    r.stream.push_back(static_cast<char>(replay::Item::Time));
    r.stream.push_back(1);
    replay::putDouble(r.stream, seconds);
    r.stream.push_back(static_cast<char>(replay::Item::End));
    return replay::encode(r);
  };
  struct Case {
    const char* name;
    std::string bytes;
    int64_t version;
    std::string says;
  };
  replay::RunRecording accumulator = oneFrame();
  accumulator.start.accumulator = 1e300;
  replay::RunRecording scale = oneFrame();
  scale.start.timeScale = 1e30f;
  replay::RunRecording draws = oneFrame();
  draws.start.draws = uint64_t{1} << 63;
  const Case cases[] = {
      {"a NaN frame time", withTime(std::nan("")), replay::kVersion, "frame time"},
      {"a negative frame time", withTime(-1.0), replay::kVersion, "frame time"},
      {"a 1e300 frame time", withTime(1e300), replay::kVersion, "frame time"},
      {"accumulator 1e300", replay::encode(accumulator), replay::kVersion, "damaged"},
      {"time scale 1e30", replay::encode(scale), replay::kVersion, "damaged"},
      {"draws 2^63", replay::encode(draws), replay::kVersion, "damaged"},
      {"version 2^32 + the current one", replay::encode(oneFrame()), replay::kVersion + (int64_t{1} << 32),
       std::to_string(replay::kVersion + (int64_t{1} << 32))},
      {"a blob over the cap", std::string(replay::kMaxRecordingBytes + 1, 'x'), replay::kVersion, "larger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string save = path("damaged-" + std::to_string(&c - cases) + ".sqlite3");
    storeRun(save, c.bytes, c.version);
    const std::string before = slurp(save);
    auto r = runHighway("--replay-best 1 --save " + save);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(slurp(save), before);
  }
}

// Save paths longer than SQLite's own limit are written and read like any other; one
// longer than the system takes is refused with a reason that says so.
TEST_F(SaveSafety, LongSavePathsAreWrittenAndReadBack) {
  struct Case {
    size_t length;
    bool kept;
  };
  const Case cases[] = {{300, true}, {520, true}, {1200, true}, {4000, true}, {5000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Folders of 200 characters down to the length asked for.
    std::string p = dir_.path().string();
    const std::string name = "/prefs.sqlite3";
    while (p.size() + name.size() < c.length) {
      const size_t folder = std::min<size_t>(200, c.length - name.size() - p.size() - 1);
      p.append(1, '/').append(folder, 'd');
    }
    p += name;
    auto r = runHighway("--headless --seconds 24 --seed 5 --script " + script() + " --save " + p);
    EXPECT_EQ(r.status, 0) << r.out;
    if (c.kept) {
      EXPECT_EQ(r.out.find("cannot be saved"), std::string::npos) << r.out;
      EXPECT_NE(stored(p, "Trivox_scoreHistroy"), "") << "nothing was written to " << p.size() << " characters";
    } else {
      EXPECT_NE(r.out.find("the save path is too long"), std::string::npos) << r.out;
    }
  }
}

// Where the save goes without --save: the XDG rules, and a note when they could not be
// followed.
TEST(DefaultSave, FollowsTheXdgRules) {
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    const char* account;
    const char* path;
    const char* note;  // part of the note; "" for none
  };
  const Case cases[] = {
      {"XDG_DATA_HOME", "/data", "/home/p", "", "/data/highway/prefs.sqlite3", ""},
      {"HOME", nullptr, "/home/p", "", "/home/p/.local/share/highway/prefs.sqlite3", ""},
      {"an empty XDG_DATA_HOME", "", "/home/p", "", "/home/p/.local/share/highway/prefs.sqlite3", ""},
      {"a relative XDG_DATA_HOME", "data", "/home/p", "", "/home/p/.local/share/highway/prefs.sqlite3", "XDG_DATA_HOME is not an absolute path"},
      {"no HOME", nullptr, nullptr, "/home/acc", "/home/acc/.local/share/highway/prefs.sqlite3", "HOME is not set"},
      {"an empty HOME", nullptr, "", "/home/acc", "/home/acc/.local/share/highway/prefs.sqlite3", "HOME is not set"},
      {"a relative HOME", nullptr, "here", "/home/acc", "/home/acc/.local/share/highway/prefs.sqlite3", "HOME is not an absolute path"},
      {"no home at all", nullptr, nullptr, "", "/tmp/highway-1000/prefs.sqlite3", "no home folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SaveEnvironment env;
    env.xdgDataHome = c.xdg;
    env.home = c.home;
    env.accountHome = c.account;
    env.tempFolder = "/tmp";
    env.userId = 1000;
    const engine::DefaultSave d = engine::defaultSave(env);
    EXPECT_EQ(d.path, c.path);
    if (*c.note) {
      EXPECT_NE(d.note.find(c.note), std::string::npos) << d.note;
      EXPECT_NE(d.note.find(d.path), std::string::npos) << d.note;
    } else {
      EXPECT_EQ(d.note, "");
    }
  }
}

// The game itself says where the save went when XDG_DATA_HOME had to be ignored, and
// writes it there (not below the working folder).
TEST_F(SaveSafety, ARelativeXdgDataHomeIsIgnoredAndSaid) {
  const std::string home = path("home");
  const std::string cmd = "cd " + dir_.path().string() + " && env XDG_DATA_HOME=rel HOME=" + home + " " + HIGHWAY_BINARY +
                          " --headless --frames 2 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  EXPECT_NE(out.find("XDG_DATA_HOME is not an absolute path"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(home + "/.local/share/highway/prefs.sqlite3"));
  EXPECT_FALSE(fs::exists(dir_.path() / "rel"));
}

}  // namespace
