// Every pooled object of the race is back in its pool at every race start, whether the run
// before ended in the game-over window (Over) or was restarted during its countdown
// (Tutorial). The road's lights and patches kept coming in those states and one handed
// out in the restart's own frame was counted out of its pool.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/run_binary.h"
#include "support/temp_store.h"

namespace {

using testsupport::runHighway;

class PoolBalance : public ::testing::Test {
 protected:
  void SetUp() override { dir_.make("pool-balance"); }
  void TearDown() override { dir_.remove(); }
  testsupport::TempDir dir_;
  static std::string field(const std::string& summary, const std::string& name) {
    const size_t at = summary.find("\"" + name + "\":");
    if (at == std::string::npos) return "";
    const size_t from = at + name.size() + 3;
    return summary.substr(from, summary.find_first_of(",}", from) - from);
  }
};

TEST_F(PoolBalance, EveryRaceStartFindsThePoolsFull) {
  // Five frames a second puts a restart on a light's frame one time in five. The race is
  // up at 22.4 s (the loading scene counts a step a frame); each restart is during the
  // countdown the one before began.
  std::ofstream script(dir_.path() / "restarts.txt");
  for (int i = 0; i < 12; ++i) {
    const double t = 23.0 + i * 1.4;
    script << t << " click PauseBtn\n" << t + 0.4 << " click RestartBtn\n";
  }
  script.close();
  struct Case { std::string name, args; };
  std::vector<Case> cases;
  for (int seed : {0, 1, 2, 3}) cases.push_back({"the bot, seed " + std::to_string(seed), "--autopilot --seconds 300 --seed " + std::to_string(seed)});
  cases.push_back({"restarts during the countdown", "--script " + (dir_.path() / "restarts.txt").string() + " --seconds 45"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = runHighway("--headless --fps 5 --scene Scene_Game --summary --save " + dir_.prefsFile() + " " + c.args);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_GE(std::stoi(field(r.out, "pool_checks")), 2) << r.out;
    EXPECT_EQ(field(r.out, "pool_unbalanced"), "0") << r.out;
  }
}

}  // namespace
