/*
 * Wraps a C stdio stream so that its first failure sticks: a non-empty error_ doubles as the
 * failed flag until open() clears it.
 */
#include "engine/core/output_file.h"

#include <cerrno>
#include <cstring>

namespace engine {

void OutputFile::fail(int err) {
  // Later errors never replace the first reason, and EIO fills in when errno was left at 0.
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + std::strerror(err ? err : EIO);
}

bool OutputFile::open(const std::string& path) {
  close();
  path_ = path;
  error_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) fail(errno);
  return file_ != nullptr;
}

bool OutputFile::write(std::string_view bytes) {
  if (!file_ || failed()) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail(errno);
  return !failed();
}

bool OutputFile::close() {
  if (file_) {
    errno = 0;
    // Buffered bytes may reach the disk only here, so a full disk can surface after every write()
    // returned true.
    if (std::fflush(file_) != 0 || std::ferror(file_)) fail(errno);
    errno = 0;
    if (std::fclose(file_) != 0) fail(errno);
    file_ = nullptr;
  }
  return !failed();
}

bool OutputFile::writeAll(const std::string& path, std::string_view bytes, std::string& error) {
  OutputFile f;
  const bool ok = f.open(path) && f.write(bytes) && f.close();
  if (!ok) error = f.error();
  return ok;
}

}  // namespace engine
