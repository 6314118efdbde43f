#include "engine/store/sqlite_db.h"

#include <unistd.h>

#include <filesystem>

namespace engine::sqlite {

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

namespace {
CommitListener commitListener = nullptr;

// Takes the place of SQLite's own write-ahead-log hook, so it does that hook's work too:
// a checkpoint once the log holds 1000 pages.
int walCommitted(void*, sqlite3* db, const char* name, int pages) {
  if (pages >= 1000) sqlite3_wal_checkpoint(db, name);
  if (commitListener) commitListener();
  return SQLITE_OK;
}
}  // namespace

void setCommitListener(CommitListener listener) { commitListener = listener; }

sqlite3* openDatabase(const std::string& path, const char* schema, int* failCode, int lockWaitMs) {
  if (failCode) *failCode = SQLITE_OK;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    if (failCode && db) *failCode = sqlite3_extended_errcode(db);
    if (db) sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, lockWaitMs);
  if (!(exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=FULL") && exec(db, schema))) {
    if (failCode) *failCode = sqlite3_extended_errcode(db);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kRunningLockWaitMs);
  sqlite3_wal_hook(db, walCommitted, nullptr);
  return db;
}

void closeDatabase(sqlite3*& db, std::initializer_list<sqlite3_stmt**> statements) {
  for (sqlite3_stmt** st : statements) {
    if (*st) sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db) sqlite3_close(db);
  db = nullptr;
}

bool lockedError(int code) {
  const int rc = code & 0xff;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

std::string unwritableReason(sqlite3* db, const std::string& path) {
  if (path == ":memory:") return {};
  if (sqlite3_db_readonly(db, "main") == 1) return "the save file is read-only";
  namespace fs = std::filesystem;
  std::error_code ec;
  if (::access(path.c_str(), W_OK) != 0) return "the save file is read-only";
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string side = path + suffix;
    if (fs::exists(side, ec)) {
      if (::access(side.c_str(), W_OK) != 0) return "the save file's journal is read-only";
    } else {
      fs::path folder = fs::path(path).parent_path();
      if (folder.empty()) folder = ".";
      if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the save folder is read-only";
    }
  }
  return {};
}

std::string openFailureReason(int code) {
  if (lockedError(code)) return "another copy of the game is using the save file";
  const int rc = code & 0xff;
  if (rc == SQLITE_READONLY || rc == SQLITE_PERM || rc == SQLITE_CANTOPEN) return "the save file cannot be written";
  if (rc == SQLITE_FULL) return "the disk is full";
  return std::string("the save file cannot be opened (") + sqlite3_errstr(code) + ")";
}

sqlite3* memoryCopy(sqlite3* from, const char* schema, const char* table) {
  sqlite3* mem = openDatabase(":memory:", schema);
  if (!mem || !from) return mem;
  std::string select = std::string("SELECT * FROM ") + table;
  sqlite3_stmt* rd = nullptr;
  sqlite3_stmt* wr = nullptr;
  if (sqlite3_prepare_v2(from, select.c_str(), -1, &rd, nullptr) == SQLITE_OK) {
    const int columns = sqlite3_column_count(rd);
    std::string insert = std::string("INSERT OR REPLACE INTO ") + table + " VALUES(";
    for (int c = 0; c < columns; ++c) insert += c ? ",?" : "?";
    insert += ")";
    if (sqlite3_prepare_v2(mem, insert.c_str(), -1, &wr, nullptr) == SQLITE_OK) {
      exec(mem, "BEGIN");
      while (sqlite3_step(rd) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) sqlite3_bind_value(wr, c + 1, sqlite3_column_value(rd, c));
        sqlite3_step(wr);
        sqlite3_reset(wr);
      }
      exec(mem, "COMMIT");
    }
  }
  sqlite3_finalize(rd);
  sqlite3_finalize(wr);
  return mem;
}

sqlite3* openReadOnly(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    if (db) sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace engine::sqlite
