#include "app/options.h"
#include "app/runner.h"

int main(int argc, char** argv) {
  app::Options options;
  if (auto status = app::parseCommandLine(argc, argv, options)) return *status;
  return app::runGame(options);
}
