#pragma once
// Where the save lives when no --save names it, by the XDG base-directory rules:
// $XDG_DATA_HOME/highway/prefs.sqlite3 when XDG_DATA_HOME is an absolute path (a relative
// one is ignored, as the rules say), else $HOME/.local/share/highway/prefs.sqlite3 when
// HOME is an absolute path. Without a usable HOME, the home folder of the user's account
// takes its place; without one either, <temporary folder>/highway-<user id>. The last two
// and an ignored XDG_DATA_HOME come with a note for the player.
#include <string>

namespace engine {

struct DefaultSave {
  std::string path;
  std::string note;  // empty when the usual place was taken
};

struct SaveEnvironment {
  const char* xdgDataHome = nullptr;  // null: unset
  const char* home = nullptr;
  std::string accountHome;  // the account's home folder ("" when it has none)
  std::string tempFolder;
  unsigned userId = 0;
};

DefaultSave defaultSave(const SaveEnvironment& env);
// The same, from this process's environment.
DefaultSave defaultSave();

}  // namespace engine
