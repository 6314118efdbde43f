#pragma once
// The files a run reads and writes must be different files. An output (--trace, --record,
// --dump-scene, --screenshot) that names the save, one of its journal files, an input
// (--script, --replay) or another output would be truncated or overwritten, and a save
// destroyed that way loses the player's coins. The check runs before anything is opened
// and compares the files themselves: symlinks and "./" forms resolved, hard links by
// device and inode.
#include <optional>
#include <string>

#include "app/options.h"

namespace app {

// The error line (without "highway: ") when two roles name the same file, or when the save
// is not a regular file (a FIFO would hang the start, a directory cannot be a store);
// nothing when all is well. `savePath` is the save the run will open.
std::optional<std::string> checkFileRoles(const Options& options, const std::string& savePath);

// True when the two names reach the same file, existing or not.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace app
