#pragma once
// A file the run writes (a trace, a recording, a scene dump, a picture) whose every write
// and whose close are checked: a full disk or a lost device is an error with its reason,
// never a file cut short that passes as written.
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates or truncates the file; false (with error()) when it cannot.
  bool open(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }
  // Appends; false once any write has failed (later writes are dropped).
  bool write(std::string_view bytes);
  // Flushes and closes; false when that or any earlier write failed.
  bool close();
  bool failed() const { return !error_.empty(); }
  // "cannot write FILE: No space left on device"; empty while all went well.
  const std::string& error() const { return error_; }

  // The whole file at once, checked to its close.
  static bool writeAll(const std::string& path, std::string_view bytes, std::string& error);

 private:
  void fail(int err);
  std::FILE* file_ = nullptr;
  std::string path_, error_;
};

}  // namespace engine
