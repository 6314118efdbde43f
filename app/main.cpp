#include "app/options.h"
#include "app/runner.h"
#include "app/stop_signals.h"
#include "engine/platform/process_memory.h"

int main(int argc, char** argv) {
  // First of all: a signal in the first milliseconds ends the run the orderly way too.
  app::StopSignals signals;
  signals.install();
  engine::returnLargeBlocksOnFree();
  app::Options options;
  if (auto status = app::parseCommandLine(argc, argv, options)) return *status;
  return app::runGame(options, signals);
}
