#include "engine/store/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/store/sqlite_db.h"

namespace engine {

namespace fs = std::filesystem;

SettingsStore::~SettingsStore() { close(); }

SettingsStore& SettingsStore::shared() {
  static SettingsStore s;
  return s;
}

void SettingsStore::close() { sqlite::closeDatabase(db_, {&get_, &put_}); }

namespace {

using sqlite::exec;

// Errors that say the file is not a store, as against one that cannot be had right now.
bool brokenStoreError(int code) {
  const int rc = code & 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_ERROR || rc == SQLITE_FORMAT;
}

// Opens the file as a store and proves it readable; null if it is not a usable store.
// `broken` tells a file that is not a store (garbage, damaged pages) from one that merely
// cannot be had right now (locked by another running copy, I/O error): only the first
// kind may be moved aside.
sqlite3* openStore(const std::string& path, bool* broken) {
  int failCode = SQLITE_OK;
  sqlite3* db = sqlite::openDatabase(path, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)", &failCode);
  *broken = !db && brokenStoreError(failCode);
  if (!db) return nullptr;
  // A quick check reads every page: a file that merely starts like a database fails here.
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  if (st) sqlite3_finalize(st);
  if (!ok && sqlite3_errcode(db) == SQLITE_OK) *broken = true;  // the check ran and found damage
  if (ok) ok = exec(db, "SELECT count(*) FROM prefs");
  if (!ok) {
    if (brokenStoreError(sqlite3_errcode(db))) *broken = true;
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
  std::error_code ec;
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  bool broken = false;
  db_ = openStore(path, &broken);
  if (!db_ && broken && fs::exists(p, ec)) {
    // Keep the broken file for inspection and start from defaults.
    std::string aside = asideName(path);
    fs::rename(p, aside, ec);
    if (!ec) {
      movedAside_ = aside;
      for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side(path + suffix);
        if (fs::exists(side, ec)) fs::rename(side, aside + suffix, ec);
      }
      Log::info("settings store %s was unreadable; moved aside to %s", path.c_str(), aside.c_str());
      db_ = openStore(path, &broken);
    }
  }
  const bool onFile = db_ != nullptr;
  if (!db_) {
    // No file can be had: keep values for this process in an in-memory store.
    Log::info("settings store %s cannot be opened; settings will not persist", path.c_str());
    db_ = openStore(":memory:", &broken);
  }
  if (!db_) return false;
  sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr);
  sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1, &put_, nullptr);
  return onFile;
}

int64_t SettingsStore::getInt(std::string_view key, int64_t def) const {
  if (!get_) return def;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int64_t v = def;
  if (sqlite3_step(get_) == SQLITE_ROW) {
    int t = sqlite3_column_type(get_, 0);
    // A key stored as text reads as its default for an integer read, as a store of typed values would.
    if (t == SQLITE_INTEGER) v = sqlite3_column_int64(get_, 0);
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

bool SettingsStore::setInt(std::string_view key, int64_t value) {
  if (!put_) return false;
  sqlite3_reset(put_);
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(put_, 2, value);
  bool ok = sqlite3_step(put_) == SQLITE_DONE;
  sqlite3_reset(put_);
  return ok;
}

bool SettingsStore::setString(std::string_view key, std::string_view value) {
  if (!put_) return false;
  sqlite3_reset(put_);
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(put_, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  bool ok = sqlite3_step(put_) == SQLITE_DONE;
  sqlite3_reset(put_);
  return ok;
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

bool SettingsStore::deleteAll() { return db_ && exec(db_, "DELETE FROM prefs"); }

}  // namespace engine
