#pragma once
// The local leaderboard: table leaderboard(board INTEGER PRIMARY KEY, score INTEGER,
// submitted TEXT) in the settings store's SQLite file, through a connection of its own. A
// board keeps the highest score ever submitted to it, as an online board does, with the
// date it was submitted. Every write is committed before it returns.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class LeaderboardStore {
 public:
  LeaderboardStore() = default;
  ~LeaderboardStore();
  LeaderboardStore(const LeaderboardStore&) = delete;
  LeaderboardStore& operator=(const LeaderboardStore&) = delete;

  // Opens the file (normally SettingsStore::shared().path()). False when writes cannot
  // reach it (SaveHealth says why); the board then lives in memory for this process,
  // starting from what the file holds when it can be read.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // The board's score; nothing when none was ever submitted.
  std::optional<int64_t> score(int board) const;
  // The date the board's score was submitted ("" when it was stored without one).
  std::optional<std::string> submitted(int board) const;
  // Keeps the higher of the stored and the submitted score, with the date of the score
  // kept; false if the write failed.
  bool submit(int board, int64_t score, std::string_view date = {});

  static LeaderboardStore& shared();

 private:
  bool prepare();
  std::string path_;
  bool onFile_ = false;
  sqlite3* db_ = nullptr;
  mutable sqlite3_stmt* get_ = nullptr;
  mutable sqlite3_stmt* getDate_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
};

}  // namespace engine
