// Runs the real executable: the command line is a contract that tools depend on.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

#include <stb_image.h>

#include "support/run_binary.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"

namespace {

namespace fs = std::filesystem;

using testsupport::slurp;
// The argument string carries its own quoting, as in --screenshot "" below; paths are joined into
// it as they are.
testsupport::RunResult run(const std::string& args) { return testsupport::runHighway(args); }

// Gives each test a directory of its own, so the first run in a test starts without a save and
// nothing carries over to the next test. The process id and the test name in the path keep test
// processes running side by side apart.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("highway-cli-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns the flag together with its path, ready to append. Two runs in one test that both use
  // it share one save, so the second would continue from the first; a test comparing runs has to
  // name separate files.
  std::string save() const { return "--save " + (dir_ / "prefs.sqlite3").string(); }
  // With no text nothing is created: the caller just gets the path. A script therefore needs at
  // least one character to exist on disk.
  fs::path file(const char* name, const std::string& text = {}) const {
    fs::path p = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the text is complete on disk
    // before a child process opens it.
    if (!text.empty()) std::ofstream(p) << text;
    return p;
  }
  fs::path dir_;
};

TEST_F(CommandLine, SummaryIsOneJsonObjectWithEveryField) {
  // Ten simulated seconds give 600 frames, which pins the default step at 60 frames a second.
  auto r = run("--headless --seconds 10 --summary " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  // Keys listed without a value vary from run to run or are not the point here, so their presence
  // is enough. The ones with a value are what a fresh save must report: car 0 unlocked and item
  // counts of 4, 4 and 3.
  for (const char* f : {"\"frames\":600", "\"sim_seconds\":10", "\"wall_seconds\":", "\"runs\":", "\"crashes\":",
                        "\"max_level\":", "\"max_distance\":", "\"coins_collected\":", "\"gold\":", "\"unlocked\":[0]",
                        "\"items\":[4,4,3]", "\"exit\":\"ok\""})
    EXPECT_NE(r.out.find(f), std::string::npos) << f << " in " << r.out;
  // The object has to be the very first output, since a tool parsing it would stumble over any
  // line printed ahead of it.
  EXPECT_EQ(r.out.front(), '{');
}

TEST_F(CommandLine, WrongFlagsAndScriptsExitWithTwoAndSayWhy) {
  struct Case { std::string args; const char* says; };
  fs::path bad = file("bad.txt", "0 click A\n1.5 wobble\n");
  const Case cases[] = {
      {"--no-such-flag", "no-such-flag"},
      {"--headless --fps 0", "fps"},
      {"--fps-cap -5", "fps-cap"},
      {"--headless --frames -3", "frames"},
      {"--headless --scene Scene_Nowhere", "Scene_Nowhere"},
      {"--headless --screenshot x.png", "at"},
      {"--headless --screenshot \"\" --at 3", "--screenshot expects a file name"},
      {"--headless --trace \"\" --frames 1", "--trace expects a file name"},
      {"--headless --script " + (dir_ / "missing.txt").string(), "script"},
      {"--replay " + bad.string() + " --size 960x540", "--size"},
      {"--headless --script " + bad.string() + " " + save(), "line 2"},
  };
  for (const auto& c : cases) {
    auto r = run(c.args);
    // EXPECT, not ASSERT, lets the remaining cases run after one fails; the arguments are printed
    // because the loop gives no other clue to which case it was.
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST_F(CommandLine, HelpAndVersionExitCleanly) {
  auto h = run("--help");
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("--headless"), std::string::npos);
  auto v = run("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_NE(v.out.find("highway"), std::string::npos);
}

TEST_F(CommandLine, SameSeedAndScriptGiveIdenticalTraces) {
  // Into the race through the hall, steering both ways, pressing menu buttons on the way.
  fs::path script = file("s.txt",
                         "4 click SetBtn\n4.5 click BackBtn\n5 click PlayBtn\n"
                         "13 key Left down\n14 key Left up\n14.5 key Right down\n16 key Right up\n"
                         "17 tilt 0.4\n18 touch 270 480\n18.2 untouch\n");
  // Each run writes a save named after its trace. With a shared one the second run would start
  // from what the first had stored, and the traces could differ for that reason alone.
  auto traceRun = [&](const char* name) {
    return run("--headless --seconds 20 --seed 7 --script " + script.string() + " --trace " + (dir_ / name).string() +
               " --save " + (dir_ / (std::string(name) + ".sqlite3")).string());
  };
  auto a = traceRun("a.jsonl");
  auto b = traceRun("b.jsonl");
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(b.status, 0) << b.out;
  std::string ta = slurp(dir_ / "a.jsonl");
  EXPECT_EQ(ta, slurp(dir_ / "b.jsonl"));
  // One line per frame: 20 s at 60 frames a second. Together with the check for Play below, this
  // keeps two equally empty or stalled traces from passing as identical.
  EXPECT_EQ(std::count(ta.begin(), ta.end(), '\n'), 1200);
  EXPECT_NE(ta.find("\"state\":\"Play\""), std::string::npos) << "the run never reached the race";
}

TEST_F(CommandLine, TraceEveryAndFramesLimit) {
  // Tracing starts at frame 1 and then takes every tenth: 1, 11 and 21 of the 30 frames, hence
  // three lines.
  auto r = run("--headless --frames 30 --trace-every 10 --trace " + (dir_ / "t.jsonl").string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string t = slurp(dir_ / "t.jsonl");
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 3);
  // The comma closes the number; without it, frame 11 would satisfy the search for frame 1.
  EXPECT_NE(t.find("\"frame\":1,"), std::string::npos);
  EXPECT_NE(t.find("\"frame\":21,"), std::string::npos);
}

TEST_F(CommandLine, DumpSceneListsObjectsWithComponents) {
  auto r = run("--headless --frames 3 --dump-scene " + (dir_ / "d.json").string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string d = slurp(dir_ / "d.json");
  EXPECT_EQ(d.front(), '[');
  for (const char* f : {"\"name\":", "\"path\":", "\"activeSelf\":", "\"activeInHierarchy\":", "\"position\":[", "\"components\":[", "\"type\":"})
    EXPECT_NE(d.find(f), std::string::npos) << f;
}

TEST_F(CommandLine, SizeSetsTheScreenTheDumpMeasuresIn) {
  // The race at 21:9: the pause button sits at the top right, a margin in from the edge,
  // in window pixels with y down; the camera draws at the window's aspect.
  auto r = run("--headless --size 1260x540 --scene Scene_Game --seconds 6 --dump-scene " + (dir_ / "d.json").string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string d = slurp(dir_ / "d.json");
  const size_t pause = d.find("\"name\":\"PauseBtn\"");
  ASSERT_NE(pause, std::string::npos);
  // Searching on from the button's name picks the first rectangle after it, which relies on the
  // dump writing an object's name before its screenRect.
  const size_t rect = d.find("\"screenRect\":[", pause);
  ASSERT_NE(rect, std::string::npos);
  float x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(d.c_str() + rect, "\"screenRect\":[%f,%f,%f,%f]", &x, &y, &w, &h), 4) << d.substr(rect, 60);
  // The factor 0.75 turns canvas units into pixels at this window size: the 104-unit button is 78
  // pixels wide and its top lies 14 units, or 10.5 pixels, down. The right edge is x + w, so the
  // margin is measured from 1260.
  EXPECT_NEAR(x + w, 1260.0f - engine::Canvas::kSafeMargin * 0.75f, 1.0f);
  EXPECT_NEAR(y, 14 * 0.75f, 1.0f);
  EXPECT_NEAR(w, 104 * 0.75f, 1.0f);
  const size_t aspect = d.find("\"aspect\":");
  ASSERT_NE(aspect, std::string::npos);
  // The 9 skips the key itself, quotes and colon included, and atof stops at the first character
  // after the number. Expected is about 2.333.
  EXPECT_NEAR(std::atof(d.c_str() + aspect + 9), 1260.0 / 540.0, 1e-3);
}

TEST_F(CommandLine, HeadlessScreenshotDrawsTheFrame) {
  fs::path png = dir_ / "shot.png";
  auto r = run("--headless --screenshot " + png.string() + " --at 2 " + save());
  // A machine without OpenGL cannot draw, so that one failure skips the test; any other nonzero
  // status still fails it.
  if (r.status != 0 && r.out.find("needs OpenGL") != std::string::npos) GTEST_SKIP() << r.out;
  ASSERT_EQ(r.status, 0) << r.out;
  int w = 0, h = 0, n = 0;
  // The last argument makes stb_image deliver three bytes per pixel whatever the file holds, which
  // the i * 3 indexing below depends on; n receives the file's own channel count.
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 540);
  // Not one flat colour: sky, road, markings and text all show.
  int distinct = 0;
  unsigned prev = 0;
  // Takes every 97th pixel, about 5300 of the 518400. As 97 does not divide the width of 960, the
  // samples wander across the columns instead of running down the same few. What is counted is
  // each change from one sample to the next, so a colour that returns counts again.
  for (int i = 0; i < w * h; i += 97) {
    unsigned c = px[i * 3] << 16 | px[i * 3 + 1] << 8 | px[i * 3 + 2];
    if (c != prev) ++distinct;
    prev = c;
  }
  stbi_image_free(px);
  EXPECT_GT(distinct, 50);
}

// Reads one numeric or string field of a trace line; empty when absent.
std::string field(const std::string& line, const std::string& name) {
  // The quotes and colon belong to the key, so asking for "t" cannot match inside "state". The
  // first match in the line wins.
  std::string key = "\"" + name + "\":";
  size_t at = line.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  // A value ends at the first comma or closing brace, so this suits plain numbers and simple
  // strings, not arrays or text containing commas. If neither follows, substr clamps to the end of
  // the line.
  size_t end = line.find_first_of(",}", at);
  std::string v = line.substr(at, end - at);
  // Strips the quotes: "Play" with them is 6 characters, and substr(1, 4) leaves Play.
  if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline drops the line end and yields no extra empty entry after the last one. Callers need
  // that, as std::stod throws on the empty string that field returns for a blank line.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST_F(CommandLine, RaceCountsDownFourSecondsThenAcceleratesInFirstGear) {
  auto r = run("--headless --scene Scene_Game --seconds 14 --trace " + (dir_ / "t.jsonl").string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  // Here -1 means not seen yet, so each value is taken once, from the first trace line that
  // qualifies.
  double tutorialFrom = -1, playFrom = -1, speedAtPlus2 = -1;
  for (const auto& l : lines(slurp(dir_ / "t.jsonl"))) {
    std::string st = field(l, "state");
    double t = std::stod(field(l, "t"));
    if (st == "Tutorial" && tutorialFrom < 0) tutorialFrom = t;
    if (st == "Play" && playFrom < 0) playFrom = t;
    // Takes the first line at least two seconds into Play. Setting the speed closes the condition,
    // so the gear is checked at that same moment only.
    if (playFrom > 0 && speedAtPlus2 < 0 && t >= playFrom + 2.0) {
      speedAtPlus2 = std::stod(field(l, "speed"));
      EXPECT_EQ(field(l, "gear"), "0");
    }
  }
  // Fails here if a state never appeared, before the leftover -1 could enter the subtraction
  // below.
  ASSERT_GT(tutorialFrom, 0);
  ASSERT_GT(playFrom, 0);
  // Four seconds of countdown (a frame more: the run starts once every object has started).
  EXPECT_NEAR(playFrom - tutorialFrom, 4.0, 2.5 / 60);
  // From standstill at 1.5 units per second in gear 0.
  EXPECT_NEAR(speedAtPlus2, 3.0, 0.1);
}

TEST_F(CommandLine, AutopilotPressesPlayAndHoldsTheCentreLane) {
  // No scene is given, so the bot has to get from the start-up through the hall to the race by
  // itself.
  auto r = run("--headless --autopilot --seconds 40 --summary --trace " + (dir_ / "t.jsonl").string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"runs\":1"), std::string::npos) << r.out;
  int playFrames = 0;
  double worstX = 0;
  for (const auto& l : lines(slurp(dir_ / "t.jsonl"))) {
    // Only driven frames count towards the lane check; x in other states says nothing about
    // steering.
    if (field(l, "state") != "Play") continue;
    ++playFrames;
    worstX = std::max(worstX, std::abs(std::stod(field(l, "x"))));
  }
  // More than 20 of the 40 seconds must be spent driving, otherwise a race that hardly began would
  // pass the lane check.
  EXPECT_GT(playFrames, 60 * 20);
  EXPECT_LT(worstX, 0.5);
}

TEST_F(CommandLine, ScriptQuitEndsTheRun) {
  fs::path script = file("q.txt", "1.5 quit\n");
  auto r = run("--headless --seconds 100 --summary --script " + script.string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  // Quitting at 1.5 s gives 90 frames out of the 6000 allowed; the comma rules out 900 and the
  // like.
  EXPECT_NE(r.out.find("\"frames\":90,"), std::string::npos) << r.out;
}

// What a new player does with a fresh save: rates the game and collects the reward, buys
// one of each item, browses to car 1, unlocks it with coins and drives it. The save file
// and the summary both show the purchases.
TEST_F(CommandLine, HallEconomyFromAFreshSave) {
  // The times matter: confirming at 4.5 s brings the reward at 9.5 s, just ahead of the shop at 10
  // s. Moving the purchases earlier would leave no coins to pay with.
  fs::path script = file("hall.txt",
                         "# the hall is up after about 3.2 s\n"
                         "4 click RateBtn\n"
                         "4.5 click ConfirmBtn\n"
                         "# the reward arrives 5 s after the confirmation\n"
                         "10 click CarBtn\n"
                         "10.5 click BuyBtnFog\n"
                         "10.7 click BuyBtnProtect\n"
                         "10.9 click BuyBtnRepair\n"
                         "11.5 click RightBtn\n"
                         "12 click UnlockNormalBtn\n"
                         "12.5 click DialogOkBtn\n"
                         "13 click BackBtn\n"
                         "13.5 click PlayBtn\n");
  // Each item bought adds one to the starting 4, 4 and 3, and 500 coins remain after the car.
  auto r = run("--headless --seconds 24 --summary --script " + script.string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  // 10000 - 1000 - 1500 - 2000 - 5000
  for (const char* f : {"\"gold\":500", "\"unlocked\":[0,1]", "\"items\":[5,5,4]", "\"runs\":1", "\"exit\":\"ok\""})
    EXPECT_NE(r.out.find(f), std::string::npos) << f << " in " << r.out;
  // The game's process has ended by now, so this reads what really reached the disk. The fallback
  // of -1 differs from every value expected below, so a missing key fails instead of passing as 0.
  engine::SettingsStore saved;
  ASSERT_TRUE(saved.open((dir_ / "prefs.sqlite3").string()));
  EXPECT_EQ(saved.getInt("Trivox_gold", -1), 500);
  EXPECT_EQ(saved.getInt("Trivox_lock1", -1), 0);
  EXPECT_EQ(saved.getInt("Trivox_carEquipped", -1), 1);
  EXPECT_EQ(saved.getInt("Trivox_wudengCount", -1), 5);
  EXPECT_EQ(saved.getInt("Trivox_protectCount", -1), 5);
  EXPECT_EQ(saved.getInt("Trivox_repairCount", -1), 4);
  EXPECT_EQ(saved.getInt("Trivox_rateAppAddGold", -1), 1);
  EXPECT_EQ(saved.getInt("Trivox_rateRewardOwed", -1), 0);
}

// Five rewarded videos watched to the end unlock car 1 (each: 1 s notice, 3 s video).
TEST_F(CommandLine, FiveVideosUnlockCarOne) {
  // The ads command comes before the first click at 5.5 s, so it is in force for all five videos.
  std::string text = "4 click CarBtn\n4.5 click RightBtn\n5 ads ok\n";
  // The clicks fall at 5.5, 10, 14.5, 19 and 23.5 s. A video with its notice takes 4 s, so 4.5 s
  // between clicks lets each finish before the next; the last ends at 27.5 s, inside the 29 s run.
  for (int i = 0; i < 5; ++i) text += std::to_string(5.5 + 4.5 * i) + " click UnlockFreeBtn\n";
  fs::path script = file("videos.txt", text);
  auto r = run("--headless --seconds 29 --summary --script " + script.string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"unlocked\":[0,1]"), std::string::npos) << r.out;
  engine::SettingsStore saved;
  ASSERT_TRUE(saved.open((dir_ / "prefs.sqlite3").string()));
  EXPECT_EQ(saved.getInt("Trivox_watchadscounthasdonecurrentcar_1", -1), 5);
  EXPECT_EQ(saved.getInt("Trivox_carEquipped", -1), 1);
  // Still no coins: the car was unlocked by the videos alone.
  EXPECT_EQ(saved.getInt("Trivox_gold", -1), 0);
}

TEST_F(CommandLine, ARaceCollectsCoinsAndDrivesOverStrips) {
  // The scene's coins, pools and road events are wired: driving straight down the centre
  // lane for 90 s meets coins and strips (the road block needs traffic to choose a lane).
  fs::path trace = dir_ / "t.jsonl";
  // Every sixth frame is traced, ten lines a second, which keeps a 90 s trace to about 900 lines.
  auto r = run("--headless --scene Scene_Game --seconds 90 --summary --trace-every 6 --trace " + trace.string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  const auto at = r.out.find("\"coins_collected\":");
  ASSERT_NE(at, std::string::npos) << r.out;
  // The 18 is the length of the key with its quotes and colon; atoi reads the digits after it and
  // stops at the comma.
  EXPECT_GT(std::atoi(r.out.c_str() + at + 18), 0) << r.out;
  const std::string t = slurp(trace);
  EXPECT_NE(t.find("\"roadEx\":\"none\""), std::string::npos);
  // Either kind of strip will do, as the test asks only that one was driven over, not which.
  EXPECT_TRUE(t.find("\"roadEx\":\"accelerate\"") != std::string::npos || t.find("\"roadEx\":\"decelerate\"") != std::string::npos);
  EXPECT_NE(t.find("\"coins\":"), std::string::npos);
  EXPECT_NE(t.find("\"magnet\":"), std::string::npos);
}

}  // namespace
