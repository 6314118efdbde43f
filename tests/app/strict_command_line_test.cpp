// The command line refuses what it cannot mean, headless runs end exactly where asked, a
// signal still gives the summary, and a save that cannot be written is told.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/run_binary.h"
#include "support/temp_store.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runHighway;

// Each test gets its own temporary directory, and save() points the game at the preferences file
// inside it, so runs of different tests share no save.
class StrictCommandLine : public ::testing::Test {
 protected:
  void SetUp() override { dir_.make("strict-cli"); }
  void TearDown() override { dir_.remove(); }
  std::string save() const { return "--save " + dir_.prefsFile(); }
  testsupport::TempDir dir_;
};

TEST_F(StrictCommandLine, NumbersThatAreNotPlainDecimalsInRangeAreRefusedInOneShortLine) {
  struct Case { std::string args; const char* option; const char* got; };
  // The number cases are ones a lenient parser would take: 18446744073709551617 is 2^64 + 1 and
  // would wrap round to 1, 99999999999 does not fit 32 bits, and strtod reads "nan", "inf", "0x10"
  // and "1e3" without complaint.
  const Case cases[] = {
      {"--seconds nan", "--seconds", "\"nan\""},
      {"--seconds inf", "--seconds", "\"inf\""},
      {"--seconds -inf", "--seconds", "\"-inf\""},
      {"--screenshot x.png --at nan", "--at", "\"nan\""},
      {"--frames 18446744073709551617", "--frames", "out of range"},
      {"--seed 99999999999", "--seed", "out of range"},
      {"--seconds 0x10", "--seconds", "not a decimal number"},
      {"--fps 0x3c", "--fps", "not a decimal number"},
      {"--seconds 1e3", "--seconds", "not a decimal number"},
      {"--seconds abc", "--seconds", "not a decimal number"},
      {"--seconds -1", "--seconds", "0 or more"},
      {"--trace-every 0", "--trace-every", "from 1"},
      {"--fps 100001", "--fps", "to 100000"},
      {"--size 960", "--size", "\"960\""},
      {"--size 960x", "--size", "\"960x\""},
      {"--size 0x540", "--size", "\"0x540\""},
      {"--size 960x-540", "--size", "\"960x-540\""},
      {"--size 20000x540", "--size", "to 16384"},
      {"--seconds " + std::string(400, '9'), "--seconds", "(400 bytes)"},
      // Control bytes go to the shell raw inside single quotes.
      {"--seconds '1\x1b[2J'", "--seconds", "\"1\\x1b[2J\""},
      {"--scene 'Scene\x01'", "--scene", "\"Scene\\x01\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = runHighway("--headless " + c.args + " " + save());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.option), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("expects"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.got), std::string::npos) << r.out;
    // One newline in all means the refusal is a single line, with no usage text after it and no
    // raw line break from the argument.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_LT(r.out.size(), 200u) << r.out;
  }
}

TEST_F(StrictCommandLine, HeadlessRunsExactlySecondsTimesFpsFrames) {
  struct Case { int fps; const char* seconds; int frames; };
  // A part of a frame counts as a whole one: 7 fps for 0.3 s is 2.1 frames and gives 3. A product
  // that is whole must stay so: 30 x 0.1 is 3, not 4 through the rounding of 0.1. At 1000 fps a
  // sum of 600000 steps would have room to drift.
  const Case cases[] = {{1000, "600", 600000}, {144, "10", 1440}, {30, "0.1", 3}, {7, "0.3", 3}, {60, "0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fps) + " fps, " + c.seconds + " s");
    auto r = runHighway("--headless --scene Scene_Demo --summary --fps " + std::to_string(c.fps) + " --seconds " + c.seconds + " " + save());
    ASSERT_EQ(r.status, 0) << r.out;
    // The comma closes the number, otherwise a count of 30 would pass for 3.
    EXPECT_NE(r.out.find("\"frames\":" + std::to_string(c.frames) + ","), std::string::npos) << r.out;
  }
}

TEST_F(StrictCommandLine, SignalFinishesTheFrameAndPrintsTheSummary) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    fs::path trace = dir_.path() / "t.jsonl", out = dir_.path() / "out.txt";
    // The trace of the SIGINT pass would end the wait below at once in the SIGTERM pass, and the
    // signal could then arrive before the new process runs frames.
    fs::remove(trace);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // An open stdout survives exec, so the game's summary lands in the file. The run is asked
      // for 100000 s so that the signal, not the time limit, ends it; 127 is the exit status if
      // exec fails.
      std::freopen(out.c_str(), "w", stdout);
      ::execl(HIGHWAY_BINARY, HIGHWAY_BINARY, "--headless", "--fps", "10", "--seconds", "100000", "--summary", "--trace",
              trace.c_str(), "--save", dir_.prefsFile().c_str(), nullptr);
      ::_exit(127);
    }
    // Wait until frames run, then stop it.
    for (int i = 0; i < 600 && (!fs::exists(trace) || fs::file_size(trace) == 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WIFEXITED is false for a process the signal killed, so this tells a handled signal from the
    // default action.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    // The shell's convention: 130 for SIGINT (2) and 143 for SIGTERM (15).
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    std::string summary = testsupport::slurp(out);
    EXPECT_NE(summary.find("\"exit\":\"signal\""), std::string::npos) << summary;
    EXPECT_EQ(summary.front(), '{');
  }
}

TEST_F(StrictCommandLine, ReadOnlySaveIsToldOnStderrAndInTheHall) {
  auto first = runHighway("--headless --seconds 1 " + save());
  ASSERT_EQ(first.status, 0) << first.out;
  ::chmod(dir_.prefsFile().c_str(), 0444);
  // Root writes through permission bits: then the game runs as "nobody".
  std::string as;
  // The directory and the files in it go to the same user the game will run as, since it has to
  // read the save and write the scene dump there. The save keeps mode 0444, which now binds.
  if (::geteuid() == 0) {
    ::chown(dir_.path().c_str(), 65534, 65534);
    for (auto& e : fs::directory_iterator(dir_.path())) ::chown(e.path().c_str(), 65534, 65534);
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  fs::path dump = dir_.path() / "d.json";
  // stderr is joined to stdout, so the newline count below covers both streams: the notice must be
  // the one line printed.
  std::string cmd = as + HIGHWAY_BINARY + " --headless --seconds 8 --dump-scene " + dump.string() + " " + save() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int st = pclose(p);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("progress cannot be saved: the save file is read-only"), std::string::npos) << out;
  std::string scene = testsupport::slurp(dump);
  EXPECT_NE(scene.find("Progress cannot be saved:"), std::string::npos) << "no notice in the hall";
}

}  // namespace
