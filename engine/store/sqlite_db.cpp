/*
 * Sets up SQLite connections for the stores and explains their failures in words for the player.
 * openDatabase prepares a connection and hooks its commits, so that one listener for the whole
 * process hears of them. When the file cannot take writes, a caller gets the reason from one of
 * the reason functions and uses memoryCopy to carry the rows into memory; openReadOnly can supply
 * the source when the normal open failed.
 */
#include "engine/store/sqlite_db.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>

namespace engine::sqlite {

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

namespace {
CommitListener commitListener = nullptr;

// Takes the place of SQLite's own write-ahead-log hook, so it does that hook's work too:
// a checkpoint once the log holds 1000 pages.
int walCommitted(void*, sqlite3* db, const char* name, int pages) {
  // The checkpoint's result is ignored: if a reader keeps it from finishing, the log stays long
  // and the next commit tries again.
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
    // SQLite usually hands out a handle even when opening fails; it carries the error and still
    // has to be closed.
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
  // Hooked up last, so commits made by the setup do not reach the listener.
  sqlite3_wal_hook(db, walCommitted, nullptr);
  return db;
}

void closeDatabase(sqlite3*& db, std::initializer_list<sqlite3_stmt**> statements) {
  // Statements go first, because sqlite3_close refuses a connection that still has unfinalized
  // ones. The nulls make a second call do nothing.
  for (sqlite3_stmt** st : statements) {
    if (*st) sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db) sqlite3_close(db);
  db = nullptr;
}

bool lockedError(int code) {
  // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xff is 5, SQLITE_BUSY.
  const int rc = code & 0xff;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

std::string unwritableReason(sqlite3* db, const std::string& path) {
  if (path == ":memory:") return {};
  if (diskFull(path)) return "the disk is full";
  // SQLite may fall back to a read-only connection when asked for read and write, so a successful
  // open proves nothing about writing.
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

std::string openFailureReason(int code, const std::string& path) {
  if (lockedError(code)) return "another copy of the game is using the save file";
  if ((code & 0xff) == SQLITE_FULL || diskFull(path)) return "the disk is full";
  const int rc = code & 0xff;
  if (rc == SQLITE_READONLY || rc == SQLITE_PERM || rc == SQLITE_CANTOPEN) return "the save file cannot be written";
  if (rc == SQLITE_FULL) return "the disk is full";
  return std::string("the save file cannot be opened (") + sqlite3_errstr(code) + ")";
}

std::string writeFailureReason(sqlite3* db, const std::string& path) {
  // Read before anything else runs on db, since a later call can replace the error; moveToMemory
  // asks for the reason before it copies.
  const int code = sqlite3_extended_errcode(db);
  if (lockedError(code)) return "another copy of the game is using the save file";
  if ((code & 0xff) == SQLITE_FULL || diskFull(path)) return "the disk is full";
  return std::string("a write to the save file failed (") + sqlite3_errmsg(db) + ")";
}

sqlite3* memoryCopy(sqlite3* from, const char* schema, const char* table, const char* columnList) {
  sqlite3* mem = openDatabase(":memory:", schema);
  if (!mem || !from) return mem;
  std::string select = std::string("SELECT ") + (columnList ? columnList : "*") + " FROM " + table;
  sqlite3_stmt* rd = nullptr;
  sqlite3_stmt* wr = nullptr;
  if (sqlite3_prepare_v2(from, select.c_str(), -1, &rd, nullptr) == SQLITE_OK) {
    const int columns = sqlite3_column_count(rd);
    std::string insert = std::string("INSERT OR REPLACE INTO ") + table + (columnList ? std::string("(") + columnList + ")" : std::string()) + " VALUES(";
    for (int c = 0; c < columns; ++c) insert += c ? ",?" : "?";
    insert += ")";
    if (sqlite3_prepare_v2(mem, insert.c_str(), -1, &wr, nullptr) == SQLITE_OK) {
      exec(mem, "BEGIN");
      while (sqlite3_step(rd) == SQLITE_ROW) {
        // Binding the whole value keeps its type, so an integer stays an integer. Columns count
        // from 0, parameters from 1.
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

namespace {

// Opened for reading and proven readable (a WAL file whose -shm cannot be made opens but
// fails at its first read); null else.
sqlite3* openReadable(const std::string& name, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
      !exec(db, "SELECT count(*) FROM sqlite_master")) {
    if (db) sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// "file:/path?immutable=1" with the bytes a URI gives a meaning escaped.
std::string immutableUri(const std::string& path) {
  std::error_code ec;
  std::string abs = std::filesystem::absolute(path, ec).string();
  if (ec) abs = path;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : abs) {
    // "/my saves/a#1.db" becomes "/my%20saves/a%231.db"; a bare '#' or '?' would end the path
    // early. c is unsigned so that bytes from 0x80 up index kHex correctly.
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

sqlite3* openReadOnly(const std::string& path) {
  // The normal way goes first because it respects other connections' locks and changes, which an
  // immutable open ignores.
  if (sqlite3* db = openReadable(path, 0)) return db;
  // A save in WAL mode in a read-only folder (or on a full disk) cannot get the -shm a
  // normal reader needs; read as a file nobody changes, it still gives its values.
  return openReadable(immutableUri(path), SQLITE_OPEN_URI);
}

bool diskFull(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  struct statvfs st {};
  // If the file system cannot be queried, the disk counts as not full.
  return ::statvfs(folder.c_str(), &st) == 0 && st.f_bavail == 0;
}

}  // namespace engine::sqlite
