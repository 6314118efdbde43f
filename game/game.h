#pragma once
// What the executable needs from the game: its scenes, the per-frame trace fields, the
// run's figures for the summary, and the hooks a script or the bot drives.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class JsonWriter;
}  // namespace engine

namespace game {

struct RunStats {
  int64_t runs = 0;      // race starts and restarts
  int64_t crashes = 0;
  int maxLevel = 0;
  double maxDistance = 0.0;
  int64_t coinsCollected = 0;
  bool dataLoaded = false;  // the saved data was loaded: the fields below hold what the save holds
  int64_t gold = 0;
  std::vector<int> unlocked;   // indices of the unlocked cars
  std::array<int, 3> items{};  // fog lights, shields, repairs owned
  double bestScore = 0.0;  // highest score of a run in this process
  int64_t history = 0;     // entries in the stored score history
};

// Starts the work the first frames will need on worker threads (synthesizing the sounds,
// painting the interface sprites), so it runs while the window and GL come up.
void prepare();

struct Setup {
  std::string savePath;  // the settings store file; the local leaderboard lives there too
  bool keepLog = false;  // --verbose: the loading scene leaves logging on
  // --board: the online board's address ("off" forgets the saved one); none given: the
  // saved one, if any. A session that must leave the save as it is uses none.
  std::optional<std::string> board;
  bool online = true;    // false: no board at all (a replay, the board's own verifier)
  std::string dailyDay;  // --daily-date: the day the DAILY button races (default today, UTC)
};

// Registers the game's scenes with the engine's world and installs the desktop host.
// Returns false when this build has no game scenes (the engine demo runs instead).
bool registerScenes(engine::Engine& engine, const Setup& setup);
// Takes down what registerScenes installed (the host); the engine must still exist.
void shutdown();
// The first scene to load.
const char* firstScene();
// Adds the trace fields of the current frame (those that apply in the current scene).
void writeTraceFields(engine::JsonWriter& out);
RunStats runStats();
// Race starts and restarts so far (runStats().runs), cheap enough for every frame.
int64_t runCount();
// Once per frame after it completes: keeps the run's figures (farthest distance, level).
void afterFrame();
// The script's `ads ok|close|fail`: how the desktop host answers the next videos.
// False when the running host cannot be told.
bool setAdsAnswer(std::string_view answer);
// The phone's vibration on this machine (a gamepad rumble).
void setRumble(std::function<void(float strength, uint32_t milliseconds)> rumble);
// After the loading scene's start-up work, go straight to this scene.
void setStartScene(std::string_view scene);
// --replay-best N: once the hall stands, watch the N-th best stored run (1 = the best)
// instead; the program ends with it.
void watchBestRun(int rank);
// The program is ending: a stored run still being watched ends here, and the save's own
// values are back for the summary.
void endReplay();
// How --replay-best ended: 0 played to its end, or as far as the program ran (every check
// held), 1 stopped because the race went another way, 2 could not be played (no such
// run, a damaged recording, the program ended before it began, left).
int replayOutcome();
// A script's or the bot's click (0), press (1) or release (2) of a button this frame: runs
// are recorded with it, since no input shows it.
void noteScriptButton(int verb, std::string_view name);
// Draws the bot took from the shared generator this frame (before game code): recorded,
// so that a replay takes them too.
void noteInputDraws(uint64_t draws);

}  // namespace game
