#pragma once
#include "app/options.h"

namespace app {
class StopSignals;
// Builds the engine for the options, plays until a limit, the script or the window ends
// the run (or a signal noted by `signals`, installed by the caller before anything else),
// then writes the dump and summary. Returns the process exit status.
int runGame(const Options& options, StopSignals& signals);
}  // namespace app
