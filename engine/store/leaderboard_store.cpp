/*
 * Keeps one best score per board number in an SQLite table, and goes on in memory when the file
 * cannot take writes. open() picks the connection, on the file or on an in-memory copy, and
 * prepares the statements that score(), submitted() and submit() reuse. onFile_ tells the two
 * cases apart and decides what open() and submit() return. A write the file refuses moves the
 * board to memory and is repeated there, and the reason goes to SaveHealth.
 */
#include "engine/store/leaderboard_store.h"

#include <string_view>

#include "engine/core/log.h"
#include "engine/store/save_health.h"
#include "engine/store/sqlite_db.h"

namespace engine {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS leaderboard(board INTEGER PRIMARY KEY, score INTEGER NOT NULL, submitted TEXT)";
// Boards written before scores carried their date.
constexpr const char* kUndatedSchema = "CREATE TABLE IF NOT EXISTS leaderboard(board INTEGER PRIMARY KEY, score INTEGER NOT NULL)";
constexpr const char* kAddDate = "ALTER TABLE leaderboard ADD COLUMN submitted TEXT";

// Column 1 of each table_info row holds a column's name. A missing table gives no rows, so the
// answer is false then too.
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

// The board in memory, with the rows of `source` (an older, undated board too).
sqlite3* memoryBoard(sqlite3* source) {
  // Without a source the new table is dated from the start. An undated source is copied under its
  // own schema and gains the column afterwards, so its scores get a NULL date.
  const bool dated = !source || hasDateColumn(source);
  sqlite3* mem = sqlite::memoryCopy(source, dated ? kSchema : kUndatedSchema, "leaderboard");
  if (mem && !dated) sqlite::exec(mem, kAddDate);
  return mem;
}

sqlite3* openBoard(const std::string& path, int lockWaitMs, int* failCode) {
  sqlite3* db = sqlite::openDatabase(path, kSchema, failCode, lockWaitMs);
  // An older board gains the date column; the scores it holds keep no date.
  if (db && !hasDateColumn(db)) sqlite::exec(db, kAddDate);
  // The query names submitted, so it also fails when that column could not be added. The error
  // code is read before the close, which ends the handle it comes from.
  if (db && !sqlite::exec(db, "SELECT count(*), max(submitted) FROM leaderboard")) {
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
  sqlite::closeDatabase(db_, {&get_, &getDate_, &put_});
  onFile_ = false;
}

// With 500 stored, submitting 400 or another 500 keeps score and date, while 700 replaces both.
// Both SET expressions see the row as it was before the update, so the CASE compares against the
// old score.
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
  path_ = path;
  // When the settings could not reach the file, neither can the board: no second wait.
  int failCode = SQLITE_OK;
  sqlite3* file = SaveHealth::degraded() ? nullptr : openBoard(path, SaveHealth::startupWaitLeftMs(), &failCode);
  std::string problem = file ? sqlite::unwritableReason(file, path) : SaveHealth::degraded() ? SaveHealth::reason() : sqlite::openFailureReason(failCode, path);
  onFile_ = problem.empty();
  if (onFile_) {
    db_ = file;
  } else {
    Log::info("leaderboard in %s: %s; the board will not persist", path.c_str(), problem.c_str());
    // The board the file holds still shows, when it can be read.
    sqlite3* source = file ? file : sqlite::lockedError(failCode) ? nullptr : sqlite::openReadOnly(path);
    // The copy reads from source, so source is closed only afterwards. That includes a file that
    // opened but cannot be written. After a lock failure source is null and the board starts
    // empty.
    db_ = memoryBoard(source);
    if (source) sqlite3_close(source);
    SaveHealth::report(problem);
  }
  if (!db_ || !prepare()) {
    close();
    return false;
  }
  // False also covers a working board in memory, for which isOpen() is true.
  return onFile_;
}

std::optional<int64_t> LeaderboardStore::score(int board) const {
  if (!get_) return std::nullopt;
  sqlite3_reset(get_);
  sqlite3_bind_int(get_, 1, board);
  std::optional<int64_t> v;
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER) v = sqlite3_column_int64(get_, 0);
  // Ends the read here, so the statement does not keep a shared lock on the file between calls.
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
    // A NULL date becomes "", which stays distinct from the empty optional for a board with no
    // row.
    v = text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
  }
  sqlite3_reset(getDate_);
  return v;
}

bool LeaderboardStore::submit(int board, int64_t score, std::string_view date) {
  for (int attempt = 0; attempt < 2 && put_; ++attempt) {
    if (onFile_) Log::info("saving leaderboard %d int %lld", board, static_cast<long long>(score));
    sqlite3_reset(put_);
    sqlite3_bind_int(put_, 1, board);
    sqlite3_bind_int64(put_, 2, score);
    // Set again for each write, because the start-up wait shrinks as it is used.
    if (onFile_) sqlite3_busy_timeout(db_, SaveHealth::writeWaitMs(sqlite::kRunningLockWaitMs));
    if (date.empty()) sqlite3_bind_null(put_, 3);
    else sqlite3_bind_text(put_, 3, date.data(), static_cast<int>(date.size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(put_) == SQLITE_DONE;
    sqlite3_reset(put_);
    if (ok && onFile_) Log::info("saved leaderboard %d int %lld", board, static_cast<long long>(score));
    // A score kept only in memory counts as a failed write, so the second pass returns false even
    // when it succeeds.
    if (ok) return onFile_;
    if (!onFile_) return false;
    // The file refused it: the board goes on in memory for the session.
    const std::string reason = sqlite::writeFailureReason(db_, path_);
    // Copied while db_ is still open, since close() ends the connection the rows come from.
    sqlite3* mem = memoryBoard(db_);
    close();
    db_ = mem;
    if (!db_ || !prepare()) close();
    SaveHealth::report(reason);
  }
  return false;
}

}  // namespace engine
