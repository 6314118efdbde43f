#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace app {

std::string defaultSavePath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.local/share";
  }
  return base + "/highway/prefs.sqlite3";
}

std::optional<int> parseCommandLine(int argc, char** argv, Options& o) {
  CLI::App cli{"Highway: an endless five-lane highway racing game.", "highway"};
  cli.set_version_flag("--version", std::string("highway ") + HIGHWAY_VERSION);
  cli.add_flag("--headless", o.headless, "no window, no audio device, fixed frame time");
  cli.add_option("--fps", o.fps, "headless frames per second (default 60)")->check(CLI::Range(1, 100000));
  cli.add_option("--fps-cap", o.fpsCap, "window frames per second at most (default: the display's refresh rate when vsync does not hold it; 0: uncapped, no vsync)")->check(CLI::Range(0, 100000));
  int64_t frames = 0;
  double seconds = 0;
  auto* framesOpt = cli.add_option("--frames", frames, "stop after N frames")->check(CLI::NonNegativeNumber);
  auto* secondsOpt = cli.add_option("--seconds", seconds, "stop after S seconds of run time")->check(CLI::NonNegativeNumber);
  auto* seedOpt = cli.add_option("--seed", o.seed, "seed of the shared random generator and of the virtual clock");
  cli.add_option("--save", o.savePath, "settings store file (default: " + defaultSavePath() + ")");
  cli.add_option("--scene", o.scene, "after start-up go straight to NAME (Scene_UI or Scene_Game; Scene_Demo: the engine demo)");
  cli.add_option("--script", o.scriptPath, "timed input script")->check(CLI::ExistingFile);
  cli.add_flag("--autopilot", o.autopilot, "a bot plays");
  cli.add_option("--trace", o.tracePath, "write one JSON object per frame to FILE");
  cli.add_option("--trace-every", o.traceEvery, "with --trace, write every K-th frame")->check(CLI::PositiveNumber);
  cli.add_flag("--summary", o.summary, "on exit, print one JSON object on stdout");
  cli.add_option("--dump-scene", o.dumpScenePath, "on exit, write every loaded scene object as JSON to FILE");
  double at = 0;
  auto* shotOpt = cli.add_option("--screenshot", o.screenshotPath, "render the frame at run time --at T to a PNG");
  auto* atOpt = cli.add_option("--at", at, "run time of the screenshot, seconds")->check(CLI::NonNegativeNumber);
  cli.add_flag("--verbose", o.verbose, "log to stderr");
  shotOpt->needs(atOpt);
  atOpt->needs(shotOpt);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::cout << cli.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "highway: " << e.what() << "\n" << "Run with --help for the options.\n";
    return 2;
  }
  if (*framesOpt) o.frames = frames;
  if (*secondsOpt) o.seconds = seconds;
  if (*atOpt) o.screenshotAt = at;
  o.seedGiven = static_cast<bool>(*seedOpt);
  if (!o.scene.empty() && o.scene != "Scene_UI" && o.scene != "Scene_Game" && o.scene != "Scene_Demo") {
    std::cerr << "highway: --scene: unknown scene \"" << o.scene << "\" (Scene_UI, Scene_Game or Scene_Demo)\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
