#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/options.h"
#include "app/services.h"
#include "engine/core/log.h"
#include "engine/platform/engine.h"
#include "engine/store/settings_store.h"
#include "fuzz/fuzz_targets.h"
#include "game/data/game_date.h"
#include "game/game.h"
#include "game/host/callback_args.h"
#include "game/host/native_host.h"

namespace fuzz {

namespace {

// The callbacks the host sends to "AndroidManager"; an input may also name its own.
constexpr std::string_view kMethods[] = {
    "didPopLeaderBoardClassicSuccess", "receiveVedioAdsSuccess", "didVedioAdsClosed", "receiveAdsFailed",
    "receiveAdsSuccess",               "disPoPLeaderBoardResult", "quitApp",
};
constexpr size_t kMethodCount = sizeof kMethods / sizeof kMethods[0];

// The whole game, headless, on a save of its own; made once, driven by every input.
struct Game {
  std::string save;
  std::unique_ptr<engine::Engine> eng;
  Game() {
    std::filesystem::path dir = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    save = (dir / ("highway-fuzz-host-" + std::to_string(::getpid()) + ".sqlite3")).string();
    engine::SettingsStore::shared().open(save);
    app::Options o;
    o.headless = true;
    std::string error;
    eng = app::makeEngine(o, error);
    game::Setup setup;
    setup.savePath = save;
    game::registerScenes(*eng, setup);
    eng->world().loadSceneNow(game::firstScene());
    frames(600, "Scene_UI");
  }
  // Runs frames until `scene` is on (at most `limit`).
  void frames(int limit, std::string_view scene) {
    for (int i = 0; i < limit && eng->world().activeScene() != scene; ++i) eng->frame();
  }
};

}  // namespace

int hostCallbacks(const uint8_t* data, size_t size) {
  // Never destroyed: the engine outlives every input and the process ends without it.
  static Game& game = *new Game();
  if (size < 2) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string method, arg;
  if (data[0] < kMethodCount) {
    method = kMethods[data[0]];
    arg = rest;
  } else {
    // Its own method name up to the first NUL, the argument after it.
    size_t nul = rest.find('\0');
    method = rest.substr(0, nul);
    arg = nul == std::string_view::npos ? std::string() : std::string(rest.substr(nul + 1));
  }

  // The leaderboard text on its own: what it reads as must be what its digits say.
  if (auto v = callback_args::parseBoardScore(arg)) {
    require(arg.size() <= 64, "a board text too long to be a score was read");
  }

  // Byte 1 chooses where the answer lands: the hall, the race, or a pending video first.
  const uint8_t where = data[1];
  auto& world = game.eng->world();
  const char* scene = (where & 1) ? "Scene_Game" : "Scene_UI";
  if (world.activeScene() != scene) {
    world.loadScene(scene);
    game.frames(600, scene);
  }
  if (where & 2) GameDate::whetherAddFreeUnlockCount = true;
  if (where & 4) GameDate::whetherReAlive = true;
  if (where & 8) GameDate::whetherShowDialogeIfLoadFailed = true;
  world.sendMessage(NativeHost::kReceiver, method, arg);
  game.eng->queueMessage(std::string(NativeHost::kReceiver), method, arg);
  // quitApp ends a real run; here the frames go on, as the loop only stops between them.
  for (int i = 0; i < 3; ++i) game.eng->frame();
  require(GameDate::goldAmounts >= 0, "gold went negative");
  require(GameDate::bestScore >= 0, "a negative best score");
  return 0;
}

}  // namespace fuzz
