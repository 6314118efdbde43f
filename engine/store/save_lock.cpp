#include "engine/store/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

SaveLock::Result SaveLock::acquire(const std::string& path) {
  release();
  if (path.empty() || path == ":memory:") return Result::NotNeeded;
#ifdef __EMSCRIPTEN__
  // A browser tab's save is claimed by the page itself (one tab at a time).
  return Result::NotNeeded;
#else
  const std::string name = lockPath(path);
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Result::NotNeeded;
  // flock, not fcntl: SQLite's own fcntl locks on the save are another family and never
  // meet it, and closing one of SQLite's descriptors does not drop it.
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    return taken ? Result::HeldByAnother : Result::NotNeeded;
  }
  fd_ = fd;
  return Result::Owned;
#endif
}

void SaveLock::release() {
  if (fd_ < 0) return;
  // The file stays: deleting it would let a third process lock a new file while a second
  // still waits on the old one.
  ::close(fd_);
  fd_ = -1;
}

}  // namespace engine
