#include "engine/store/leaderboard_store.h"

#include <string_view>

#include "engine/core/log.h"
#include "engine/store/sqlite_db.h"

namespace engine {

namespace {

bool hasDateColumn(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(leaderboard)", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(st, 1);
      if (name && std::string_view(reinterpret_cast<const char*>(name)) == "submitted") found = true;
    }
  sqlite3_finalize(st);
  return found;
}

sqlite3* openBoard(const std::string& path) {
  sqlite3* db = sqlite::openDatabase(
      path, "CREATE TABLE IF NOT EXISTS leaderboard(board INTEGER PRIMARY KEY, score INTEGER NOT NULL, submitted TEXT)");
  // A board written before scores carried their date gains the column; its scores keep none.
  if (db && !hasDateColumn(db)) sqlite::exec(db, "ALTER TABLE leaderboard ADD COLUMN submitted TEXT");
  if (db && !sqlite::exec(db, "SELECT count(*), max(submitted) FROM leaderboard")) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

LeaderboardStore::~LeaderboardStore() { close(); }

LeaderboardStore& LeaderboardStore::shared() {
  static LeaderboardStore s;
  return s;
}

void LeaderboardStore::close() { sqlite::closeDatabase(db_, {&get_, &getDate_, &put_}); }

bool LeaderboardStore::prepare() {
  // The date follows the score that is kept: a lower submission leaves both alone.
  return sqlite3_prepare_v2(db_, "SELECT score FROM leaderboard WHERE board = ?1", -1, &get_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "SELECT submitted FROM leaderboard WHERE board = ?1", -1, &getDate_, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v2(db_,
                            "INSERT INTO leaderboard(board, score, submitted) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(board) DO UPDATE SET score = max(score, excluded.score), "
                            "submitted = CASE WHEN excluded.score > score THEN excluded.submitted ELSE submitted END",
                            -1, &put_, nullptr) == SQLITE_OK;
}

bool LeaderboardStore::open(const std::string& path) {
  close();
  db_ = openBoard(path);
  bool onFile = db_ != nullptr;
  if (!db_) {
    Log::info("leaderboard in %s cannot be opened; the board will not persist", path.c_str());
    db_ = openBoard(":memory:");
  }
  if (!db_ || !prepare()) {
    close();
    return false;
  }
  return onFile;
}

std::optional<int64_t> LeaderboardStore::score(int board) const {
  if (!get_) return std::nullopt;
  sqlite3_reset(get_);
  sqlite3_bind_int(get_, 1, board);
  std::optional<int64_t> v;
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER) v = sqlite3_column_int64(get_, 0);
  sqlite3_reset(get_);
  return v;
}

std::optional<std::string> LeaderboardStore::submitted(int board) const {
  if (!getDate_) return std::nullopt;
  sqlite3_reset(getDate_);
  sqlite3_bind_int(getDate_, 1, board);
  std::optional<std::string> v;
  if (sqlite3_step(getDate_) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(getDate_, 0);
    v = text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
  }
  sqlite3_reset(getDate_);
  return v;
}

bool LeaderboardStore::submit(int board, int64_t score, std::string_view date) {
  if (!put_) return false;
  sqlite3_reset(put_);
  sqlite3_bind_int(put_, 1, board);
  sqlite3_bind_int64(put_, 2, score);
  if (date.empty()) sqlite3_bind_null(put_, 3);
  else sqlite3_bind_text(put_, 3, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
  bool ok = sqlite3_step(put_) == SQLITE_DONE;
  sqlite3_reset(put_);
  return ok;
}

}  // namespace engine
