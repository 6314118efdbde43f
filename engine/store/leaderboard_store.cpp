#include "engine/store/leaderboard_store.h"

#include "engine/core/log.h"
#include "engine/store/sqlite_db.h"

namespace engine {

namespace {

sqlite3* openBoard(const std::string& path) {
  sqlite3* db = sqlite::openDatabase(path, "CREATE TABLE IF NOT EXISTS leaderboard(board INTEGER PRIMARY KEY, score INTEGER NOT NULL)");
  if (db && !sqlite::exec(db, "SELECT count(*) FROM leaderboard")) {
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

void LeaderboardStore::close() { sqlite::closeDatabase(db_, {&get_, &put_}); }

bool LeaderboardStore::prepare() {
  return sqlite3_prepare_v2(db_, "SELECT score FROM leaderboard WHERE board = ?1", -1, &get_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_,
                            "INSERT INTO leaderboard(board, score) VALUES(?1, ?2) "
                            "ON CONFLICT(board) DO UPDATE SET score = max(score, excluded.score)",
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

bool LeaderboardStore::submit(int board, int64_t score) {
  if (!put_) return false;
  sqlite3_reset(put_);
  sqlite3_bind_int(put_, 1, board);
  sqlite3_bind_int64(put_, 2, score);
  bool ok = sqlite3_step(put_) == SQLITE_DONE;
  sqlite3_reset(put_);
  return ok;
}

}  // namespace engine
