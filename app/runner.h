#pragma once
#include "app/options.h"

namespace app {
// Builds the engine for the options, plays until a limit, the script or the window ends
// the run, then writes the dump and summary. Returns the process exit status.
int runGame(const Options& options);
}  // namespace app
