#pragma once
// Sprites of the desktop host's overlay: the rewarded-video ad, the message box and the
// notice toast. Painted procedurally when the atlas is next built.
#include <string_view>

#include "engine/ui/sprite_atlas.h"

namespace host_sprites {

inline constexpr std::string_view kPanel = "Host_Panel";        // message box body, sliced
inline constexpr std::string_view kButton = "Host_Button";      // orange rounded button, sliced
inline constexpr std::string_view kToast = "Host_Toast";        // dark translucent pill, sliced
inline constexpr std::string_view kRound = "Host_Round";        // white rounded rectangle to tint, sliced
inline constexpr std::string_view kBarTrack = "Host_BarTrack";  // progress bar groove
inline constexpr std::string_view kBarFill = "Host_BarFill";    // progress bar fill (horizontal fill)
inline constexpr std::string_view kClose = "Host_Close";        // round close button with a cross
inline constexpr std::string_view kAdScene = "Host_AdScene";    // the ad's picture: sunset sea road
inline constexpr std::string_view kAdCar = "Host_AdCar";        // the ad's car, seen from behind
inline constexpr std::string_view kAdCoin = "Host_AdCoin";      // a gold coin

// The progress bar is painted at the proportions it is shown at, since filled sprites
// are stretched rather than sliced.
inline constexpr float kBarWidth = 560.0f;
inline constexpr float kBarHeight = 36.0f;

// Registers (or re-registers) every host sprite.
void registerHostSprites(engine::SpriteAtlas& atlas = engine::SpriteAtlas::shared());

}  // namespace host_sprites
