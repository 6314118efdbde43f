#pragma once
// A test's own folder below the system temp folder, and the shared settings store on a
// file in one, with the game data's process state cleared as at a fresh launch.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/settings_store.h"
#include "game/data/game_date.h"

namespace testsupport {

// Runs SQL on the file through a connection of its own, as another tool would.
inline bool execSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

class TempDir {
 public:
  // Creates "highway-<tag>-<pid>-<n>", n counting the folders this process made.
  void make(const std::string& tag) {
    static int n = 0;
    path_ = std::filesystem::temp_directory_path() / ("highway-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(path_);
  }
  void remove() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  // The store file tests open in it.
  std::string prefsFile() const { return (path_ / "prefs.sqlite3").string(); }

 private:
  std::filesystem::path path_;
};

class FreshGameData {
 public:
  // False when the store cannot be opened on its file.
  [[nodiscard]] bool open(const std::string& tag) {
    dir_.make(tag);
    if (!store().open(dir_.prefsFile())) return false;
    GameDate::resetProcessState();
    return true;
  }
  void close() {
    store().close();
    GameDate::resetProcessState();
    dir_.remove();
  }
  static engine::SettingsStore& store() { return engine::SettingsStore::shared(); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

}  // namespace testsupport
