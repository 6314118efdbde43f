// Saves that cannot take writes: a prefs table of another shape is moved aside like a
// broken file; a read-only or locked file, or a write the file refuses, leaves the
// session's values in memory and says so once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "engine/store/leaderboard_store.h"
#include "engine/store/save_health.h"
#include "engine/store/settings_store.h"
#include "support/run_binary.h"
#include "support/temp_store.h"

using engine::LeaderboardStore;
using engine::SaveHealth;
using engine::SettingsStore;
namespace fs = std::filesystem;

namespace {

class SaveHealthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.make("save-health");
    SaveHealth::reset();
    SaveHealth::setListener([this](const std::string& why) { told_.push_back(why); });
  }
  void TearDown() override {
    SaveHealth::reset();
    dir_.remove();
  }
  std::string file() const { return dir_.prefsFile(); }
  void sql(const std::string& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  testsupport::TempDir dir_;
  std::vector<std::string> told_;
};

// Holds the file the way another running copy of the game in the middle of a write does.
// `alone`: it opened the file first and keeps it to itself (no reader gets in either).
class OtherCopy {
 public:
  explicit OtherCopy(const std::string& path, bool alone = true) {
    sqlite3_open(path.c_str(), &db_);
    if (alone) sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    locked = sqlite3_exec(db_, "BEGIN EXCLUSIVE; CREATE TABLE IF NOT EXISTS other(x);", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  bool locked = false;
  ~OtherCopy() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(SaveHealthTest, PrefsOfAnotherShapeIsMovedAsideAndTheStoreStartsFresh) {
  struct Case { const char* name; const char* schema; };
  const Case cases[] = {
      {"a column a new row cannot leave out", "CREATE TABLE prefs(key TEXT PRIMARY KEY, value, extra NOT NULL); INSERT INTO prefs VALUES('Trivox_gold', 5, 1)"},
      {"no value column", "CREATE TABLE prefs(key TEXT PRIMARY KEY, v); INSERT INTO prefs VALUES('Trivox_gold', 5)"},
      {"no primary key", "CREATE TABLE prefs(key TEXT, value); INSERT INTO prefs VALUES('Trivox_gold', 5)"},
      {"key not text", "CREATE TABLE prefs(key INTEGER PRIMARY KEY, value)"},
      {"a view", "CREATE TABLE t(a, b); INSERT INTO t VALUES('Trivox_gold', 5); CREATE VIEW prefs AS SELECT a AS key, b AS value FROM t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    sql(file(), c.schema);
    SettingsStore s;
    EXPECT_TRUE(s.open(file()));
    ASSERT_TRUE(s.movedAside().has_value());
    EXPECT_TRUE(fs::exists(*s.movedAside()));
    EXPECT_FALSE(s.hasKey("Trivox_gold"));
    EXPECT_TRUE(s.setInt("Trivox_gold", 9));
    s.close();
    SettingsStore again;
    EXPECT_TRUE(again.open(file()));
    EXPECT_FALSE(again.movedAside().has_value());
    EXPECT_EQ(again.getInt("Trivox_gold"), 9);
  }
  EXPECT_TRUE(told_.empty()) << "a foreign file moved aside leaves a working save";
}

// A newer version of the game may keep more per key: its file is read, written and kept
// with its other columns, never taken for another program's.
TEST_F(SaveHealthTest, PrefsWithMoreColumnsIsReadAndItsColumnsKept) {
  sql(file(), "CREATE TABLE prefs(key TEXT PRIMARY KEY, value, changed TEXT, origin INTEGER DEFAULT 7);"
              "INSERT INTO prefs VALUES('Trivox_gold', 5000, 'yesterday', 3)");
  {
    SettingsStore s;
    EXPECT_TRUE(s.open(file()));
    EXPECT_FALSE(s.movedAside().has_value());
    EXPECT_EQ(s.getInt("Trivox_gold"), 5000);
    EXPECT_TRUE(s.setInt("Trivox_gold", 5100));
    EXPECT_TRUE(s.setInt("Trivox_repairCount", 2));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, value, changed, origin FROM prefs ORDER BY key", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "Trivox_gold");
  EXPECT_EQ(sqlite3_column_int(st, 1), 5100);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), "yesterday") << "its own columns are kept";
  EXPECT_EQ(sqlite3_column_int(st, 3), 3);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 1), 2);
  EXPECT_EQ(sqlite3_column_int(st, 3), 7) << "a new row takes the column's default";
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_TRUE(told_.empty());
}

TEST_F(SaveHealthTest, LockedSaveWaitsHalfASecondInAllThenRunsFromMemory) {
  { SettingsStore s; ASSERT_TRUE(s.open(file())); s.setInt("Trivox_gold", 5); }
  OtherCopy other(file());
  ASSERT_TRUE(other.locked);
  SaveHealth::beginStartup();
  auto t0 = std::chrono::steady_clock::now();
  SettingsStore s;
  LeaderboardStore board;
  EXPECT_FALSE(s.open(file()));
  EXPECT_FALSE(board.open(file()));
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // One budget for both stores (it was two seconds each); a loose bound for slow builds.
  EXPECT_LT(waited, 1.2);
  EXPECT_FALSE(s.movedAside().has_value()) << "a locked save is not broken";
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_NE(told_[0].find("another copy"), std::string::npos) << told_[0];
  // The session goes on in memory.
  EXPECT_FALSE(s.setInt("Trivox_gold", 7));
  EXPECT_EQ(s.getInt("Trivox_gold"), 7);
  EXPECT_FALSE(board.submit(0, 300));
  EXPECT_EQ(board.score(0).value_or(-1), 300);
}

// Another process in the middle of a write on a WAL save: the reads get through, the
// writes wait. Start-up, its writes included, waits half a second in all (it was a second
// per write), then goes on in memory with the values it read.
TEST_F(SaveHealthTest, WritesAtStartUpShareTheHalfSecondLockWait) {
  { SettingsStore s; ASSERT_TRUE(s.open(file())); s.setInt("Trivox_gold", 5); }
  OtherCopy other(file(), false);
  ASSERT_TRUE(other.locked);
  SaveHealth::beginStartup();
  auto t0 = std::chrono::steady_clock::now();
  SettingsStore s;
  LeaderboardStore board;
  s.open(file());
  board.open(file());
  EXPECT_EQ(s.getInt("Trivox_gold"), 5);
  EXPECT_FALSE(s.setInt("Trivox_lock0", 0));
  EXPECT_FALSE(s.setInt("Trivox_gold", 6));
  board.submit(0, 10);
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(waited, 1.2) << "a loose bound over the half second, for slow builds";
  EXPECT_EQ(s.getInt("Trivox_gold"), 6);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_NE(told_[0].find("another copy"), std::string::npos) << told_[0];
}

TEST_F(SaveHealthTest, RefusedWriteKeepsEveryValueInMemoryAndTellsOnce) {
  SettingsStore s;
  ASSERT_TRUE(s.open(file()));
  s.setInt("Trivox_gold", 5);
  s.setString("Trivox_scoreHistroy", "10,A;");
  {
    OtherCopy other(file(), false);
    ASSERT_TRUE(other.locked);
    EXPECT_FALSE(s.setInt("Trivox_gold", 6));
  }
  EXPECT_FALSE(s.onFile());
  EXPECT_EQ(s.getInt("Trivox_gold"), 6);
  EXPECT_EQ(s.getString("Trivox_scoreHistroy"), "10,A;");
  EXPECT_FALSE(s.setInt("Trivox_gold", 8));
  EXPECT_EQ(s.getInt("Trivox_gold"), 8);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_NE(told_[0].find("another copy"), std::string::npos) << told_[0];
  s.close();
  SettingsStore file2;
  ASSERT_TRUE(file2.open(file()));
  EXPECT_EQ(file2.getInt("Trivox_gold"), 5) << "the file keeps its last good value";
}

// Runs `body` in a child process and returns what it reported: empty when all held.
std::string inChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    ::close(fds[0]);
    std::string findings = body();
    if (!findings.empty()) (void)!::write(fds[1], findings.data(), findings.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (child ended with " + std::to_string(status) + ")";
  return out;
}

// Root writes through any permission bits, so the read-only cases run as "nobody" then.
template <class Check>
std::string asUnprivileged(const fs::path& dir, Check check) {
  return inChild([&]() -> std::string {
    if (::geteuid() == 0) {
      ::chown(dir.c_str(), 65534, 65534);
      for (auto& e : fs::directory_iterator(dir)) ::chown(e.path().c_str(), 65534, 65534);
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) return "cannot run as nobody";
    }
    return check();
  });
}

TEST_F(SaveHealthTest, ReadOnlySaveReadsItsValuesKeepsWritesInMemoryAndSaysSo) {
  struct Case { const char* name; std::vector<const char*> readOnly; const char* says; };
  const Case cases[] = {
      {"the file", {""}, "read-only"},
      {"its journal", {"-wal", "-shm"}, "read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file() + suffix);
    {
      SettingsStore s;
      ASSERT_TRUE(s.open(file()));
      s.setInt("Trivox_gold", 120);
      // The journal files stay behind when another connection keeps them open.
      sqlite3* keep = nullptr;
      sqlite3_open(file().c_str(), &keep);
      sqlite3_exec(keep, "SELECT * FROM prefs", nullptr, nullptr, nullptr);
      s.close();
      std::string findings = asUnprivileged(dir_.path(), [&] {
        for (const char* suffix : c.readOnly) ::chmod((file() + suffix).c_str(), 0444);
        SaveHealth::reset();
        std::string said;
        SaveHealth::setListener([&](const std::string& why) { said = why; });
        SettingsStore ro;
        std::string f;
        if (ro.open(file())) f += "open claims the file takes writes; ";
        if (ro.getInt("Trivox_gold") != 120) f += "the saved value does not read; ";
        ro.setInt("Trivox_gold", 130);
        if (ro.getInt("Trivox_gold") != 130) f += "the session's write is lost; ";
        if (said.find(c.says) == std::string::npos) f += "told \"" + said + "\"; ";
        if (ro.movedAside()) f += "a read-only save was moved aside; ";
        return f;
      });
      sqlite3_close(keep);
      EXPECT_EQ(findings, "");
    }
  }
}

}  // namespace

namespace {

// A place the game cannot write, as a player meets it: a read-only folder or a full disk.
// Root ignores permission bits, so as root the place is a small tmpfs in a mount namespace
// of a child process's own (remounted read-only, or filled); another user gets a folder
// without write permission. The body runs in that child and returns its failures as text.
enum class Unwritable { ReadOnlyFolder, FullDisk };

std::string runInUnwritablePlace(const fs::path& dir, Unwritable kind, const std::function<std::string(bool prepared)>& body,
                                 std::string& skipped) {
  const bool root = ::geteuid() == 0;
  std::string result = inChild([&]() -> std::string {
    if (root) {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0)
        return "SKIP: cannot make a private tmpfs here (no mount namespace)";
    } else if (kind == Unwritable::FullDisk) {
      return "SKIP: a full disk needs a private tmpfs, which needs root";
    }
    if (std::string out = body(false); !out.empty()) return out;  // the save, written while it can be
    if (root && kind == Unwritable::ReadOnlyFolder) {
      if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return "SKIP: cannot remount read-only";
    } else if (root) {
      std::FILE* f = std::fopen((dir / "filler").c_str(), "wb");
      std::string block(4096, 'x');
      while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {}
      if (f) std::fclose(f);
    } else {
      ::chmod(dir.c_str(), 0555);
    }
    return body(true);
  });
  if (!root) ::chmod(dir.c_str(), 0755);
  if (result.rfind("SKIP: ", 0) == 0) {
    skipped = result.substr(6);
    return {};
  }
  return result;
}

}  // namespace

// A save that can be read but not written (its folder read-only, its disk full) gives the
// session its values, and the player hears why progress will not be kept.
TEST_F(SaveHealthTest, ReadableSaveInAReadOnlyFolderOrOnAFullDiskLoadsItsValues) {
  struct Case { Unwritable kind; const char* name; const char* reason; };
  const Case cases[] = {{Unwritable::ReadOnlyFolder, "read-only folder", "cannot be written"},
                        {Unwritable::FullDisk, "full disk", "the disk is full"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path place = dir_.path() / c.name;
    fs::create_directories(place);
    const std::string save = (place / "prefs.sqlite3").string();
    std::string skipped, bytesBefore;
    const std::string failure = runInUnwritablePlace(place, c.kind, [&](bool prepared) -> std::string {
      std::vector<std::string> told;
      SaveHealth::reset();
      SaveHealth::setListener([&](const std::string& why) { told.push_back(why); });
      if (!prepared) {
        SettingsStore s;
        if (!s.open(save) || !s.setInt("Trivox_gold", 5000) || !s.setInt("Trivox_lock3", 0) || !s.setString("Trivox_scoreHistroy", "900,Meteor;"))
          return "the save could not be written before";
        LeaderboardStore board;
        board.open(save);
        board.submit(0, 900);
        s.close();
        board.close();
        bytesBefore = testsupport::slurp(save);
        return {};
      }
      SettingsStore s;
      LeaderboardStore board;
      if (s.open(save)) return "open() said the writes reach the file";
      board.open(save);
      std::string out;
      if (s.movedAside()) out += "the intact save was moved aside; ";
      if (s.getInt("Trivox_gold") != 5000) out += "gold read " + std::to_string(s.getInt("Trivox_gold")) + "; ";
      if (s.getInt("Trivox_lock3", 1) != 0) out += "car 3 reads locked; ";
      if (s.getString("Trivox_scoreHistroy") != "900,Meteor;") out += "the history was not read; ";
      if (board.score(0).value_or(-1) != 900) out += "the board was not read; ";
      if (told.size() != 1 || told[0].find(c.reason) == std::string::npos) out += "told: " + (told.empty() ? std::string("nothing") : told[0]) + "; ";
      // The session goes on in memory.
      if (s.setInt("Trivox_gold", 5100) || s.getInt("Trivox_gold") != 5100) out += "the session's write was lost; ";
      s.close();
      board.close();
      if (testsupport::slurp(save) != bytesBefore) out += "the file changed; ";
      return out;
    }, skipped);
    if (!skipped.empty()) {
      std::cout << "[ SKIPPED  ] " << c.name << ": " << skipped << "\n";
      continue;
    }
    EXPECT_EQ(failure, "");
  }
}

namespace {

// A save whose last committed values are still in its -wal (the game was killed, or the
// file was copied with its -wal but not its -shm) in a folder that cannot be written: the
// values shown are the committed ones, not the older ones in the file itself.
TEST_F(SaveHealthTest, ReadOnlyFolderShowsTheValuesCommittedToTheWal) {
  const fs::path place = dir_.path() / "ro-wal";
  fs::create_directories(place);
  const std::string save = (place / "prefs.sqlite3").string();
  std::string skipped;
  const std::string failure = runInUnwritablePlace(place, Unwritable::ReadOnlyFolder, [&](bool prepared) -> std::string {
    if (!prepared) {
      SettingsStore s;
      if (!s.open(save) || !s.setInt("Trivox_gold", 10000)) return "the save could not be written before";
      s.close();
      // 7777 committed to the -wal only, and the -wal kept as a killed game leaves it.
      sqlite3* db = nullptr;
      sqlite3_open(save.c_str(), &db);
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      const bool ok = sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; UPDATE prefs SET value = 7777 WHERE key = 'Trivox_gold'", nullptr,
                                   nullptr, nullptr) == SQLITE_OK;
      sqlite3_close(db);
      std::error_code ec;
      fs::remove(save + "-shm", ec);
      if (!ok || !fs::exists(save + "-wal") || fs::file_size(save + "-wal") == 0) return "no committed value was left in the -wal";
      return {};
    }
    SettingsStore s;
    if (s.open(save)) return "open() said the writes reach the file";
    std::string out;
    if (s.getInt("Trivox_gold") != 7777) out += "gold read " + std::to_string(s.getInt("Trivox_gold")) + ", not the committed 7777; ";
    SettingsStore copy;
    copy.openCopy(save);
    if (copy.getInt("Trivox_gold") != 7777) out += "the read-only copy read " + std::to_string(copy.getInt("Trivox_gold")) + "; ";
    return out;
  }, skipped);
  if (!skipped.empty()) {
    std::cout << "[ SKIPPED  ] " << skipped << "\n";
    return;
  }
  EXPECT_EQ(failure, "");
}

}  // namespace
