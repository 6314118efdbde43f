/*
 * Sets up, reads and rewrites two tables: one holds the blobs, the other says which blob sits at
 * which place. prepare() creates them, accepts them as they are, or reads the usable rows into
 * memory through collect() and rebuilds the tables from those. list(), load() and rearrange()
 * count on tables set up that way; copy() sets up its target itself. No state is kept here between
 * calls. rearrange(), clearPlaces() and clearAll() open no transaction, so only the caller's makes
 * their statements one change.
 */
#include "engine/store/run_tables.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "engine/store/sqlite_db.h"

namespace engine::run_tables {

namespace {

using sqlite::exec;

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS recordings(id INTEGER PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS run_places(place INTEGER PRIMARY KEY, recording INTEGER NOT NULL UNIQUE)";

// The rows a table may give: an integer place in range, an integer version, a blob no
// larger than the cap. length() and typeof() read a blob's size and type, not its bytes.
std::string usableFilter(const char* place, const char* version, const char* data) {
  // The text starts with a space because callers append it straight after WHERE.
  return std::string(" typeof(") + place + ") = 'integer' AND " + place + " BETWEEN 0 AND " + std::to_string(kMaxPlaces - 1) +
         " AND typeof(" + version + ") = 'integer' AND typeof(" + data + ") = 'blob' AND length(" + data + ") <= " +
         std::to_string(kMaxBlobBytes);
}

std::string text(sqlite3_stmt* st, int column) {
  // The text is fetched before its byte count, the order SQLite asks for, since fetching may
  // convert the value and change its length. A NULL column gives "".
  const unsigned char* t = sqlite3_column_text(st, column);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, column))) : std::string();
}

// "table", "view", ... or "" when nothing of that name is in the file.
std::string objectType(sqlite3* db, const char* name) {
  sqlite3_stmt* st = nullptr;
  std::string type;
  if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1 AND type IN ('table', 'view')", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) type = text(st, 0);
  }
  // Finalizing a null statement does nothing, so the failed-prepare path needs no branch of its
  // own here or in the functions below.
  sqlite3_finalize(st);
  return type;
}

struct Column {
  const char* name;
  const char* type;
  int pk;
};

// A table with exactly these columns, and no trigger that could change what a write does.
bool hasShape(sqlite3* db, const char* table, std::initializer_list<Column> columns) {
  if (objectType(db, table) != "table") return false;
  sqlite3_stmt* st = nullptr;
  // Starts true so that a query that cannot run counts as a trigger found, and the table is
  // refused.
  bool triggers = true;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    triggers = sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 0;
  }
  sqlite3_finalize(st);
  if (triggers) return false;
  std::vector<Column> want(columns);
  size_t seen = 0;
  bool ok = sqlite3_prepare_v2(db, (std::string("PRAGMA table_info(") + table + ")").c_str(), -1, &st, nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(st) == SQLITE_ROW) {
    const std::string name = text(st, 1), type = text(st, 2);
    auto it = std::find_if(want.begin(), want.end(), [&](const Column& c) { return name == c.name; });
    ok = it != want.end() && sqlite3_stricmp(type.c_str(), it->type) == 0 && sqlite3_column_int(st, 5) == it->pk;
    ++seen;
  }
  sqlite3_finalize(st);
  // Column names are unique within a table, so equal counts mean that no wanted column is missing.
  // With "version" gone from recordings, seen is 2 against 3.
  return ok && seen == want.size();
}

bool oursShaped(sqlite3* db) {
  return hasShape(db, "recordings", {{"id", "INTEGER", 1}, {"version", "INTEGER", 0}, {"data", "BLOB", 0}}) &&
         hasShape(db, "run_places", {{"place", "INTEGER", 1}, {"recording", "INTEGER", 0}});
}

// The usable rows of a query giving place, version, data; false when it cannot even run.
bool readRows(sqlite3* db, const std::string& sql, std::map<int, Row>& into) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Row r;
    r.place = sqlite3_column_int(st, 0);
    r.version = sqlite3_column_int64(st, 1);
    const void* blob = sqlite3_column_blob(st, 2);
    r.size = static_cast<size_t>(sqlite3_column_bytes(st, 2));
    // SQLite gives a null pointer for a blob of length zero; the "" stands in for it.
    r.data.assign(static_cast<const char*>(blob ? blob : ""), r.size);
    // A table of another shape may hold one place twice; the row read last wins.
    into[r.place] = std::move(r);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

// Rows of `table`, or -1 when it cannot be counted.
int64_t rowCount(sqlite3* db, const char* table) {
  sqlite3_stmt* st = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM ") + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

// Every usable row, whatever the tables' shape: ours first, an earlier version's table
// over them (it is only ever written by that version, so it is the newer). `legacyWhole`:
// every row of the earlier version's table was usable (or there is none).
std::map<int, Row> collect(sqlite3* db, bool& legacyWhole) {
  std::map<int, Row> rows;
  // When either table is missing the query cannot be prepared and adds no rows, so the result
  // needs no check.
  readRows(db,
           "SELECT p.place, r.version, r.data FROM run_places p JOIN recordings r ON r.id = p.recording WHERE" +
               usableFilter("p.place", "r.version", "r.data"),
           rows);
  legacyWhole = true;
  if (!objectType(db, "runs").empty()) {
    std::map<int, Row> old;
    readRows(db, "SELECT place, version, data FROM runs WHERE" + usableFilter("place", "version", "data"), old);
    // Compares all rows with the distinct usable places. With 5 rows of which one has place 70, 4
    // is not 5, so prepare() moves the table aside instead of dropping it. Two rows sharing a
    // place, or a failed count (-1), also make this false.
    legacyWhole = rowCount(db, "runs") == static_cast<int64_t>(old.size());
    for (auto& [place, r] : old) rows[place] = std::move(r);
  }
  return rows;
}

bool insertRow(sqlite3* db, const Row& r) {
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, "INSERT INTO recordings(version, data) VALUES(?1, ?2)", -1, &st, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_int64(st, 1, r.version);
    // data() is not null even for an empty string, so an empty blob is bound as a blob of length
    // zero and not as NULL, which the column would refuse.
    sqlite3_bind_blob64(st, 2, r.data.data(), r.data.size(), SQLITE_TRANSIENT);
    ok = sqlite3_step(st) == SQLITE_DONE;
  }
  sqlite3_finalize(st);
  // Read before the second insert, which would replace it with the id of the place row.
  const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
  st = nullptr;
  // REPLACE lets the new row take over an occupied place. The blob that was there stays in
  // recordings without a place until rearrange() or clearAll() deletes it.
  ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO run_places(place, recording) VALUES(?1, ?2)", -1, &st, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_int(st, 1, r.place);
    sqlite3_bind_int64(st, 2, id);
    ok = sqlite3_step(st) == SQLITE_DONE;
  }
  sqlite3_finalize(st);
  return ok;
}

// Takes `name` out of the way: a view (it holds no rows of its own) or an empty table is
// dropped, a table with rows is renamed "<name>_aside_<unix seconds>". The new name, or "".
std::string setAside(sqlite3* db, const char* name, bool& ok) {
  const std::string type = objectType(db, name);
  if (type.empty()) return {};
  if (type == "view") {
    ok = ok && exec(db, (std::string("DROP VIEW \"") + name + "\"").c_str());
    return {};
  }
  // A count that fails gives -1, so such a table is renamed and not dropped.
  if (rowCount(db, name) == 0) {
    ok = ok && exec(db, (std::string("DROP TABLE \"") + name + "\"").c_str());
    return {};
  }
  const std::string base = std::string(name) + "_aside_" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string aside = base;
  // Two moves within one second would get the same name, so the later ones end in _2, _3 and so
  // on.
  for (int n = 2; !objectType(db, aside.c_str()).empty(); ++n) aside = base + "_" + std::to_string(n);
  ok = ok && exec(db, ("ALTER TABLE \"" + std::string(name) + "\" RENAME TO \"" + aside + "\"").c_str());
  return aside;
}

}  // namespace

bool prepare(sqlite3* db, std::string& notice) {
  notice.clear();
  const bool legacy = !objectType(db, "runs").empty();
  // Nothing to carry over. If just one of the two tables exists, the rebuild below runs instead.
  if (!legacy && objectType(db, "recordings").empty() && objectType(db, "run_places").empty()) return exec(db, kCreate);
  if (!legacy && oursShaped(db)) return true;
  // Takes the write lock before anything is read, so no other connection can change the rows
  // between collect() and the rebuild.
  if (!exec(db, "BEGIN IMMEDIATE")) {
    notice = std::string("the save's stored runs cannot be set up (") + sqlite3_errmsg(db) + "); no run is stored this session";
    return false;
  }
  bool legacyWhole = true;
  // The rows must be in memory before the tables they come from are renamed, dropped or emptied
  // below.
  std::map<int, Row> rows = collect(db, legacyWhole);
  const bool ours = oursShaped(db);
  bool ok = true;
  // Renaming leaves views and triggers that name a table alone.
  exec(db, "PRAGMA legacy_alter_table = ON");
  std::vector<std::string> aside;
  if (!ours) {
    for (const char* t : {"recordings", "run_places"})
      if (std::string a = setAside(db, t, ok); !a.empty()) aside.push_back(a);
  }
  if (legacy) {
    // An earlier version's table is taken over: dropped when every row came along.
    if (legacyWhole && objectType(db, "runs") == "table") ok = ok && exec(db, "DROP TABLE runs");
    else if (std::string a = setAside(db, "runs", ok); !a.empty()) aside.push_back(a);
  }
  exec(db, "PRAGMA legacy_alter_table = OFF");
  // Tables that already had the right shape were left in place, so they are emptied here;
  // otherwise their rows would be stored a second time beside the collected ones.
  ok = ok && exec(db, kCreate) && exec(db, "DELETE FROM run_places") && exec(db, "DELETE FROM recordings");
  for (const auto& [place, r] : rows) ok = ok && insertRow(db, r);
  if (!ok || !exec(db, "COMMIT")) {
    // The message is built before the ROLLBACK, which would overwrite the connection's error text.
    notice = std::string("the save's stored runs cannot be rebuilt (") + sqlite3_errmsg(db) + "); no run is stored this session";
    exec(db, "ROLLBACK");
    return false;
  }
  if (!aside.empty()) {
    notice = "the save's stored runs were in a table this game cannot use; " + std::to_string(rows.size()) + " of them were kept and the rest moved aside to ";
    for (size_t i = 0; i < aside.size(); ++i) notice += (i ? ", " : "") + aside[i];
  }
  return true;
}

std::vector<Row> list(sqlite3* db, size_t headBytes) {
  std::vector<Row> out;
  sqlite3_stmt* st = nullptr;
  // Tests the same as usableFilter() except for the size cap, so that an oversized blob is still
  // listed with its size.
  const std::string sql =
      "SELECT p.place, r.version, length(r.data), r.id FROM run_places p JOIN recordings r ON r.id = p.recording WHERE "
      "typeof(p.place) = 'integer' AND p.place BETWEEN 0 AND " +
      std::to_string(kMaxPlaces - 1) + " AND typeof(r.version) = 'integer' AND typeof(r.data) = 'blob' ORDER BY p.place";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    Row r;
    r.place = sqlite3_column_int(st, 0);
    r.version = sqlite3_column_int64(st, 1);
    r.size = static_cast<size_t>(sqlite3_column_int64(st, 2));
    // With headBytes 64, a blob of 1000 bytes gives 64, one of 20 gives 20, and one over the cap
    // gives 0, so it is not opened.
    const size_t want = r.size > kMaxBlobBytes ? 0 : std::min(r.size, headBytes);
    // Only the bytes asked for are read, however large the blob.
    sqlite3_blob* blob = nullptr;
    if (want > 0 && sqlite3_blob_open(db, "main", "recordings", "data", sqlite3_column_int64(st, 3), 0, &blob) == SQLITE_OK) {
      r.data.resize(want);
      // After a failed read the row is still listed, with empty data beside a size above zero.
      if (sqlite3_blob_read(blob, r.data.data(), static_cast<int>(want), 0) != SQLITE_OK) r.data.clear();
    }
    if (blob) sqlite3_blob_close(blob);
    out.push_back(std::move(r));
  }
  sqlite3_finalize(st);
  return out;
}

std::optional<Row> load(sqlite3* db, int place) {
  // The first pass reads no blob bytes; it only finds out whether the place is held and how large
  // its blob is. The blobs are read in a second pass, and only if this one is within the cap.
  for (Row& r : list(db, 0)) {
    if (r.place != place) continue;
    if (r.size > kMaxBlobBytes) return r;
    std::vector<Row> whole = list(db, kMaxBlobBytes);
    for (Row& w : whole)
      if (w.place == place) return std::move(w);
    return std::nullopt;
  }
  return std::nullopt;
}

bool rearrange(sqlite3* db, const std::vector<int>& moves, const Row* added) {
  // The whole ranking is read before any row is written, since moving rows one at a time would run
  // into places still occupied, as in a swap. With moves {1, -1, 0}, place 0 goes to 1, place 1 is
  // dropped, place 2 goes to 0, and place 3 is dropped for lack of an entry.
  std::vector<std::pair<int64_t, int64_t>> places;  // new place, recording
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT place, recording FROM run_places", -1, &st, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const int64_t from = sqlite3_column_int64(st, 0);
    // The range tests must come before moves[from], which is not bounds-checked.
    if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || from < 0 || from >= static_cast<int64_t>(moves.size()) || moves[from] < 0) continue;
    places.emplace_back(moves[from], sqlite3_column_int64(st, 1));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE || !exec(db, "DELETE FROM run_places")) return false;
  st = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO run_places(place, recording) VALUES(?1, ?2)", -1, &st, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  for (const auto& [place, recording] : places) {
    sqlite3_bind_int64(st, 1, place);
    sqlite3_bind_int64(st, 2, recording);
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    // A statement that has been stepped must be reset before it can take new values.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Goes in after the moved rows, so it wins its place over one that was moved there; the loser's
  // blob is then removed by the DELETE below.
  if (ok && added) ok = insertRow(db, *added);
  return ok && exec(db, "DELETE FROM recordings WHERE id NOT IN (SELECT recording FROM run_places)");
}

// The blobs themselves stay until a later rearrange() or clearAll() deletes them.
bool clearPlaces(sqlite3* db) { return exec(db, "DELETE FROM run_places"); }

// Places go first, so stopping between the two statements leaves blobs without a place and no
// place that points at a missing blob.
bool clearAll(sqlite3* db) { return exec(db, "DELETE FROM run_places") && exec(db, "DELETE FROM recordings"); }

void copy(sqlite3* from, sqlite3* to) {
  if (!to) return;
  // Runs before the test of `from`, so a null source still leaves the target with its tables.
  exec(to, kCreate);
  if (!from) return;
  bool legacyWhole = true;
  std::map<int, Row> rows = collect(from, legacyWhole);
  exec(to, "BEGIN");
  for (const auto& [place, r] : rows) insertRow(to, r);
  exec(to, "COMMIT");
}

}  // namespace engine::run_tables
