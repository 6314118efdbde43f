#include "app/options.h"
#include "app/runner.h"
#include "engine/platform/process_memory.h"

int main(int argc, char** argv) {
  engine::returnLargeBlocksOnFree();
  app::Options options;
  if (auto status = app::parseCommandLine(argc, argv, options)) return *status;
  return app::runGame(options);
}
