#include "game/scenes/native_wiring.h"

#include <string>

#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/data/game_date.h"
#include "game/native/native_hooks.h"
#include "game/ui/race/ui_controller.h"

namespace scenes {

void wireNativeHooks() {
  auto& hooks = NativeHooks::get();
  // The receiver has stored the item; the game-over window, when it is open, shows it.
  hooks.repairVideoRewarded = [] {
    if (auto* ui = UIController::instance) ui->GameOver_RepairCallBack();
  };
  hooks.playClip = [](int id) {
    if (auto* a = AudioController::instance; a && isAudioName(id)) a->playClip(static_cast<AudioName>(id));
  };
}

}  // namespace scenes
