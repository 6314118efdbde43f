#pragma once
// What the files of UIController (ui_controller.cpp and the ui_*.cpp files beside it)
// share: the scene and clip names, the names of its routines, and small helpers to show,
// hide and write labels. Nothing else includes it.
#include <cstdint>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/audio/audio_controller.h"
#include "game/ui/race/hud_text.h"

namespace ui_controller_parts {

using engine::GameObject;

inline constexpr const char* kHallScene = "Scene_UI";
inline constexpr const char* kClipStart = "N_AnimationStart";
inline constexpr const char* kClipSpeedUp = "N_SpeedUp";
inline constexpr const char* kClipNewBest = "newBestWarnint";

// Routine names: a reset stops every one of them.
inline constexpr const char* kRoutineControls = "ShowControlsLater";
inline constexpr const char* kRoutineProtect = "ProtectTimer";
inline constexpr const char* kRoutineBlinker = "Blinker";
inline constexpr const char* kRoutinePause = "PauseAfterDelay";
inline constexpr const char* kRoutineGameOver = "GameOverAfterDelay";
inline constexpr const char* kRoutineAd = "AdNotice";
inline constexpr const char* kRoutineRate = "RateReward";
inline constexpr const char* kRoutineLoad = "loadScene";

// Button steering takes the stick as a held button past this travel.
inline constexpr float kStickButtonTravel = 0.5f;

inline AudioController* audio() { return AudioController::instance; }
inline void playClip(AudioName n) {
  if (AudioController::instance) AudioController::instance->playClip(n);
}
inline void stopClip(AudioName n) {
  if (AudioController::instance) AudioController::instance->stopClip(n);
}
inline void show(GameObject* o) {
  if (o) o->setActive(true);
}
inline void hide(GameObject* o) {
  if (o) o->setActive(false);
}
inline GameObject* objectOf(engine::Component* c) { return c ? &c->gameObject() : nullptr; }
inline void show(engine::Component* c) { show(objectOf(c)); }
inline void hide(engine::Component* c) { hide(objectOf(c)); }
inline bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }

template <class T>
inline T* componentBelow(GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  GameObject* o = root->findDeep(name);
  return o ? o->getComponent<T>() : nullptr;
}

inline void setText(engine::Label* l, std::string_view s) {
  if (l) hud_text::assign(l->text, s);
}
inline void setInt(engine::Label* l, int64_t v) {
  if (l) hud_text::assignInt(l->text, v);
}

}  // namespace ui_controller_parts
