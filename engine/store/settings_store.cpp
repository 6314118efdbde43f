#include "engine/store/settings_store.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/store/save_health.h"
#include "engine/store/sqlite_db.h"

namespace engine {

namespace fs = std::filesystem;

SettingsStore::~SettingsStore() { close(); }

SettingsStore& SettingsStore::shared() {
  static SettingsStore s;
  return s;
}

void SettingsStore::close() {
  if (scratch_) setScratch(false);
  sqlite::closeDatabase(db_, {&get_, &put_});
  onFile_ = false;
  lock_.release();
}

namespace {

using sqlite::exec;

// The run tables are set up apart (run_tables.h): a file whose run tables cannot be used is
// still a store.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)";
// The columns the store reads and writes (a newer file may have more).
constexpr const char* kColumns = "key, value";

// A copy in memory of what `source` holds (nothing when it is null).
sqlite3* memoryStore(sqlite3* source) {
  sqlite3* mem = sqlite::memoryCopy(source, kSchema, "prefs", kColumns);
  run_tables::copy(source, mem);
  return mem;
}

// A stored value as a 64-bit integer: an integer; a text that is a plain decimal integer
// ("500", as another tool may have written it); a real that holds a whole number (1.0).
// Anything else (a fraction, a blob, NULL, words) is not an integer.
std::optional<int64_t> integerValue(sqlite3_stmt* st, int column) {
  switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(st, column);
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(st, column);
      // -2^63 .. 2^63 (exclusive at the top): the doubles that fit an int64.
      if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<int64_t>(d);
      return std::nullopt;
    }
    case SQLITE_TEXT: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
      const size_t n = static_cast<size_t>(sqlite3_column_bytes(st, column));
      int64_t v = 0;
      const char* b = t;
      const char* e = t + n;
      if (n > 0 && *b == '+') ++b;  // "+5" as a person may type it; from_chars takes only '-'
      auto r = std::from_chars(b, e, v, 10);
      if (t && b != e && r.ec == std::errc() && r.ptr == e) return v;
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Errors that say the file is not a store, as against one that cannot be had right now.
bool brokenStoreError(int code) {
  const int rc = code & 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_ERROR || rc == SQLITE_FORMAT;
}

// True when `prefs` is a table this store can use: a table (not a view) with the columns
// key (text, the primary key) and value. Other columns (a newer version of the game keeps
// more per key) are kept as they are, as long as a new row may leave them out. Any other
// shape is another program's file: reads would all miss and the upsert could not even be
// prepared.
bool prefsHasOurShape(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  bool isTable = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'", -1, &st, nullptr) == SQLITE_OK &&
                 sqlite3_step(st) == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "table";
  sqlite3_finalize(st);
  if (!isTable) return false;
  st = nullptr;
  bool keyOk = false, valueOk = false, othersOk = true;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto text = [&](int c) { const unsigned char* t = sqlite3_column_text(st, c); return std::string(t ? reinterpret_cast<const char*>(t) : ""); };
      const std::string name = text(1), type = text(2);
      const bool notNull = sqlite3_column_int(st, 3) != 0;
      const bool hasDefault = sqlite3_column_type(st, 4) != SQLITE_NULL;
      const int pk = sqlite3_column_int(st, 5);
      if (name == "key") keyOk = pk == 1 && (type == "TEXT" || type == "text");
      else if (name == "value") valueOk = pk == 0;
      else if (pk != 0 || (notNull && !hasDefault)) othersOk = false;
    }
  }
  sqlite3_finalize(st);
  return keyOk && valueOk && othersOk;
}

// Opens the file as a store and proves it readable; null if it is not a usable store.
// `broken` tells a file that is not a store (garbage, damaged pages, a foreign table) from
// one that merely cannot be had right now (locked by another running copy, I/O error):
// only the first kind may be moved aside. `failCode` says why it could not be had.
sqlite3* openStore(const std::string& path, int lockWaitMs, bool* broken, int* failCode) {
  *failCode = SQLITE_OK;
  sqlite3* db = sqlite::openDatabase(path, kSchema, failCode, lockWaitMs);
  *broken = !db && brokenStoreError(*failCode);
  if (!db) return nullptr;
  // A quick check reads every page: a file that merely starts like a database fails here.
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  if (st) sqlite3_finalize(st);
  if (!ok && sqlite3_errcode(db) == SQLITE_OK) *broken = true;  // the check ran and found damage
  if (ok) ok = exec(db, "SELECT count(*) FROM prefs");
  if (ok && !prefsHasOurShape(db)) {
    ok = false;
    *broken = true;
  }
  if (!ok) {
    *failCode = sqlite3_extended_errcode(db);
    if (brokenStoreError(*failCode)) *broken = true;
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// "<name>.corrupt-<unix seconds>", with a count added when that name is already taken
// (two broken files within one second must not overwrite each other).
std::string asideName(const std::string& path) {
  std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::error_code ec;
  std::string name = base;
  for (int n = 2; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

bool SettingsStore::open(const std::string& path) {
  close();
  path_ = path;
  movedAside_.reset();
  onFile_ = false;
  std::error_code ec;
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  if (lock_.acquire(path) == SaveLock::Result::HeldByAnother) {
    // Another running copy owns the file: this session shows what it holds and keeps its
    // own progress in memory, so neither writes over the other.
    const std::string problem = sqlite::openFailureReason(SQLITE_BUSY, path);
    Log::info("settings store %s: %s; settings will not persist", path.c_str(), problem.c_str());
    sqlite3* source = sqlite::openReadOnly(path);
    db_ = memoryStore(source);
    if (source) sqlite3_close(source);
    SaveHealth::report(problem);
    if (db_) prepare();
    return false;
  }
  bool broken = false;
  int failCode = SQLITE_OK;
  sqlite3* file = openStore(path, SaveHealth::startupWaitLeftMs(), &broken, &failCode);
  if (!file && broken && fs::exists(p, ec)) {
    // Keep the broken file for inspection and start from defaults.
    std::string aside = asideName(path);
    fs::rename(p, aside, ec);
    if (!ec) {
      movedAside_ = aside;
      for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side(path + suffix);
        if (fs::exists(side, ec)) fs::rename(side, aside + suffix, ec);
      }
      Log::info("settings store %s was unreadable or not ours; moved aside to %s", path.c_str(), aside.c_str());
      file = openStore(path, SaveHealth::startupWaitLeftMs(), &broken, &failCode);
    }
  }
  std::string problem = file ? sqlite::unwritableReason(file, path) : sqlite::openFailureReason(failCode, path);
  if (problem.empty()) {
    db_ = file;
    onFile_ = true;
    std::string notice;
    run_tables::prepare(db_, notice);
    SaveHealth::notice(notice);
  } else {
    // Writes cannot reach the file: the session goes on with a copy in memory (what the
    // file holds, when it can be read at all), and the player is told.
    Log::info("settings store %s: %s; settings will not persist", path.c_str(), problem.c_str());
    sqlite3* source = file;
    if (!source && !sqlite::lockedError(failCode) && !broken) source = sqlite::openReadOnly(path);
    db_ = memoryStore(source);
    if (source) sqlite3_close(source);
    SaveHealth::report(problem);
  }
  if (!db_) return false;
  prepare();
  return onFile_;
}

bool SettingsStore::openCopy(const std::string& path) {
  close();
  path_ = path;
  movedAside_.reset();
  onFile_ = false;
  sqlite3* source = path == ":memory:" ? nullptr : sqlite::openReadOnly(path);
  db_ = memoryStore(source);
  if (source) sqlite3_close(source);
  if (!db_) return false;
  prepare();
  return true;
}

void SettingsStore::prepare() {
  sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr);
  sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1, &put_, nullptr);
}

void SettingsStore::moveToMemory() {
  const std::string reason = sqlite::writeFailureReason(db_, path_);
  Log::info("settings store %s: %s; settings will not persist", path_.c_str(), reason.c_str());
  sqlite3* mem = memoryStore(db_);
  sqlite::closeDatabase(db_, {&get_, &put_});
  db_ = mem;
  onFile_ = false;
  if (db_) prepare();
  SaveHealth::report(reason);
}

template <class Bind>
bool SettingsStore::write(std::string_view key, Bind&& bindValue, const char* shown) {
  for (int attempt = 0; attempt < 2 && put_; ++attempt) {
    // "saving" before and "saved" after: a process killed between the two may or may not
    // have committed that value, and nothing else.
    if (onFile_) Log::info("saving %.*s %s", static_cast<int>(key.size()), key.data(), shown);
    // While the game starts, a save another process holds locked costs it at most the
    // start-up wait in all; later a write waits the usual lock time.
    if (onFile_) sqlite3_busy_timeout(db_, SaveHealth::writeWaitMs(sqlite::kRunningLockWaitMs));
    sqlite3_reset(put_);
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bindValue(put_);
    const bool ok = sqlite3_step(put_) == SQLITE_DONE;
    sqlite3_reset(put_);
    if (ok && onFile_) Log::info("saved %.*s %s", static_cast<int>(key.size()), key.data(), shown);
    if (ok) return onFile_;
    if (!onFile_) return false;
    // The file refused it: keep the value (and every other) in memory for the session.
    moveToMemory();
  }
  return false;
}

int64_t SettingsStore::getInt(std::string_view key, int64_t def) const {
  if (!get_) return def;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int64_t v = def;
  if (sqlite3_step(get_) == SQLITE_ROW) {
    if (auto i = integerValue(get_, 0)) v = *i;
  }
  sqlite3_reset(get_);
  return v;
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) const {
  std::string v(def);
  if (!get_) return v;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_TEXT) {
    const unsigned char* t = sqlite3_column_text(get_, 0);
    v.assign(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(get_, 0)));
  }
  sqlite3_reset(get_);
  return v;
}

bool SettingsStore::hasKey(std::string_view key) const {
  if (!get_) return false;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool found = sqlite3_step(get_) == SQLITE_ROW;
  sqlite3_reset(get_);
  return found;
}

bool SettingsStore::hasOtherKey(std::string_view prefix, std::string_view except) const {
  if (!db_) return false;
  sqlite3_stmt* st = nullptr;
  // substr, not LIKE: '_' and '%' in the prefix are letters here.
  if (sqlite3_prepare_v2(db_, "SELECT 1 FROM prefs WHERE substr(key, 1, length(?1)) = ?1 AND key <> ?2 LIMIT 1", -1, &st, nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, except.data(), static_cast<int>(except.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

bool SettingsStore::setInt(std::string_view key, int64_t value) {
  std::string shown;
  if (Log::enabled) shown = "int " + std::to_string(value);
  return write(key, [value](sqlite3_stmt* st) { sqlite3_bind_int64(st, 2, value); }, shown.c_str());
}

bool SettingsStore::setString(std::string_view key, std::string_view value) {
  std::string shown;
  if (Log::enabled) shown = "text " + std::string(value);
  return write(key, [value](sqlite3_stmt* st) { sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); },
               shown.c_str());
}

bool SettingsStore::deleteKey(std::string_view key) {
  if (!db_) return false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool ok = sqlite3_step(st) == SQLITE_DONE;
  sqlite3_finalize(st);
  return ok;
}

void SettingsStore::forEach(const std::function<void(std::string_view, bool, int64_t, std::string_view)>& fn) const {
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr) != SQLITE_OK) return;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string_view key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
      fn(key, true, sqlite3_column_int64(st, 1), {});
    } else if (sqlite3_column_type(st, 1) == SQLITE_TEXT) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      fn(key, false, 0, std::string_view(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 1))));
    }
    // Other types the game never writes, and never reads but as their default.
  }
  sqlite3_finalize(st);
}

bool SettingsStore::deleteAll() {
  return db_ && exec(db_, "DELETE FROM prefs") && run_tables::clearAll(db_);
}

void SettingsStore::setScratch(bool on) {
  if (on == scratch_) return;
  if (on) {
    sqlite3* mem = memoryStore(db_);
    aside_ = Aside{db_, get_, put_, onFile_};
    db_ = mem;
    get_ = put_ = nullptr;
    onFile_ = false;
    if (db_) prepare();
  } else {
    sqlite::closeDatabase(db_, {&get_, &put_});
    db_ = aside_.db;
    get_ = aside_.get;
    put_ = aside_.put;
    onFile_ = aside_.onFile;
    aside_ = Aside{};
  }
  scratch_ = on;
}

std::vector<SettingsStore::StoredRun> SettingsStore::storedRuns(size_t headBytes) const {
  return db_ ? run_tables::list(db_, headBytes) : std::vector<StoredRun>{};
}

std::optional<SettingsStore::StoredRun> SettingsStore::storedRun(int place) const {
  return db_ ? run_tables::load(db_, place) : std::nullopt;
}

namespace {

bool bindValue(sqlite3_stmt* st, int index, const SettingsStore::SqlValue& v) {
  using K = SettingsStore::SqlValue::Kind;
  switch (v.kind) {
    case K::Null:
      return sqlite3_bind_null(st, index) == SQLITE_OK;
    case K::Int:
      return sqlite3_bind_int64(st, index, v.integer) == SQLITE_OK;
    case K::Text:
      return sqlite3_bind_text64(st, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    case K::Blob:
      return sqlite3_bind_blob64(st, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  return false;
}

sqlite3_stmt* prepareBound(sqlite3* db, const SettingsStore::Statement& s) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, s.sql.c_str(), static_cast<int>(s.sql.size()), &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  for (size_t i = 0; i < s.values.size(); ++i)
    if (!bindValue(st, static_cast<int>(i + 1), s.values[i])) {
      sqlite3_finalize(st);
      return nullptr;
    }
  return st;
}

bool runAll(sqlite3* db, const std::vector<SettingsStore::Statement>& statements) {
  for (const auto& s : statements) {
    sqlite3_stmt* st = prepareBound(db, s);
    if (!st) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return false;
  }
  return true;
}

}  // namespace

bool SettingsStore::execute(const std::vector<Statement>& statements) {
  if (!db_) return false;
  if (onFile_) sqlite3_busy_timeout(db_, SaveHealth::writeWaitMs(sqlite::kRunningLockWaitMs));
  bool ok = exec(db_, "BEGIN IMMEDIATE") && runAll(db_, statements) && exec(db_, "COMMIT");
  if (!ok) exec(db_, "ROLLBACK");
  return ok;
}

std::vector<std::vector<SettingsStore::SqlValue>> SettingsStore::query(const Statement& statement) const {
  std::vector<std::vector<SqlValue>> rows;
  if (!db_) return rows;
  sqlite3_stmt* st = prepareBound(db_, statement);
  if (!st) return rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<SqlValue> row;
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
      SqlValue v;
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
          v = SqlValue::of(sqlite3_column_int64(st, c));
          break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          const bool isText = sqlite3_column_type(st, c) == SQLITE_TEXT;
          const void* p = isText ? static_cast<const void*>(sqlite3_column_text(st, c)) : sqlite3_column_blob(st, c);
          const std::string_view bytes(static_cast<const char*>(p ? p : ""), static_cast<size_t>(sqlite3_column_bytes(st, c)));
          v = isText ? SqlValue::text(bytes) : SqlValue::blob(bytes);
          break;
        }
        case SQLITE_FLOAT:
          v = SqlValue::of(static_cast<int64_t>(sqlite3_column_double(st, c)));
          break;
        default:
          break;
      }
      row.push_back(std::move(v));
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  return rows;
}

bool SettingsStore::setStringWithRuns(std::string_view key, std::string_view text, const std::vector<int>& moves,
                                      const StoredRun* run) {
  return setStringWithRuns(key, text, moves, run, {});
}

bool SettingsStore::setStringWithRuns(std::string_view key, std::string_view text, const std::vector<int>& moves,
                                      const StoredRun* run, const std::vector<Statement>& alongside) {
  if (!db_ || !put_) return false;
  // Logged as a text write (the kill test reads these lines); its runs go with it.
  if (onFile_) Log::info("saving %.*s text %.*s", static_cast<int>(key.size()), key.data(), static_cast<int>(text.size()), text.data());
  if (onFile_) sqlite3_busy_timeout(db_, SaveHealth::writeWaitMs(sqlite::kRunningLockWaitMs));
  auto putText = [&] {
    sqlite3_reset(put_);
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(put_, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    const bool done = sqlite3_step(put_) == SQLITE_DONE;
    sqlite3_reset(put_);
    return done;
  };
  bool ok = exec(db_, "BEGIN IMMEDIATE") && run_tables::rearrange(db_, moves, run) && runAll(db_, alongside) && putText() &&
            exec(db_, "COMMIT");
  if (!ok) {
    // The blobs could not be written: the text (and with it every later write) must not
    // be lost to them. It goes alone, and no place keeps a blob that may be another's.
    const std::string why = sqlite3_errmsg(db_);
    exec(db_, "ROLLBACK");
    // What goes along never holds the ranking hostage: without it, the write is tried again.
    if (!alongside.empty()) return setStringWithRuns(key, text, moves, run, {});
    ok = exec(db_, "BEGIN IMMEDIATE");
    if (ok) run_tables::clearPlaces(db_);
    ok = ok && putText() && exec(db_, "COMMIT");
    if (ok) {
      SaveHealth::notice("the recordings of the best runs could not be stored (" + why + "); the history is saved without them");
    } else {
      exec(db_, "ROLLBACK");
      if (onFile_) {
        // The file refused even that: the session goes on in memory, where the same change is made.
        moveToMemory();
        setStringWithRuns(key, text, moves, run);
      }
      return false;
    }
  }
  if (onFile_) Log::info("saved %.*s text %.*s", static_cast<int>(key.size()), key.data(), static_cast<int>(text.size()), text.data());
  return onFile_;
}

}  // namespace engine
