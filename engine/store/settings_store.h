#pragma once
// The persistent key-value settings store: one SQLite file with the table
// prefs(key TEXT PRIMARY KEY, value), values INTEGER or TEXT. Every write is committed
// before it returns (WAL, synchronous FULL), so a crash loses nothing that was written.
// A file that cannot be opened or read as a store is moved aside as
// "<name>.corrupt-<unix seconds>" and the store starts empty; so is a file whose prefs
// table has another shape (another program's file); extra columns beside key and value
// (a newer version's) are kept. A file that can be read but not written (a read-only
// folder, a full disk) gives its values to the session's copy in memory. When writes cannot reach the file
// (read-only, locked by another running copy, a failed write) the store goes on with a
// copy in memory for the session and tells SaveHealth why. With logging on, each write to
// the file logs "saving <key> int|text <value>" before and "saved ..." once committed.
//
// Beside the prefs, the run tables (run_tables.h) keep one blob per place of a ranking (the
// game's recordings of its best runs); the ranking's own text and its blobs change together
// in one transaction, and a blob that cannot be written never keeps the text from being.
//
// One process owns the file (SaveLock): a second one started on the same save reads what
// it holds and keeps its own session in memory, and SaveHealth says why.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/run_tables.h"
#include "engine/store/save_lock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
 public:
  SettingsStore() = default;
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens (creating folders and file as needed). False when writes will not reach the
  // file; the store then keeps values in memory for this process.
  bool open(const std::string& path);
  // What the file holds, copied into memory; the file is only read (never made, moved or
  // written, nor its folder made). False when even a store in memory could not be had; a
  // missing or unreadable file gives an empty store.
  bool openCopy(const std::string& path);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  // Writes reach the file (false: the session's values live in memory).
  bool onFile() const { return onFile_; }
  const std::string& path() const { return path_; }
  // Set when open() found a broken file and moved it aside; the new name.
  const std::optional<std::string>& movedAside() const { return movedAside_; }

  // An integer, or a text or real that holds one ("500", 1.0); else the default.
  int64_t getInt(std::string_view key, int64_t defaultValue = 0) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  bool hasKey(std::string_view key) const;
  // True when some key other than `except` begins with `prefix` (whatever its value).
  bool hasOtherKey(std::string_view prefix, std::string_view except) const;
  // Writes and commits; false if the write did not reach the file (it is kept in memory
  // when the store had to leave the file).
  bool setInt(std::string_view key, int64_t value);
  bool setString(std::string_view key, std::string_view value);
  bool deleteKey(std::string_view key);
  // Calls fn(key, isInteger, integer, text) for every stored integer and text, in key order.
  void forEach(const std::function<void(std::string_view, bool, int64_t, std::string_view)>& fn) const;
  bool deleteAll();

  // --- blobs ranked beside a prefs text ---
  using StoredRun = run_tables::Row;
  // By place; each blob cut to its first `headBytes` (none for a blob over the cap).
  std::vector<StoredRun> storedRuns(size_t headBytes = SIZE_MAX) const;
  // The whole row at `place`: nothing when there is none; its data empty when the blob is
  // over run_tables::kMaxBlobBytes (it is never loaded).
  std::optional<StoredRun> storedRun(int place) const;
  // One transaction: `key` = `text`; the blob at place p moves to place moves[p] (a
  // negative or missing entry drops it), and `run` (when given) takes its own place. A
  // kill leaves all of it or none. When the blobs cannot be written, the text is written
  // without them (the places are cleared) and SaveHealth is told.
  bool setStringWithRuns(std::string_view key, std::string_view text, const std::vector<int>& moves, const StoredRun* run);

  // --- the game's own tables in the same file (an online board's account and outbox) ---
  // Their writes are never logged: they may hold a credential.
  struct SqlValue {
    enum class Kind { Null, Int, Text, Blob } kind = Kind::Null;
    int64_t integer = 0;
    std::string bytes;  // Text and Blob
    static SqlValue of(int64_t v) { return {Kind::Int, v, {}}; }
    static SqlValue text(std::string_view v) { return {Kind::Text, 0, std::string(v)}; }
    static SqlValue blob(std::string_view v) { return {Kind::Blob, 0, std::string(v)}; }
  };
  struct Statement {
    std::string sql;  // with ?1, ?2 ... bound to `values`: outside data never becomes SQL
    std::vector<SqlValue> values;
  };
  // Runs the statements in one transaction; false (nothing changed) when one fails.
  bool execute(const std::vector<Statement>& statements);
  // The rows a query gives, each column as its stored kind.
  std::vector<std::vector<SqlValue>> query(const Statement& statement) const;
  // setStringWithRuns with more statements in the same transaction: a kill leaves the
  // ranking, its blobs and these all written or none.
  bool setStringWithRuns(std::string_view key, std::string_view text, const std::vector<int>& moves, const StoredRun* run,
                         const std::vector<Statement>& alongside);

  // --- a session that must leave the file as it is (watching a stored run) ---
  // On: reads and writes go to a copy of the store in memory, made now; the file is not
  // touched. Off: the copy is dropped and the file is the store again, as it was.
  void setScratch(bool on);
  bool scratch() const { return scratch_; }

  // The store the game uses (opened by the app at start).
  static SettingsStore& shared();

 private:
  void prepare();
  void moveToMemory();
  // Binds the value with bindValue(statement); `shown` is the value as logged.
  template <class Bind>
  bool write(std::string_view key, Bind&& bindValue, const char* shown);

  sqlite3* db_ = nullptr;
  bool onFile_ = false;
  std::string path_;
  std::optional<std::string> movedAside_;
  SaveLock lock_;
  mutable sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  // While on scratch: the file's connection and statements, set aside.
  bool scratch_ = false;
  struct Aside {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    bool onFile = false;
  } aside_;
};

}  // namespace engine
