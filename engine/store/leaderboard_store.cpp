#include "engine/store/leaderboard_store.h"

#include "engine/core/log.h"
#include "engine/store/save_health.h"
#include "engine/store/sqlite_db.h"

namespace engine {

namespace {

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS leaderboard(board INTEGER PRIMARY KEY, score INTEGER NOT NULL)";

sqlite3* openBoard(const std::string& path, int lockWaitMs, int* failCode) {
  sqlite3* db = sqlite::openDatabase(path, kSchema, failCode, lockWaitMs);
  if (db && !sqlite::exec(db, "SELECT count(*) FROM leaderboard")) {
    *failCode = sqlite3_extended_errcode(db);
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

void LeaderboardStore::close() {
  sqlite::closeDatabase(db_, {&get_, &put_});
  onFile_ = false;
}

bool LeaderboardStore::prepare() {
  return sqlite3_prepare_v2(db_, "SELECT score FROM leaderboard WHERE board = ?1", -1, &get_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_,
                            "INSERT INTO leaderboard(board, score) VALUES(?1, ?2) "
                            "ON CONFLICT(board) DO UPDATE SET score = max(score, excluded.score)",
                            -1, &put_, nullptr) == SQLITE_OK;
}

bool LeaderboardStore::open(const std::string& path) {
  close();
  // When the settings could not reach the file, neither can the board: no second wait.
  int failCode = SQLITE_OK;
  sqlite3* file = SaveHealth::degraded() ? nullptr : openBoard(path, SaveHealth::startupWaitLeftMs(), &failCode);
  std::string problem = file ? sqlite::unwritableReason(file, path) : SaveHealth::degraded() ? SaveHealth::reason() : sqlite::openFailureReason(failCode);
  onFile_ = problem.empty();
  if (onFile_) {
    db_ = file;
  } else {
    Log::info("leaderboard in %s: %s; the board will not persist", path.c_str(), problem.c_str());
    // The board the file holds still shows, when it can be read.
    sqlite3* source = file ? file : sqlite::lockedError(failCode) ? nullptr : sqlite::openReadOnly(path);
    db_ = sqlite::memoryCopy(source, kSchema, "leaderboard");
    if (source) sqlite3_close(source);
    SaveHealth::report(problem);
  }
  if (!db_ || !prepare()) {
    close();
    return false;
  }
  return onFile_;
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
  for (int attempt = 0; attempt < 2 && put_; ++attempt) {
    sqlite3_reset(put_);
    sqlite3_bind_int(put_, 1, board);
    sqlite3_bind_int64(put_, 2, score);
    const bool ok = sqlite3_step(put_) == SQLITE_DONE;
    sqlite3_reset(put_);
    if (ok && onFile_) Log::info("saved leaderboard %d int %lld", board, static_cast<long long>(score));
    if (ok) return onFile_;
    if (!onFile_) return false;
    // The file refused it: the board goes on in memory for the session.
    const std::string reason = std::string("a write to the save file failed (") + sqlite3_errmsg(db_) + ")";
    sqlite3* mem = sqlite::memoryCopy(db_, kSchema, "leaderboard");
    close();
    db_ = mem;
    if (!db_ || !prepare()) close();
    SaveHealth::report(reason);
  }
  return false;
}

}  // namespace engine
