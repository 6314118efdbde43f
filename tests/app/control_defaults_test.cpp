// The control settings at their defaults change nothing: a save that holds all five at
// their default values plays, frame by frame, the run of a save that holds none of them;
// and they are read: lane taps stored on give another run, which the bot still drives
// lane by lane, never past the outer lanes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/run_binary.h"
#include "support/temp_store.h"

namespace {

using testsupport::runHighway;
using testsupport::slurp;

class ControlDefaults : public ::testing::Test {
 protected:
  void SetUp() override { dir_.make("control-defaults"); }
  void TearDown() override { dir_.remove(); }
  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }
  // A save that has been played once (one frame), with `sql` run on it afterwards.
  std::string played(const std::string& name, const std::string& sql) {
    const std::string save = at(name);
    EXPECT_EQ(runHighway("--headless --frames 1 --save " + save).status, 0);
    if (!sql.empty()) {
      EXPECT_TRUE(testsupport::execSql(save, sql));
    }
    return save;
  }
  std::string race(const std::string& save, const std::string& trace) {
    const auto r = runHighway("--headless --seed 3 --scene Scene_Game --autopilot --seconds 90 --save " + save +
                              " --trace " + at(trace));
    EXPECT_EQ(r.status, 0) << r.out;
    return slurp(at(trace));
  }
  testsupport::TempDir dir_;
};

TEST_F(ControlDefaults, StoredDefaultsPlayTheSameRunAsNoneAndLaneTapsAreRead) {
  const std::string none = played("none.sqlite3", "");
  const std::string defaults = played(
      "defaults.sqlite3",
      "INSERT OR REPLACE INTO prefs(key, value) VALUES ('Trivox_tiltSensitivity', 2), ('Trivox_tiltNeutral', 0), "
      "('Trivox_laneTaps', 0), ('Trivox_leftHanded', 0), ('Trivox_resumeCountdown', 0)");
  const std::string lanes =
      played("lanes.sqlite3", "INSERT OR REPLACE INTO prefs(key, value) VALUES ('Trivox_laneTaps', 1)");
  const std::string a = race(none, "none.jsonl"), b = race(defaults, "defaults.jsonl"), c = race(lanes, "lanes.jsonl");
  ASSERT_GT(a.size(), 1000u);
  EXPECT_TRUE(a == b) << "stored defaults changed the run";
  EXPECT_FALSE(a == c) << "lane taps were not read";
  // The lane-tap run: while driven the car keeps within the lanes, and mostly on a centre.
  std::istringstream lines(c);
  std::string line;
  int onCentre = 0;
  while (std::getline(lines, line)) {
    // While it is driven: a wreck throws the car about.
    const size_t k = line.find("\"x\":");
    if (k == std::string::npos || line.find("\"state\":\"Play\"") == std::string::npos) continue;
    const float x = std::stof(line.substr(k + 4));
    EXPECT_LE(std::abs(x), 7.8f + 1e-4f) << line.substr(0, 80);
    for (float centre : {-7.8f, -3.9f, 0.0f, 3.9f, 7.8f})
      if (std::abs(x - centre) < 1e-4f) ++onCentre;
  }
  EXPECT_GT(onCentre, 1000);
}

TEST_F(ControlDefaults, TheStartUpTipFitsLaneTaps) {
  const std::string lanes =
      played("lanes.sqlite3", "INSERT OR REPLACE INTO prefs(key, value) VALUES ('Trivox_laneTaps', 1)");
  const std::string plain = played("plain.sqlite3", "");
  for (const auto& [save, want] : {std::pair{lanes, "Tap an arrow or a side of the screen"}, std::pair{plain, "Tilt the phone or tap"}}) {
    const std::string dump = at("splash.json");
    // A frame after the save is read, the splash still up.
    const auto r = runHighway("--headless --frames 5 --save " + save + " --dump-scene " + dump);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string text = slurp(dump);
    const size_t tip = text.find("\"name\":\"Tip\"");
    ASSERT_NE(tip, std::string::npos);
    EXPECT_NE(text.find(want, tip), std::string::npos) << save;
  }
}

}  // namespace
