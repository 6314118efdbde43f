#include "game/native/android_manager.h"

#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/audio/audio_controller.h"
#include "game/data/game_date.h"
#include "game/host/callback_args.h"
#include "game/host/native_host.h"
#include "game/ui/hall/car_table.h"
#include "game/ui/hall/ui_playing.h"
#include "game/ui/race/ui_controller.h"

AndroidManager::AndroidManager() {
  onMessage("receiveVedioAdsSuccess", [this](std::string_view a) { receiveVedioAdsSuccess(a); });
  onMessage("didVedioAdsClosed", [this](std::string_view) { didVedioAdsClosed(); });
  onMessage("receiveAdsFailed", [this](std::string_view a) { receiveAdsFailed(a); });
  onMessage("receiveAdsSuccess", [this](std::string_view a) { receiveAdsSuccess(a); });
  onMessage("didPopLeaderBoardClassicSuccess", [this](std::string_view a) { didPopLeaderBoardClassicSuccess(a); });
  onMessage("disPoPLeaderBoardResult", [this](std::string_view a) { disPoPLeaderBoardResult(a); });
  onMessage("quitApp", [this](std::string_view) { quitApp(); });
}

void AndroidManager::start() {
  registerInstance();
  // The host addresses this name; the object lives for the whole process.
  gameObject().name = std::string(NativeHost::kReceiver);
  gameObject().setDontDestroyOnLoad();
}

void AndroidManager::receiveVedioAdsSuccess(std::string_view) {
  ++received_;
  // The hall's reward first, then the race's.
  if (GameDate::whetherAddFreeUnlockCount) {
    if (UI_playing* hall = UI_playing::instance) hall->Choose_WatchAdsBtnClickCallBack();
    else grantUnlockVideo();
  }
  if (GameDate::whetherReAlive) {
    GameDate::addRepairFromVideo();
    // The receiver has stored the item; the game-over window, when it is open, shows it
    // (and must not add it again).
    if (UIController::instance) UIController::instance->GameOver_RepairCallBack();
  }
  GameDate::clearPendingVideoFlags();
}

// The hall is gone: the video still counts for the car it was asked for, and unlocks it
// at the number needed, as the window would have.
void AndroidManager::grantUnlockVideo() {
  const GameDate::VideoCount r = GameDate::addUnlockVideo(GameDate::pendingVideoCar);
  if (!r.unlocked) return;
  if (AudioController::instance) AudioController::instance->playClip(AudioName::buyCar);
  GameDate::internalShowDialoge(car_table::kUnlockedMessage);
}

void AndroidManager::didVedioAdsClosed() {
  ++received_;
  GameDate::clearPendingVideoFlags();
}

void AndroidManager::receiveAdsFailed(std::string_view why) {
  ++received_;
  // A second request met a video still playing: the pending reward belongs to that video,
  // whose own answer follows.
  if (why == NativeHost::kAdsBusy) return;
  if (GameDate::whetherShowDialogeIfLoadFailed) GameDate::internalShowDialoge(kAdsFailedMessage);
  GameDate::clearPendingVideoFlags();
}

void AndroidManager::receiveAdsSuccess(std::string_view) {
  ++received_;
  GameDate::clearPendingVideoFlags();
}

void AndroidManager::didPopLeaderBoardClassicSuccess(std::string_view args) {
  ++received_;
  // "-" and "," are dropped; anything else that is not a number fitting an int (letters,
  // "99999999999") is a failed parse: nothing changes and nothing is submitted.
  const auto board = callback_args::parseBoardScore(args);
  if (!board) return;
  if (GameDate::bestScore < *board) {
    GameDate::saveBestScore(*board);
    return;
  }
  // The local best is equal or higher (so never negative): the board gets it.
  GameDate::internalUpdateLeaderBoard({kClassicBoard, GameDate::bestScore});
}

void AndroidManager::disPoPLeaderBoardResult(std::string_view message) {
  ++received_;
  GameDate::internalShowDialoge(message);
}

void AndroidManager::quitApp() {
  ++received_;
  if (auto* eng = engine::Engine::current()) eng->quit();
}

void AndroidManager::describe(engine::JsonWriter& out) const { out.field("received", received_); }

engine::GameObject* buildAndroidManager(engine::World& world) {
  engine::GameObject* o = world.create(std::string(NativeHost::kReceiver));
  o->addComponent<AndroidManager>();
  o->setDontDestroyOnLoad();
  return o;
}
