#include "app/file_roles.h"

#include <sys/stat.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "app/quote.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The name with every symlink followed (also a dangling one, whose target a write would
// create) and "." and ".." folded, as far as the folders exist.
fs::path resolved(const std::string& name) {
  std::error_code ec;
  fs::path p = fs::absolute(name, ec);
  if (ec) return fs::path(name).lexically_normal();
  // A chain of links ends within a few steps; a loop is cut and compared as it stands.
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
    fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return resolved(a) == resolved(b);
}

std::optional<std::string> checkFileRoles(const Options& o, const std::string& savePath) {
  // What must never be written over, by the name the player knows it by.
  std::vector<std::pair<std::string, std::string>> kept;  // (role, path)
  if (!savePath.empty() && savePath != ":memory:") {
    kept.emplace_back("the save file", savePath);
    // SQLite names the journal files after the name it opened and, for a symlink, after
    // the file it reaches; both are the save's.
    const std::string real = resolved(savePath).string();
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      kept.emplace_back("the save's journal file", savePath + suffix);
      kept.emplace_back("the save's journal file", real + suffix);
    }
  }
  if (!o.scriptPath.empty()) kept.emplace_back("the --script file", o.scriptPath);
  if (!o.replayPath.empty()) kept.emplace_back("the --replay file", o.replayPath);

  const std::pair<const char*, const std::string*> outputs[] = {
      {"--trace", &o.tracePath}, {"--record", &o.recordPath}, {"--dump-scene", &o.dumpScenePath}, {"--screenshot", &o.screenshotPath}};
  for (size_t i = 0; i < std::size(outputs); ++i) {
    const auto& [flag, path] = outputs[i];
    if (path->empty()) continue;
    for (const auto& [role, other] : kept)
      if (sameFile(*path, other))
        return std::string(flag) + " " + shortQuote(*path) + " is " + role + "; write it to another file";
    for (size_t j = 0; j < i; ++j)
      if (!outputs[j].second->empty() && sameFile(*path, *outputs[j].second))
        return std::string(flag) + " " + shortQuote(*path) + " is also the " + outputs[j].first + " file; give each its own file";
  }

  // A save that is there must be a file the store can open and never block on.
  struct stat st {};
  if (!savePath.empty() && savePath != ":memory:") {
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const std::string name = savePath + suffix;
      if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return std::string("--save ") + shortQuote(name) + " is not a regular file";
    }
  }
  return std::nullopt;
}

}  // namespace app
