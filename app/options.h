#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The command line, as tests and tools rely on it.
struct Options {
  bool headless = false;
  int fps = 60;
  int fpsCap = -1;
  // --size: the window's size, or the headless screen's (a replay takes the recorded one).
  int width = 960, height = 540;  // window frame-rate limit; -1: the display's refresh rate when vsync does not hold it
  std::optional<int64_t> frames;
  std::optional<double> seconds;
  int32_t seed = 0;
  bool seedGiven = false;
  std::string savePath;  // empty: the default location
  std::string scene;     // --scene: go straight there after start-up
  std::string scriptPath;
  bool autopilot = false;
  std::string tracePath;
  int traceEvery = 1;
  bool summary = false;
  std::string dumpScenePath;
  std::string screenshotPath;
  std::optional<double> screenshotAt;
  bool verbose = false;
  std::string recordPath;  // --record: what the player does, as a script for --replay
  std::string replayPath;  // --replay: plays a recording back headless
  int replayBest = 0;      // --replay-best N: the save's N-th best run, headless; 0: none
  std::optional<std::string> board;  // --board URL|off: the online board (kept in the save)
  std::string dailyDate;   // --daily-date YYYY-MM-DD: the day the DAILY button races
};

// Parses argv. Returns the exit status to end with at once (0 after --help or
// --version, 2 on an error, with the message printed) or nothing to go on.
std::optional<int> parseCommandLine(int argc, char** argv, Options& out);

// $XDG_DATA_HOME/highway/prefs.sqlite3, else ~/.local/share/highway/prefs.sqlite3.
std::string defaultSavePath();

}  // namespace app
