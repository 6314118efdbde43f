// The README's list of the buttons a script can click is the scenes' own: each scene is
// loaded by the real executable, its objects dumped, and every object with a button is
// compared with the list, so that the list cannot go stale.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/run_binary.h"
#include "support/temp_store.h"

namespace {

using testsupport::runHighway;
using Names = std::set<std::string>;

// Button names in a --dump-scene file, those under the host's overlay apart.
void buttonsOf(const std::string& dump, Names& scene, Names& overlay) {
  // One object per {"name":...} record; components follow within it.
  size_t at = 0;
  while ((at = dump.find("{\"name\":\"", at)) != std::string::npos) {
    const size_t nameFrom = at + 9;
    const std::string name = dump.substr(nameFrom, dump.find('"', nameFrom) - nameFrom);
    size_t next = dump.find("{\"name\":\"", nameFrom);
    const std::string object = dump.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (object.find("\"type\":\"Button\"") != std::string::npos)
      (object.find("\"path\":\"DesktopHostOverlay") != std::string::npos ? overlay : scene).insert(name);
    at = nameFrom;
  }
}

// The backquoted names after the README's "- <label>:" line, up to the next item or blank line.
Names readmeList(const std::string& readme, const std::string& label) {
  Names out;
  const size_t from = readme.find("- " + label + ":");
  if (from == std::string::npos) return out;
  size_t end = readme.find("\n- ", from + 1);
  end = std::min(end, readme.find("\n\n", from));
  const std::string part = readme.substr(from + label.size() + 3, end - from - label.size() - 3);
  for (size_t a = part.find('`'); a != std::string::npos; a = part.find('`', a + 1)) {
    const size_t b = part.find('`', a + 1);
    if (b == std::string::npos) break;
    out.insert(part.substr(a + 1, b - a - 1));
    a = b;
  }
  return out;
}

std::string joined(const Names& n) {
  std::string s;
  for (const auto& x : n) s += (s.empty() ? "" : " ") + x;
  return s;
}

TEST(ReadmeButtons, TheListIsTheScenesButtons) {
  testsupport::TempDir dir;
  dir.make("readme-buttons");
  const std::string save = " --save " + dir.prefsFile();
  const std::string hallDump = (dir.path() / "hall.json").string(), raceDump = (dir.path() / "race.json").string();
  // The race is up after the loading scene's count (a step a frame) and 1.5 s more.
  ASSERT_EQ(runHighway("--headless --scene Scene_UI --seconds 4 --dump-scene " + hallDump + save).status, 0);
  ASSERT_EQ(runHighway("--headless --fps 10 --scene Scene_Game --seconds 14 --dump-scene " + raceDump + save).status, 0);
  Names hall, race, overlay;
  buttonsOf(testsupport::slurp(hallDump), hall, overlay);
  buttonsOf(testsupport::slurp(raceDump), race, overlay);
  ASSERT_FALSE(hall.empty());
  ASSERT_FALSE(race.empty());
  const std::string readme = testsupport::slurp(std::string(HIGHWAY_SOURCE_DIR) + "/README.md");
  EXPECT_EQ(joined(readmeList(readme, "hall (`Scene_UI`)")), joined(hall));
  EXPECT_EQ(joined(readmeList(readme, "race (`Scene_Game`)")), joined(race));
  EXPECT_EQ(joined(readmeList(readme, "the host's overlay, in both")), joined(overlay));
  dir.remove();
}

}  // namespace
