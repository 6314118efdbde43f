#include "engine/store/sqlite_db.h"

namespace engine::sqlite {

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

sqlite3* openDatabase(const std::string& path, const char* schema, int* failCode) {
  if (failCode) *failCode = SQLITE_OK;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    if (db) sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  if (!(exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=FULL") && exec(db, schema))) {
    if (failCode) *failCode = sqlite3_errcode(db);
    sqlite3_close(db);
    return nullptr;
  }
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

}  // namespace engine::sqlite
