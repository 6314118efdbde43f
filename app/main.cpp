#include "app/options.h"
#include "app/runner.h"
#include "app/stop_signals.h"
#include "engine/platform/process_memory.h"

namespace {
// Before any static object of the game is made: a signal in the first milliseconds ends
// the run the orderly way too (only the loading of the shared libraries comes earlier).
app::StopSignals& earlySignals() {
  static app::StopSignals signals;
  return signals;
}
[[gnu::constructor(101)]] void installSignalsAtLoad() { earlySignals().install(); }
}  // namespace

int main(int argc, char** argv) {
  app::StopSignals& signals = earlySignals();
  signals.install();
  engine::returnLargeBlocksOnFree();
  app::Options options;
  if (auto status = app::parseCommandLine(argc, argv, options)) return *status;
  return app::runGame(options, signals);
}
