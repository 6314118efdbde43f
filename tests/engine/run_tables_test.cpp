// The tables of blobs ranked beside a prefs text: whatever shape a save left them in (an
// earlier version's single table, a view, a missing or extra column, a trigger, rows out
// of range), the store starts with the rows it can use, sets the rest aside with one
// notice, and every later history write reaches the file. Blobs are written once: a new
// ranking moves places without rewriting them, and listing reads only their first bytes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/store/run_tables.h"
#include "engine/store/save_health.h"
#include "engine/store/settings_store.h"
#include "support/temp_store.h"

using engine::SaveHealth;
using engine::SettingsStore;
namespace fs = std::filesystem;

namespace {

// Names of the tables and views in the file.
std::vector<std::string> objects(const std::string& file) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

bool hasObjectStartingWith(const std::vector<std::string>& names, const std::string& prefix) {
  for (const auto& n : names)
    if (n.rfind(prefix, 0) == 0) return true;
  return false;
}

// place -> data of the store's runs, as text.
std::map<int, std::string> runsOf(const SettingsStore& s) {
  std::map<int, std::string> out;
  for (const auto& r : s.storedRuns()) out[r.place] = r.data;
  return out;
}

class RunTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.make("runtables");
    SaveHealth::reset();
    SaveHealth::setListener([this](const std::string& why) { degraded_.push_back(why); });
    SaveHealth::setNoticeListener([this](const std::string& what) { notices_.push_back(what); });
  }
  void TearDown() override {
    SaveHealth::reset();
    dir_.remove();
  }
  std::string file() const { return dir_.prefsFile(); }
  testsupport::TempDir dir_;
  std::vector<std::string> degraded_, notices_;
};

// An earlier version's table, or ours spoiled, as another program or a damaged save
// leaves them. Every case ends with a history write that must reach the file whole.
TEST_F(RunTablesTest, EveryShapeOfTheTablesIsRebuiltAndLeavesLaterWritesWorking) {
  const std::string legacy = "CREATE TABLE runs(place INTEGER PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL);";
  const std::string ours =
      "CREATE TABLE recordings(id INTEGER PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL);"
      "CREATE TABLE run_places(place INTEGER PRIMARY KEY, recording INTEGER NOT NULL UNIQUE);";
  struct Case {
    const char* name;
    std::string sql;                  // run on a fresh save before the store opens it
    std::map<int, std::string> kept;  // the rows the store starts with
    bool notice;                      // one notice that something was set aside
    const char* asideTable;           // a table left beside for inspection ("" none)
  };
  const Case cases[] = {
      {"an earlier version's table", legacy + "INSERT INTO runs VALUES(0, 2, CAST('zero' AS BLOB)), (1, 2, CAST('one' AS BLOB));", {{0, "zero"}, {1, "one"}}, false, ""},
      {"a row at a negative place", legacy + "INSERT INTO runs VALUES(-5, 2, CAST('neg' AS BLOB)), (0, 2, CAST('zero' AS BLOB));", {{0, "zero"}}, true, "runs_aside_"},
      {"places and versions past 32 bits", legacy + "INSERT INTO runs VALUES(4294967296, 2, CAST('far' AS BLOB)), (1, 4294967298, CAST('v' AS BLOB));",
       {{1, "v"}}, true, "runs_aside_"},
      {"a view", "CREATE VIEW runs AS SELECT 0 AS place, 2 AS version, CAST('seen' AS BLOB) AS data;", {{0, "seen"}}, false, ""},
      {"no data column", "CREATE TABLE runs(place INTEGER PRIMARY KEY, version INTEGER); INSERT INTO runs VALUES(0, 2);", {}, true,
       "runs_aside_"},
      {"an extra NOT NULL column",
       "CREATE TABLE runs(place INTEGER PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL, extra NOT NULL);"
       "INSERT INTO runs VALUES(0, 2, CAST('zero' AS BLOB), 1);",
       {{0, "zero"}}, false, ""},
      {"an insert trigger that refuses",
       legacy + "INSERT INTO runs VALUES(2, 2, CAST('two' AS BLOB)); CREATE TRIGGER no_runs BEFORE INSERT ON runs BEGIN SELECT RAISE(ABORT, 'no'); END;",
       {{2, "two"}}, false, ""},
      {"a text where the blob goes", legacy + "INSERT INTO runs VALUES(0, 2, CAST('zero' AS BLOB)), (1, 2, CAST('one' AS BLOB)); UPDATE runs SET data = 'text' WHERE place = 1;",
       {{0, "zero"}}, true, "runs_aside_"},
      {"our place table with a trigger",
       ours + "INSERT INTO recordings VALUES(7, 2, CAST('seven' AS BLOB)); INSERT INTO run_places VALUES(3, 7);"
              "CREATE TRIGGER stop BEFORE INSERT ON run_places BEGIN SELECT RAISE(ABORT, 'no'); END;",
       {{3, "seven"}}, true, "run_places_aside_"},
      {"our recordings with an extra NOT NULL column",
       "CREATE TABLE recordings(id INTEGER PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL, more NOT NULL);"
       "CREATE TABLE run_places(place INTEGER PRIMARY KEY, recording INTEGER NOT NULL UNIQUE);"
       "INSERT INTO recordings VALUES(1, 2, CAST('one' AS BLOB), 0); INSERT INTO run_places VALUES(0, 1);",
       {{0, "one"}}, true, "recordings_aside_"},
      {"our recordings as a view", "CREATE VIEW recordings AS SELECT 1 AS id, 2 AS version, x'00' AS data;" +
                                       std::string("CREATE TABLE run_places(place INTEGER PRIMARY KEY, recording INTEGER NOT NULL UNIQUE);"),
       {}, false, ""},
      {"ours beside an earlier version's",
       ours + legacy + "INSERT INTO recordings VALUES(1, 2, CAST('old' AS BLOB)), (2, 2, CAST('kept' AS BLOB)); INSERT INTO run_places VALUES(0, 1), (1, 2);" +
           "INSERT INTO runs VALUES(0, 2, CAST('newer' AS BLOB));",
       {{0, "newer"}, {1, "kept"}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file() + suffix);
    notices_.clear();
    degraded_.clear();
    SaveHealth::reset();
    SaveHealth::setListener([this](const std::string& why) { degraded_.push_back(why); });
    SaveHealth::setNoticeListener([this](const std::string& what) { notices_.push_back(what); });
    ASSERT_TRUE(testsupport::execSql(file(), "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY, value);" + c.sql));
    SettingsStore s;
    ASSERT_TRUE(s.open(file()));
    std::map<int, std::string> kept = runsOf(s);
    // The view case for our own table keeps what a join of its rows gives, which may be
    // nothing: only the rows the store could read count.
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(notices_.size(), c.notice ? 1u : 0u) << (notices_.empty() ? "" : notices_[0]);
    const auto names = objects(file());
    if (*c.asideTable) {
      EXPECT_TRUE(hasObjectStartingWith(names, c.asideTable));
    }
    EXPECT_FALSE(std::find(names.begin(), names.end(), "runs") != names.end()) << "the earlier table stays in the way";

    // A history write with a new run at place 0, the rows before moving down one.
    std::vector<int> moves;
    for (int p = 0; p < 10; ++p) moves.push_back(p + 1);
    SettingsStore::StoredRun added;
    added.place = 0;
    added.version = 2;
    added.data = "new";
    EXPECT_TRUE(s.setStringWithRuns("Trivox_scoreHistroy", "5,a;", moves, &added));
    EXPECT_TRUE(s.setInt("Trivox_gold", 10015));
    EXPECT_TRUE(degraded_.empty()) << degraded_[0];
    s.close();
    SettingsStore again;
    ASSERT_TRUE(again.open(file()));
    EXPECT_EQ(again.getString("Trivox_scoreHistroy"), "5,a;");
    EXPECT_EQ(again.getInt("Trivox_gold"), 10015);
    std::map<int, std::string> after{{0, "new"}};
    for (const auto& [place, data] : c.kept) after[place + 1] = data;
    EXPECT_EQ(runsOf(again), after);
    again.close();
  }
}

// Blobs that cannot be written (a tool put a trigger in the way after the game started)
// never keep the history, or any later value, from reaching the file.
TEST_F(RunTablesTest, AHistoryWriteWhoseBlobsFailStillSavesTheHistory) {
  SettingsStore s;
  ASSERT_TRUE(s.open(file()));
  SettingsStore::StoredRun run{0, 2, 3, "one"};
  ASSERT_TRUE(s.setStringWithRuns("Trivox_scoreHistroy", "9,a;", {}, &run));
  ASSERT_TRUE(testsupport::execSql(file(), "CREATE TRIGGER stop BEFORE INSERT ON recordings BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  run.data = "two";
  EXPECT_TRUE(s.setStringWithRuns("Trivox_scoreHistroy", "10,b;9,a;", {1}, &run));
  EXPECT_TRUE(s.setInt("Trivox_gold", 10015));
  EXPECT_TRUE(degraded_.empty());
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find("refused"), std::string::npos) << notices_[0];
  EXPECT_TRUE(runsOf(s).empty()) << "a place must not keep a blob that is no longer its entry's";
  s.close();
  SettingsStore again;
  ASSERT_TRUE(again.open(file()));
  EXPECT_EQ(again.getString("Trivox_scoreHistroy"), "10,b;9,a;");
  EXPECT_EQ(again.getInt("Trivox_gold"), 10015);
}

// Ten large blobs, a new ranking: only the place rows are written (the journal grows by a
// few pages, not by the blobs), and each blob keeps its bytes.
TEST_F(RunTablesTest, ANewRankingMovesPlacesWithoutRewritingBlobs) {
  SettingsStore s;
  ASSERT_TRUE(s.open(file()));
  for (int i = 0; i < 10; ++i) {
    SettingsStore::StoredRun run{0, 2, 0, std::string(200 * 1024, static_cast<char>('a' + i))};
    std::vector<int> moves;
    for (int p = 0; p < 9; ++p) moves.push_back(p + 1);
    ASSERT_TRUE(s.setStringWithRuns("Trivox_scoreHistroy", "x", moves, &run));
  }
  ASSERT_TRUE(testsupport::execSql(file(), "PRAGMA wal_checkpoint(TRUNCATE)"));
  const auto walBefore = fs::exists(file() + "-wal") ? fs::file_size(file() + "-wal") : 0;
  // Reversed: every place changes.
  std::vector<int> reversed;
  for (int p = 0; p < 10; ++p) reversed.push_back(9 - p);
  ASSERT_TRUE(s.setStringWithRuns("Trivox_scoreHistroy", "y", reversed, nullptr));
  const auto walAfter = fs::file_size(file() + "-wal");
  std::cout << "[ journal  ] a new ranking of ten 200 KB blobs wrote " << walAfter - walBefore << " bytes of journal\n";
  EXPECT_LT(walAfter - walBefore, 64u * 1024u);
  const auto runs = s.storedRuns();
  ASSERT_EQ(runs.size(), 10u);
  for (const auto& r : runs) EXPECT_EQ(r.data[0], static_cast<char>('a' + r.place)) << "place " << r.place;
}

// Listing reads a blob's first bytes only; a blob over the cap is never loaded, only sized.
TEST_F(RunTablesTest, ListingReadsOnlyTheFirstBytesAndNeverLoadsAnOversizedBlob) {
  SettingsStore s;
  ASSERT_TRUE(s.open(file()));
  SettingsStore::StoredRun small{0, 2, 0, std::string(50000, 's')};
  ASSERT_TRUE(s.setStringWithRuns("Trivox_scoreHistroy", "x", {}, &small));
  s.close();
  ASSERT_TRUE(testsupport::execSql(file(), "INSERT INTO recordings VALUES(99, 2, zeroblob(" +
                                               std::to_string(engine::run_tables::kMaxBlobBytes + 1) +
                                               ")); INSERT INTO run_places VALUES(1, 99);"));
  ASSERT_TRUE(s.open(file()));
  const auto heads = s.storedRuns(100);
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].data, std::string(100, 's'));
  EXPECT_EQ(heads[0].size, 50000u);
  EXPECT_EQ(heads[1].size, engine::run_tables::kMaxBlobBytes + 1);
  EXPECT_TRUE(heads[1].data.empty());
  auto whole = s.storedRun(0);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->data.size(), 50000u);
  auto big = s.storedRun(1);
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->data.empty());
  EXPECT_FALSE(s.storedRun(2));
}

}  // namespace
