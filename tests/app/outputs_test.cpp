// What a run reads and writes, as a player or an attacker gives it: an output never
// overwrites the save, its journal or an input; an output that cannot be written fails
// the run with one line; inputs with no line ends, special files and damaged recordings
// get a clear outcome; a signal at any moment still gives the summary.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_binary.h"
#include "support/temp_store.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runHighway;
using testsupport::slurp;

class Outputs : public ::testing::Test {
 protected:
  void SetUp() override { dir_.make("outputs"); }
  void TearDown() override { dir_.remove(); }
  fs::path at(const std::string& name) const { return dir_.path() / name; }
  std::string save() const { return dir_.prefsFile(); }
  fs::path file(const std::string& name, const std::string& text) const {
    std::ofstream(at(name), std::ios::binary) << text;
    return at(name);
  }
  static int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }
  testsupport::TempDir dir_;
};

TEST_F(Outputs, AnOutputNamingTheSaveItsJournalOrAnInputIsRefusedBeforeTheSaveIsTouched) {
  // A played save, in WAL mode with its journal files beside it.
  ASSERT_EQ(runHighway("--headless --frames 30 --save " + save()).status, 0);
  ASSERT_TRUE(testsupport::execSql(save(), "UPDATE prefs SET value = 5000 WHERE key = 'Trivox_gold'"));
  fs::path script = file("s.txt", "0.1 quit\n");
  fs::path rec = at("r.rec");
  ASSERT_EQ(runHighway("--headless --frames 5 --record " + rec.string() + " --save " + at("other.sqlite3").string()).status, 0);
  fs::create_symlink(save(), at("link"));
  fs::create_hard_link(save(), at("hard"));
  fs::create_symlink(save() + "-wal", at("wal-link"));
  const std::string bytes = slurp(save());

  struct Target { const char* name; std::string path; std::string extra; };
  const Target targets[] = {
      {"the save", save(), ""},
      {"the save as ./", (fs::path(save()).parent_path() / "." / "prefs.sqlite3").string(), ""},
      {"a symlink to the save", at("link").string(), ""},
      {"a hard link to the save", at("hard").string(), ""},
      {"its -wal", save() + "-wal", ""},
      {"its -shm", save() + "-shm", ""},
      {"a symlink to its -wal", at("wal-link").string(), ""},
      {"the script", script.string(), " --script " + script.string()},
  };
  const char* outputs[] = {"--trace", "--record", "--dump-scene", "--screenshot"};
  for (const auto& t : targets) {
    for (const char* out : outputs) {
      SCOPED_TRACE(std::string(out) + " " + t.name);
      std::string args = "--headless --frames 60 --save " + save() + t.extra + " " + out + " " + t.path;
      if (std::string(out) == "--screenshot") args += " --at 0";
      const std::string before = slurp(t.path);
      auto r = runHighway(args);
      EXPECT_EQ(r.status, 2) << r.out;
      EXPECT_EQ(lines(r.out), 1) << r.out;
      EXPECT_NE(r.out.find(out), std::string::npos) << r.out;
      EXPECT_EQ(slurp(save()), bytes) << "the save changed";
      EXPECT_EQ(slurp(t.path), before);
    }
  }
  // A replay's own recording is an input too; so is one output named twice.
  for (const std::string& args : {"--replay " + rec.string() + " --trace " + rec.string(),
                                  "--headless --frames 5 --save " + save() + " --trace " + at("t").string() + " --dump-scene " + at("t").string()}) {
    SCOPED_TRACE(args);
    auto r = runHighway(args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(lines(r.out), 1) << r.out;
  }
  // Still the player's coins.
  auto r = runHighway("--headless --frames 1 --summary --save " + save());
  EXPECT_NE(r.out.find("\"gold\":5000"), std::string::npos) << r.out;
}

TEST_F(Outputs, AnOutputThatCannotBeWrittenFailsTheRunWithOneLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  struct Case { std::string args; const char* says; };
  const Case cases[] = {
      {"--trace /dev/full", "--trace"},
      {"--record /dev/full", "--record"},
      {"--dump-scene /dev/full", "--dump-scene"},
      {"--trace " + at("no-such-folder/t.jsonl").string(), "--trace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = runHighway("--headless --frames 120 --save " + save() + " " + c.args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(lines(r.out), 1) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // The summary on a full stdout (its line goes to stderr).
  {
    FILE* p = popen((std::string(HIGHWAY_BINARY) + " --headless --frames 10 --summary --save " + save() + " 2>&1 >/dev/full").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << out;
    EXPECT_NE(out.find("--summary"), std::string::npos) << out;
  }
  // The picture needs a GL context; where there is one, a picture that cannot be written fails too.
  auto shot = runHighway("--headless --frames 10 --screenshot /dev/full --at 0 --save " + save());
  if (shot.out.find("OpenGL") == std::string::npos) {
    EXPECT_EQ(shot.status, 1) << shot.out;
    EXPECT_NE(shot.out.find("--screenshot"), std::string::npos) << shot.out;
  }
}

TEST_F(Outputs, SpecialFilesAreRefusedWithBoundedMemory) {
  // No line end in sight: refused after a bounded read, not after reading all of it.
  for (const char* opt : {"--script", "--replay"}) {
    SCOPED_TRACE(opt);
    auto r = runHighway(std::string("--headless --frames 1 ") + opt + " /dev/zero --save " + save());
    EXPECT_EQ(r.status, 2) << r.out.substr(0, 300);
    EXPECT_NE(r.out.find("longer than"), std::string::npos) << r.out.substr(0, 300);
    EXPECT_EQ(lines(r.out), 1);
  }
  // A 10 MB line in a file, the same.
  {
    std::ofstream(at("long.txt"), std::ios::binary) << "0 click " << std::string(10 << 20, 'A') << "\n";
    auto r = runHighway("--headless --frames 1 --script " + at("long.txt").string() + " --save " + save());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("line 1: longer than"), std::string::npos) << r.out.substr(0, 300);
  }
  rusage use{};
  ::getrusage(RUSAGE_CHILDREN, &use);
  // Reading /dev/zero whole grew about 1 GB a second until memory ran out.
  EXPECT_LT(use.ru_maxrss, 512L * 1024) << "KB at peak";

  // A save that is not a regular file would hang the start (a FIFO) or cannot be a store.
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  for (const fs::path& p : {at("fifo"), dir_.path()}) {
    auto r = runHighway("--headless --frames 1 --save " + p.string());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
  }
}

TEST_F(Outputs, RecordingsThatHoldNoRunAreRefusedAndDamagedOnesWarned) {
  fs::path rec = at("r.rec");
  ASSERT_EQ(runHighway("--headless --frames 30 --record " + rec.string() + " --save " + save()).status, 0);
  const std::string whole = slurp(rec);
  // The "#" lines before the first frame.
  size_t firstFrame = 0;
  while (firstFrame < whole.size() && whole[firstFrame] == '#') firstFrame = whole.find('\n', firstFrame) + 1;
  const std::string header = whole.substr(0, firstFrame);
  ASSERT_NE(header.find("#! seed"), std::string::npos);

  struct Refused { const char* name; std::string text; };
  const Refused refused[] = {{"empty", ""}, {"header only", header}, {"comments only", "# nothing\n"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    auto r = runHighway("--replay " + file("bad.rec", c.text).string());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("no recorded frames"), std::string::npos) << r.out;
  }

  // Cut mid-line, or a damaged escape: it plays, and says so first.
  std::string cut = whole.substr(0, whole.size() - 1);
  cut = cut.substr(0, cut.rfind(' ') + 2);
  std::string badEscape = whole;
  badEscape.insert(badEscape.find("\n", firstFrame), "\n0.016666666666666666 host didPopLeaderBoardClassicSuccess 12%zz");
  for (const auto& [name, text, says] : {std::tuple{"cut", cut, "ends in the middle of a line"},
                                          std::tuple{"bad escape", badEscape, "two hex digits"}}) {
    SCOPED_TRACE(name);
    auto r = runHighway("--replay " + file("warn.rec", text).string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("warning"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
  }

  // Its screenshot is drawn at the recorded screen size (where there is OpenGL).
  {
    auto r = runHighway("--replay " + rec.string() + " --screenshot " + at("shot.png").string() + " --at 0.3");
    if (r.out.find("needs OpenGL") == std::string::npos) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(slurp(at("shot.png")).substr(1, 3), "PNG");
    }
  }
  // A recording brings its own seed and frame times.
  for (const char* opt : {"--fps 30", "--seed 4"}) {
    auto r = runHighway("--replay " + rec.string() + " " + opt);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("--replay"), std::string::npos) << r.out;
  }
}

// A save that cannot be read is moved aside, and the player hears it: a line on stderr
// always (not only with --verbose) and a notice in the hall naming where the file went.
TEST_F(Outputs, AnUnreadableSaveIsMovedAsideAndTold) {
  ASSERT_EQ(runHighway("--headless --frames 30 --save " + save()).status, 0);
  ASSERT_TRUE(testsupport::execSql(save(), "PRAGMA wal_checkpoint(TRUNCATE)"));
  const std::string good = slurp(save());
  ASSERT_GT(good.size(), 4096u);
  std::string damagedPage = good;
  for (size_t i = 4096 + 8; i < 4096 + 200 && i < damagedPage.size(); ++i) damagedPage[i] = '\xA5';
  struct Case { const char* name; std::string bytes; };
  const Case cases[] = {{"random bytes", std::string(9000, '\x5A')}, {"cut short", good.substr(0, 1000)}, {"a damaged page", damagedPage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    std::ofstream(save(), std::ios::binary) << c.bytes;
    const fs::path dump = at("hall.json");
    auto r = runHighway("--headless --scene Scene_UI --seconds 5 --dump-scene " + dump.string() + " --save " + save());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(lines(r.out), 1) << r.out;
    EXPECT_NE(r.out.find("moved to " + save() + ".corrupt-"), std::string::npos) << r.out;
    // The old file is kept, byte for byte, under the name the line gives.
    bool kept = false;
    for (auto& e : fs::directory_iterator(dir_.path()))
      if (e.path().filename().string().find("prefs.sqlite3.corrupt-") == 0 && e.path().string().find("-wal") == std::string::npos &&
          slurp(e.path()) == c.bytes)
        kept = r.out.find(e.path().string()) != std::string::npos;
    EXPECT_TRUE(kept);
    const std::string hall = slurp(dump);
    // The notice wraps at spaces: its words and the file's new name.
    EXPECT_NE(hall.find("Your save could not be read"), std::string::npos) << "no notice in the hall";
    EXPECT_NE(hall.find("prefs.sqlite3.corrupt-"), std::string::npos) << "the notice does not name the file";
  }
}

TEST_F(Outputs, EmptyFileNamesGetTheOneLineError) {
  for (const char* args : {"--script \"\"", "--replay \"\"", "--save=", "--trace=", "--save \"\""}) {
    SCOPED_TRACE(args);
    auto r = runHighway(std::string("--headless --frames 1 ") + args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("expects a file name, got an empty one"), std::string::npos) << r.out;
    EXPECT_EQ(lines(r.out), 1) << r.out;
  }
}

TEST_F(Outputs, TheSummaryReportsTheSaveOnlyOnceTheGameLoadedIt) {
  ASSERT_EQ(runHighway("--headless --frames 30 --save " + save()).status, 0);
  ASSERT_TRUE(testsupport::execSql(save(), "UPDATE prefs SET value = 4321 WHERE key = 'Trivox_gold'"));
  for (const char* args : {"--frames 0", "--seconds 0", "--scene Scene_Demo --frames 5"}) {
    SCOPED_TRACE(args);
    auto r = runHighway(std::string("--headless --summary ") + args + " --save " + save());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("\"gold\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"unlocked\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"items\""), std::string::npos) << r.out;
  }
  auto r = runHighway("--headless --summary --frames 2 --save " + save());
  EXPECT_NE(r.out.find("\"gold\":4321"), std::string::npos) << r.out;
}

// A signal that arrives before the game is up (here held back by a mask passed on from
// the parent until the game takes it) or SIGHUP later: the run ends the orderly way, with
// its summary.
TEST_F(Outputs, ASignalAtAnyMomentEndsTheRunWithItsSummary) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    for (bool early : {true, false}) {
      SCOPED_TRACE(std::to_string(sig) + (early ? " before the start" : " while running"));
      fs::path out = at("out.txt");
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        if (early) {
          sigset_t set;
          sigemptyset(&set);
          sigaddset(&set, sig);
          sigprocmask(SIG_BLOCK, &set, nullptr);
          ::kill(::getpid(), sig);  // pending from before the game's first instruction
        }
        std::freopen(out.c_str(), "w", stdout);
        // Early, the run would last 3000 frames unless the signal ends it after the first.
        ::execl(HIGHWAY_BINARY, HIGHWAY_BINARY, "--headless", "--fps", "10", early ? "--frames" : "--seconds", early ? "3000" : "100000",
                "--summary", "--save", save().c_str(), nullptr);
        ::_exit(127);
      }
      if (!early) ::usleep(300000);
      if (!early) ::kill(pid, sig);
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
      EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
      const std::string summary = slurp(out);
      EXPECT_NE(summary.find("\"exit\":\"signal\""), std::string::npos) << summary;
      if (early) {
        EXPECT_NE(summary.find("\"frames\":1,"), std::string::npos) << "ends after its first frame: " << summary;
      }
    }
  }
}

}  // namespace
