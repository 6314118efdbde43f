// The settings store: defaults, persistence, durability across a killed process, broken
// files moved aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <sqlite3.h>

#include "engine/store/settings_store.h"

using engine::SettingsStore;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder, named after the process and the test, so tests running side by
// side do not share a database.
class StoreTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("highway_store_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string file() const { return (dir / "prefs.sqlite3").string(); }
};

TEST_F(StoreTest, DefaultsForMissingKeysAndValuesSurviveReopening) {
  {
    // The inner scope destroys this store, so the checks after it read from a newly opened file.
    SettingsStore s;
    ASSERT_TRUE(s.open(file()));
    EXPECT_EQ(s.getInt("goldAmounts", 7), 7);
    EXPECT_EQ(s.getString("name", "none"), "none");
    EXPECT_FALSE(s.hasKey("goldAmounts"));
    EXPECT_TRUE(s.setInt("goldAmounts", 1500));
    // Does not fit in 32 bits, so a narrower column or conversion would show.
    EXPECT_TRUE(s.setInt("big", int64_t{1} << 40));
    EXPECT_TRUE(s.setInt("negative", -3));
    EXPECT_TRUE(s.setString("isSounding", "True"));
    EXPECT_TRUE(s.setString("empty", ""));
    EXPECT_TRUE(s.setInt("goldAmounts", 1600));  // overwrite
    EXPECT_TRUE(s.setInt("gone", 1));
    EXPECT_TRUE(s.deleteKey("gone"));
  }
  SettingsStore s;
  ASSERT_TRUE(s.open(file()));
  EXPECT_FALSE(s.movedAside().has_value());
  EXPECT_EQ(s.getInt("goldAmounts"), 1600);
  EXPECT_EQ(s.getInt("big"), int64_t{1} << 40);
  EXPECT_EQ(s.getInt("negative"), -3);
  EXPECT_EQ(s.getString("isSounding"), "True");
  EXPECT_TRUE(s.hasKey("empty"));
  // A stored empty string is a value: the default is for missing keys only.
  EXPECT_EQ(s.getString("empty", "x"), "");
  EXPECT_FALSE(s.hasKey("gone"));
  EXPECT_TRUE(s.deleteAll());
  EXPECT_EQ(s.getInt("goldAmounts", -1), -1);
}

TEST_F(StoreTest, TextAndIntegerValuesKeepTheirType) {
  SettingsStore s;
  ASSERT_TRUE(s.open(file()));
  s.setString("n", "42");
  s.setInt("i", 42);
  EXPECT_EQ(s.getString("n"), "42");
  // An integer is not turned into text for a string read; the caller gets the default.
  EXPECT_EQ(s.getString("i", "def"), "def");
  EXPECT_EQ(s.getInt("i"), 42);
  s.setInt("n", 5);  // a key may change type
  EXPECT_EQ(s.getInt("n"), 5);
}

// An integer written by another tool as text or as a real still reads as that integer
// (gold stored as '500' read 0 and the next coin wrote over it); what holds no whole
// number reads the default.
TEST_F(StoreTest, IntegerReadsTakeNumericTextAndWholeReals) {
  SettingsStore s;
  ASSERT_TRUE(s.open(file()));
  // Opening the store once creates the prefs table that the raw SQL below writes to.
  s.close();
  struct Case { const char* stored; int64_t read; };
  // Each stored value is an SQL literal, so its quotes decide the type: 1.0 is a real and reads 1,
  // while '1.0' is text and is refused. The -1 is the default passed to getInt and marks a
  // refusal. INT64_MAX as text still fits; the twenty-digit text and 1e300 do not.
  const Case cases[] = {
      {"'500'", 500}, {"'-3'", -3}, {"'+7'", 7}, {"1.0", 1}, {"-2.0", -2}, {"5000000000.0", 5000000000LL},
      {"'9223372036854775807'", INT64_MAX},
      {"1.5", -1}, {"'1.0'", -1}, {"' 5'", -1}, {"'5 '", -1}, {"'1e3'", -1}, {"'0x10'", -1}, {"''", -1},
      {"'abc'", -1}, {"NULL", -1}, {"x'01'", -1}, {"'99999999999999999999'", -1}, {"1e300", -1},
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string put = std::string("INSERT OR REPLACE INTO prefs VALUES('k', ") + c.stored + ")";
    ASSERT_EQ(sqlite3_exec(db, put.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // A new store for each case, so the value has to come from the file just changed.
    SettingsStore r;
    ASSERT_TRUE(r.open(file()));
    EXPECT_EQ(r.getInt("k", -1), c.read);
  }
  sqlite3_close(db);
}

TEST_F(StoreTest, PathInAFolderThatDoesNotExistYet) {
  // Three folder levels are missing, so open has to create the whole chain and not just the last
  // one.
  std::string deep = (dir / "a" / "b" / "highway" / "prefs.sqlite3").string();
  {
    SettingsStore s;
    ASSERT_TRUE(s.open(deep));
    EXPECT_TRUE(s.setInt("k", 1));
  }
  EXPECT_TRUE(fs::exists(deep));
  SettingsStore s;
  ASSERT_TRUE(s.open(deep));
  EXPECT_EQ(s.getInt("k"), 1);
}

TEST_F(StoreTest, BrokenFileIsMovedAsideAndTheStoreStartsEmpty) {
  std::mt19937 gen(7);
  std::vector<char> junk(8192);
  for (auto& c : junk) c = static_cast<char>(gen());
  // The second round breaks the file again straight away, to test the naming when both copies may
  // carry the same second.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    { std::ofstream(file(), std::ios::binary).write(junk.data(), static_cast<std::streamsize>(junk.size())); }
    auto before = std::chrono::system_clock::now();
    SettingsStore s;
    EXPECT_TRUE(s.open(file()));
    ASSERT_TRUE(s.movedAside().has_value());
    const std::string& aside = *s.movedAside();
    EXPECT_EQ(aside.rfind(file() + ".corrupt-", 0), 0u) << aside;
    // Skips the nine characters of ".corrupt-". stoll stops at the first non-digit, so text added
    // after the seconds to keep names apart does no harm.
    long long secs = std::stoll(aside.substr(file().size() + 9));
    long long now = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
    EXPECT_NEAR(static_cast<double>(secs), static_cast<double>(now), 2.0);
    // The broken bytes are kept, not overwritten.
    std::ifstream in(aside, std::ios::binary);
    std::vector<char> kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, junk);
    EXPECT_EQ(s.getInt("goldAmounts", 3), 3);
    EXPECT_TRUE(s.setInt("goldAmounts", 9));
    // Closed before the file is opened again here and overwritten by the next round.
    s.close();
    SettingsStore again;
    EXPECT_TRUE(again.open(file()));
    EXPECT_FALSE(again.movedAside().has_value());
    EXPECT_EQ(again.getInt("goldAmounts"), 9);
  }
  // Two broken files within one second: both are kept.
  size_t asides = 0;
  // SQLite's -wal and -shm companions may be moved along with a database, so they are left out and
  // only the main files are counted.
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos &&
        e.path().filename().string().find("-wal") == std::string::npos &&
        e.path().filename().string().find("-shm") == std::string::npos)
      ++asides;
  EXPECT_EQ(asides, 2u);
}

// A child process writes keys without end and reports each number through a pipe once setInt has
// returned. The parent kills it and checks that each reported write is in the file. This covers
// the death of the process, not a power cut.
TEST_F(StoreTest, KilledProcessLosesNoWriteThatHadReturned) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    SettingsStore s;
    // The child leaves through _exit so that it never runs the rest of the test program. The codes
    // 3, 4 and 5 tell a failed open, write and report apart.
    if (!s.open(file())) ::_exit(3);
    for (int32_t i = 0;; ++i) {
      if (!s.setInt("key" + std::to_string(i), i)) ::_exit(4);
      // Sent only after setInt has returned true, so a number in the pipe stands for a finished
      // write.
      if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(5);
    }
  }
  ::close(fds[1]);
  // Let a burst of writes land, then kill the writer in the middle of the next one.
  std::vector<int32_t> reported;
  int32_t v;
  while (reported.size() < 300 && ::read(fds[0], &v, sizeof v) == sizeof v) reported.push_back(v);
  ::kill(pid, SIGKILL);
  // Numbers still in the pipe after the kill count too. The second read loop ends because the
  // parent closed its own write end and the child's went with the process.
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (::read(fds[0], &v, sizeof v) == sizeof v) reported.push_back(v);
  ::close(fds[0]);
  // An ordinary exit means the child failed before the kill, and its code says where.
  ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << WEXITSTATUS(status);
  ASSERT_GE(reported.size(), 300u);

  SettingsStore s;
  ASSERT_TRUE(s.open(file()));
  EXPECT_FALSE(s.movedAside().has_value());
  for (size_t i = 0; i < reported.size(); ++i) {
    // The keys were written in counting order, so a gap here would mean a lost report, not a lost
    // write.
    ASSERT_EQ(reported[i], static_cast<int32_t>(i));
    ASSERT_EQ(s.getInt("key" + std::to_string(i), -1), static_cast<int64_t>(i)) << "write " << i << " was lost";
  }
}

}  // namespace
