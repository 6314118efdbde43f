#pragma once
// The connection handling the stores on SQLite share (engine/store only).
#include <sqlite3.h>

#include <initializer_list>
#include <string>

namespace engine::sqlite {

bool exec(sqlite3* db, const char* sql);

// Opens (creating) the database at `path` for a store and runs `schema` on it. The
// connection is serialized, waits up to two seconds for a lock (the settings and the
// leaderboard write the same file through their own connections), and writes through a
// WAL journal synced in full, so that a crash loses no committed value. Null when it
// cannot be opened or set up; then *failCode (when given) holds the error of the setup
// step that failed, or SQLITE_OK when the file could not be opened at all.
sqlite3* openDatabase(const std::string& path, const char* schema, int* failCode = nullptr);

// Finalizes the statements, closes the connection and nulls them all.
void closeDatabase(sqlite3*& db, std::initializer_list<sqlite3_stmt**> statements);

}  // namespace engine::sqlite
