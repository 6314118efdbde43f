// Runs the real executable: the command line is a contract that tools depend on.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
};

Result run(const std::string& args) {
  std::string cmd = std::string(HIGHWAY_BINARY) + " " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("highway-cli-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string save() const { return "--save " + (dir_ / "prefs.sqlite3").string(); }
  fs::path file(const char* name, const std::string& text = {}) const {
    fs::path p = dir_ / name;
    if (!text.empty()) std::ofstream(p) << text;
    return p;
  }
  fs::path dir_;
};

TEST_F(CommandLine, SummaryIsOneJsonObjectWithEveryField) {
  auto r = run("--headless --seconds 10 --summary " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* f : {"\"frames\":600", "\"sim_seconds\":10", "\"wall_seconds\":", "\"runs\":", "\"crashes\":",
                        "\"max_level\":", "\"max_distance\":", "\"coins_collected\":", "\"gold\":", "\"exit\":\"ok\""})
    EXPECT_NE(r.out.find(f), std::string::npos) << f << " in " << r.out;
  EXPECT_EQ(r.out.front(), '{');
}

TEST_F(CommandLine, WrongFlagsAndScriptsExitWithTwoAndSayWhy) {
  struct Case { std::string args; const char* says; };
  fs::path bad = file("bad.txt", "0 click A\n1.5 wobble\n");
  const Case cases[] = {
      {"--no-such-flag", "no-such-flag"},
      {"--headless --fps 0", "fps"},
      {"--headless --frames -3", "frames"},
      {"--headless --scene Scene_Nowhere", "Scene_Nowhere"},
      {"--headless --screenshot x.png", "at"},
      {"--headless --script " + (dir_ / "missing.txt").string(), "script"},
      {"--headless --script " + bad.string() + " " + save(), "line 2"},
  };
  for (const auto& c : cases) {
    auto r = run(c.args);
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
  fs::path script = file("s.txt", "0.5 key Left down\n1 tilt 0.4\n2 key Left up\n3 touch 270 480\n3.2 untouch\n");
  auto a = run("--headless --seconds 8 --seed 7 --script " + script.string() + " --trace " + (dir_ / "a.jsonl").string() + " " + save());
  auto b = run("--headless --seconds 8 --seed 7 --script " + script.string() + " --trace " + (dir_ / "b.jsonl").string() + " " + save());
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(b.status, 0) << b.out;
  std::string ta = slurp(dir_ / "a.jsonl");
  EXPECT_FALSE(ta.empty());
  EXPECT_EQ(ta, slurp(dir_ / "b.jsonl"));
  EXPECT_EQ(std::count(ta.begin(), ta.end(), '\n'), 480);
}

TEST_F(CommandLine, TraceEveryAndFramesLimit) {
  auto r = run("--headless --frames 30 --trace-every 10 --trace " + (dir_ / "t.jsonl").string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string t = slurp(dir_ / "t.jsonl");
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 3);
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

TEST_F(CommandLine, HeadlessScreenshotDrawsTheFrame) {
  fs::path png = dir_ / "shot.png";
  auto r = run("--headless --screenshot " + png.string() + " --at 2 " + save());
  if (r.status != 0 && r.out.find("needs OpenGL") != std::string::npos) GTEST_SKIP() << r.out;
  ASSERT_EQ(r.status, 0) << r.out;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  // Not one flat colour: sky, road, markings and text all show.
  int distinct = 0;
  unsigned prev = 0;
  for (int i = 0; i < w * h; i += 97) {
    unsigned c = px[i * 3] << 16 | px[i * 3 + 1] << 8 | px[i * 3 + 2];
    if (c != prev) ++distinct;
    prev = c;
  }
  stbi_image_free(px);
  EXPECT_GT(distinct, 50);
}

TEST_F(CommandLine, ScriptQuitEndsTheRun) {
  fs::path script = file("q.txt", "1.5 quit\n");
  auto r = run("--headless --seconds 100 --summary --script " + script.string() + " " + save());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"frames\":90,"), std::string::npos) << r.out;
}

}  // namespace
