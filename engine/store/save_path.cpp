/*
 * Chooses the save's path in two steps: one overload gathers the process's values, and the other
 * turns them into a path and a note without reading the environment itself. Candidates are tried
 * in a fixed order and the first usable one returns at once. No folder is created here.
 */
#include "engine/store/save_path.h"

#include <cstdlib>
#include <filesystem>

#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

namespace engine {

namespace {
constexpr const char* kFile = "/highway/prefs.sqlite3";
// Null and "" both give false, so unset and empty variables fall through alike.
bool absolute(const char* p) { return p && p[0] == '/'; }
}  // namespace

DefaultSave defaultSave(const SaveEnvironment& env) {
  DefaultSave out;
  const bool xdgSet = env.xdgDataHome && *env.xdgDataHome;
  if (xdgSet && absolute(env.xdgDataHome)) {
    out.path = std::string(env.xdgDataHome) + kFile;
    return out;
  }
  // Ends in "; " because whichever branch returns below appends the rest of the sentence.
  if (xdgSet) out.note = "XDG_DATA_HOME is not an absolute path and is ignored; ";
  if (absolute(env.home)) {
    out.path = std::string(env.home) + "/.local/share" + kFile;
    if (!out.note.empty()) out.note += "the save is " + out.path;
    return out;
  }
  const std::string why = env.home && *env.home ? "HOME is not an absolute path" : "HOME is not set";
  if (absolute(env.accountHome.c_str())) {
    out.path = env.accountHome + "/.local/share" + kFile;
    out.note += why + "; the save is in the account's home folder, " + out.path;
    return out;
  }
  // User 1000 with an empty tempFolder gets /tmp/highway-1000/prefs.sqlite3; the id keeps users of
  // one shared folder apart.
  out.path = (std::filesystem::path(env.tempFolder.empty() ? "/tmp" : env.tempFolder) / ("highway-" + std::to_string(env.userId))).string() +
             "/prefs.sqlite3";
  out.note += why + " and the account has no home folder; the save is " + out.path + ", which the system may clear";
  return out;
}

DefaultSave defaultSave() {
  SaveEnvironment env;
  env.xdgDataHome = std::getenv("XDG_DATA_HOME");
  env.home = std::getenv("HOME");
  std::error_code ec;
  // A failure gives an empty path instead of throwing, and the other overload then falls back to
  // /tmp.
  env.tempFolder = std::filesystem::temp_directory_path(ec).string();
#if !defined(_WIN32)
  env.userId = static_cast<unsigned>(::getuid());
  // Only looked up when HOME cannot be used.
  if (!absolute(env.home))
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) env.accountHome = pw->pw_dir;
#endif
  return defaultSave(env);
}

}  // namespace engine
