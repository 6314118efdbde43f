#pragma once
// The connection handling the stores on SQLite share (engine/store only).
#include <sqlite3.h>

#include <initializer_list>
#include <string>

namespace engine::sqlite {

bool exec(sqlite3* db, const char* sql);

// Called after every transaction that a store commits to a file: the web page writes the
// save folder through to the browser's lasting storage then. One listener; null for none.
using CommitListener = void (*)();
void setCommitListener(CommitListener listener);

// How long a write waits for the other connection's lock once the game runs (the settings
// and the leaderboard write the same file through their own connections).
constexpr int kRunningLockWaitMs = 1000;

// Opens (creating) the database at `path` for a store and runs `schema` on it. The
// connection is serialized, waits up to `lockWaitMs` for a lock while it is set up (then
// kRunningLockWaitMs), and writes through a WAL journal synced in full, so that a crash
// loses no committed value. Null when it cannot be opened or set up; then *failCode (when
// given) holds the error of the setup step that failed, or SQLITE_OK when the file could
// not be opened at all.
sqlite3* openDatabase(const std::string& path, const char* schema, int* failCode = nullptr, int lockWaitMs = kRunningLockWaitMs);

// Finalizes the statements, closes the connection and nulls them all.
void closeDatabase(sqlite3*& db, std::initializer_list<sqlite3_stmt**> statements);

// Errors that mean another connection holds the file.
bool lockedError(int code);

// Why writes through `db` to the file at `path` cannot last (the file, its -wal or -shm,
// or the folder they must be made in is read-only), in words for the player; empty when
// they can.
std::string unwritableReason(sqlite3* db, const std::string& path);

// The reason, for the player, that opening a store failed with `code`.
std::string openFailureReason(int code, const std::string& path);

// Why the last write through `db` failed, in words for the player.
std::string writeFailureReason(sqlite3* db, const std::string& path);

// A new in-memory database set up with `schema`, holding a copy of every row of `table`
// in `from` (none when `from` is null or cannot be read): the given `columns` ("key,
// value"), or all of them. Null if even that fails.
sqlite3* memoryCopy(sqlite3* from, const char* schema, const char* table, const char* columns = nullptr);
// Copies the rows of `table` in `from` into the same table of `to` (one transaction): the
// given `columns`, or all of them.
void copyRows(sqlite3* from, sqlite3* to, const char* table, const char* columns = nullptr);

// The file opened for reading only and proven readable, not waiting for locks; it makes
// nothing beside the file. Values committed to a -wal are read too, also in a read-only
// folder (through a private copy). Null when it cannot be read.
sqlite3* openReadOnly(const std::string& path);

// True when the folder of `path` has no space left for a write.
bool diskFull(const std::string& path);

}  // namespace engine::sqlite
