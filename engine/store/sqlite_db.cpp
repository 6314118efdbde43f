#include "engine/store/sqlite_db.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

namespace engine::sqlite {

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

namespace {
CommitListener commitListener = nullptr;

// SQLite's own file layer takes paths of at most 512 bytes (and copies the folder part
// into buffers of that size). The game's layer in front of it takes any path the system
// takes: a long one is handed on as "/proc/self/fd/<folder>/<name>", through a descriptor
// of its folder kept open for the process, so SQLite only ever sees a short name.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
constexpr size_t kShortPathMax = 400;
sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_longPaths;
std::mutex g_namesMutex;
std::map<std::string, int>& folderFds() {
  static std::map<std::string, int> fds;
  return fds;
}
// The short names handed on stay valid as long as SQLite may hold them.
std::map<std::string, std::string>& shortNames() {
  static std::map<std::string, std::string> names;
  return names;
}

const char* shortName(const char* name) {
  if (!name || std::strlen(name) <= kShortPathMax) return name;
  std::lock_guard<std::mutex> lock(g_namesMutex);
  auto& names = shortNames();
  if (auto it = names.find(name); it != names.end()) return it->second.c_str();
  const std::string full(name);
  const size_t slash = full.rfind('/');
  if (slash == std::string::npos || slash == 0) return name;
  const std::string folder = full.substr(0, slash);
  auto& fds = folderFds();
  auto fd = fds.find(folder);
  if (fd == fds.end()) {
    const int opened = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) return name;
    fd = fds.emplace(folder, opened).first;
  }
  const std::string shorter = "/proc/self/fd/" + std::to_string(fd->second) + full.substr(slash);
  if (shorter.size() > kShortPathMax) return name;
  return names.emplace(full, shorter).first->second.c_str();
}

int longFullPathname(sqlite3_vfs*, const char* name, int nOut, char* out) {
  std::string full = name;
  if (full.empty() || full[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return SQLITE_CANTOPEN;
    full = std::string(cwd) + "/" + full;
  }
  if (full.size() + 1 > static_cast<size_t>(nOut)) return SQLITE_CANTOPEN;
  std::memcpy(out, full.c_str(), full.size() + 1);
  return SQLITE_OK;
}
int longOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  return g_base->xOpen(g_base, shortName(name), file, flags, outFlags);
}
int longDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_base->xDelete(g_base, shortName(name), syncDir); }
int longAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_base->xAccess(g_base, shortName(name), flags, out); }

// The name of the layer every store opens its files through (null: SQLite's default).
const char* vfsName() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_base = sqlite3_vfs_find(nullptr);
    if (!g_base || g_base->iVersion < 1) return;
    g_longPaths = *g_base;
    g_longPaths.zName = "highway-long-paths";
    g_longPaths.mxPathname = PATH_MAX;
    g_longPaths.pNext = nullptr;
    g_longPaths.xFullPathname = longFullPathname;
    g_longPaths.xOpen = longOpen;
    g_longPaths.xDelete = longDelete;
    g_longPaths.xAccess = longAccess;
    if (sqlite3_vfs_register(&g_longPaths, 0) != SQLITE_OK) g_base = nullptr;
  });
  return g_base ? g_longPaths.zName : nullptr;
}
#else
const char* vfsName() { return nullptr; }
#endif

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
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      path == ":memory:" ? nullptr : vfsName()) != SQLITE_OK) {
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
  // The system's own limit on a path (SQLite's shorter one is not met: see vfsName).
  if (path.size() >= PATH_MAX)
    return "the save path is too long (" + std::to_string(path.size()) + " bytes; the system takes at most " + std::to_string(PATH_MAX - 1) + ")";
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
  if (mem && from) copyRows(from, mem, table, columnList);
  return mem;
}

void copyRows(sqlite3* from, sqlite3* to, const char* table, const char* columnList) {
  std::string select = std::string("SELECT ") + (columnList ? columnList : "*") + " FROM " + table;
  sqlite3_stmt* rd = nullptr;
  sqlite3_stmt* wr = nullptr;
  if (sqlite3_prepare_v2(from, select.c_str(), -1, &rd, nullptr) == SQLITE_OK) {
    const int columns = sqlite3_column_count(rd);
    std::string insert = std::string("INSERT OR REPLACE INTO ") + table + (columnList ? std::string("(") + columnList + ")" : std::string()) + " VALUES(";
    for (int c = 0; c < columns; ++c) insert += c ? ",?" : "?";
    insert += ")";
    if (sqlite3_prepare_v2(to, insert.c_str(), -1, &wr, nullptr) == SQLITE_OK) {
      exec(to, "BEGIN");
      while (sqlite3_step(rd) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) sqlite3_bind_value(wr, c + 1, sqlite3_column_value(rd, c));
        sqlite3_step(wr);
        sqlite3_reset(wr);
      }
      exec(to, "COMMIT");
    }
  }
  sqlite3_finalize(rd);
  sqlite3_finalize(wr);
}

namespace {

// Opened for reading and proven readable (a WAL file whose -shm cannot be made opens but
// fails at its first read); null else.
sqlite3* openReadable(const std::string& name, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, vfsName()) != SQLITE_OK ||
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

// The save and its -wal copied into a private temporary folder and opened there, where
// SQLite can make the -shm it needs to read the -wal. The copies are unlinked at once: the
// connection keeps reading them, and nothing is left behind. Null if that cannot be done.
sqlite3* openCopyWithWal(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) return nullptr;
  std::string folder = (tmp / "highway-read-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return nullptr;
  const std::string copy = folder + "/save";
  sqlite3* db = nullptr;
  if (fs::copy_file(path, copy, ec) && fs::copy_file(path + "-wal", copy + "-wal", ec)) db = openReadable(copy, 0);
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy + suffix, ec);
  fs::remove(folder, ec);
  return db;
}

}  // namespace

sqlite3* openReadOnly(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return nullptr;
  // With no -wal (or an empty one) every committed value is in the file itself: it is read
  // as a file nobody changes, which makes no -wal or -shm beside it (a reader cannot
  // delete them again).
  const auto walBytes = std::filesystem::file_size(path + "-wal", ec);
  const bool walHolds = !ec && walBytes > 0;
  if (!walHolds)
    if (sqlite3* db = openReadable(immutableUri(path), SQLITE_OPEN_URI)) return db;
  if (sqlite3* db = openReadable(path, 0)) return db;
  // A save in WAL mode in a read-only folder (or on a full disk) cannot get the -shm a
  // normal reader needs. Its committed values may still be in the -wal: a copy of both
  // is read.
  if (walHolds)
    if (sqlite3* db = openCopyWithWal(path)) return db;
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
