#pragma once
// One process owns a save file at a time: it holds an exclusive lock on "<save>.lock"
// beside it for as long as it keeps the save open (the system lets go when the process
// ends, however it ends). A second process finds the lock taken and runs without saving,
// so two games can never write over each other's coins and runs.
#include <string>

namespace engine {

class SaveLock {
 public:
  enum class Result { Owned, HeldByAnother, NotNeeded };

  SaveLock() = default;
  ~SaveLock() { release(); }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Takes the lock of the save at `path` without waiting. NotNeeded: the lock file cannot
  // be made (a read-only folder, where no process can write the save either) or the save
  // lives in memory.
  Result acquire(const std::string& path);
  void release();
  bool held() const { return fd_ >= 0; }

  static std::string lockPath(const std::string& savePath) { return savePath + ".lock"; }

 private:
  int fd_ = -1;
};

}  // namespace engine
