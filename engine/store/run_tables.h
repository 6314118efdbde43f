#pragma once
// The tables that keep blobs ranked beside a prefs text (the game's recordings of its best
// runs), on one SQLite connection:
//   recordings(id INTEGER PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL)
//   run_places(place INTEGER PRIMARY KEY, recording INTEGER NOT NULL UNIQUE)
// A blob is written once, under an id that never changes; a new ranking rewrites only the
// small place rows, never the blobs. Saves of earlier versions kept each blob in the row
// of its place, in runs(place INTEGER PRIMARY KEY, version, data): such rows are taken
// over at start. Tables of another shape (a view, a missing or extra column, a trigger,
// rows out of range) are rebuilt with the rows that can still be used; the rest is moved
// aside, never deleted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace engine::run_tables {

// No stored blob is larger (the game's recordings stay far below); a larger one is never
// loaded.
inline constexpr size_t kMaxBlobBytes = 4u << 20;
// Places 0 .. kMaxPlaces - 1 can be held.
inline constexpr int kMaxPlaces = 64;

struct Row {
  int place = 0;
  int64_t version = 0;
  size_t size = 0;   // the blob's whole size
  std::string data;  // all of it, or its first bytes when only those were asked for
};

// Creates the tables when missing; takes over an earlier version's rows and rebuilds tables
// it cannot use, in one transaction. What was moved aside, in words for the player (empty:
// nothing was). False when the tables could not be set up (the caller goes on without them).
bool prepare(sqlite3* db, std::string& notice);

// Every usable row by place, each blob cut to its first `headBytes` (a blob over
// kMaxBlobBytes gives no bytes at all: only its size is read).
std::vector<Row> list(sqlite3* db, size_t headBytes);
// The row at `place` with its whole blob; its data is left empty when the blob is over
// kMaxBlobBytes (size tells). Nothing when no usable row is there.
std::optional<Row> load(sqlite3* db, int place);

// Within the caller's transaction: the row at place p moves to place moves[p] (a negative
// or missing entry drops it), blobs no place refers to are deleted, and `added` (when
// given) takes its own place. False when a statement failed.
bool rearrange(sqlite3* db, const std::vector<int>& moves, const Row* added);
// Within the caller's transaction: no place refers to any blob any more.
bool clearPlaces(sqlite3* db);
// Deletes every row.
bool clearAll(sqlite3* db);

// Copies the usable rows of `from` (of any version's tables) into `to`, whose tables are
// set up here; one transaction.
void copy(sqlite3* from, sqlite3* to);

}  // namespace engine::run_tables
