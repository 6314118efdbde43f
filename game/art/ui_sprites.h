#pragma once
// The interface's procedural sprites: rounded buttons and panels in the game's colours,
// drawn icons, the loading mark and progress bars, and the fade image "100". Registered
// in a sprite atlas under the names below; painting happens only when the atlas is built
// (never in headless runs).
#include <string_view>

namespace engine {
class SpriteAtlas;
}

namespace ui_sprites {

// The fade's image: a near-black square, so the screen fade dips from dark (a cut to
// black that clears in a few frames) rather than flashing white.
inline constexpr std::string_view kFade = "100";

// Nine-slice buttons (use Sprite::sliced): glossy gradient, dark rim, drop shadow.
inline constexpr std::string_view kBtnGreen = "ui_btn_green";
inline constexpr std::string_view kBtnOrange = "ui_btn_orange";
inline constexpr std::string_view kBtnBlue = "ui_btn_blue";
inline constexpr std::string_view kBtnPurple = "ui_btn_purple";
inline constexpr std::string_view kBtnRed = "ui_btn_red";
inline constexpr std::string_view kBtnGrey = "ui_btn_grey";
// Nine-slice panels: a window frame, a small dark chip, a selected and an idle tile.
inline constexpr std::string_view kPanel = "ui_panel";
inline constexpr std::string_view kChip = "ui_chip";
inline constexpr std::string_view kTileOn = "ui_tile_on";
inline constexpr std::string_view kTileOff = "ui_tile_off";
// Full-width shades that keep text readable over the 3D scene at the top and bottom.
inline constexpr std::string_view kShadeTop = "ui_shade_top";
inline constexpr std::string_view kShadeBottom = "ui_shade_bottom";
// The title's road ribbon, the loading screen's background.
inline constexpr std::string_view kTitleRoad = "ui_title_road";
inline constexpr std::string_view kLoadingBg = "ui_loading_bg";
// The spinning loading mark, a progress bar's trough (sliced) and its fill.
inline constexpr std::string_view kLoadingRing = "ui_loading_ring";
inline constexpr std::string_view kBarBack = "ui_bar_back";
inline constexpr std::string_view kBarFill = "ui_bar_fill";
inline constexpr std::string_view kStatFill = "ui_stat_fill";

// White icons on transparent ground, 128x128 (tint them with the sprite colour).
inline constexpr std::string_view kIconPlay = "ui_icon_play";
inline constexpr std::string_view kIconCar = "ui_icon_car";
inline constexpr std::string_view kIconGear = "ui_icon_gear";
inline constexpr std::string_view kIconStar = "ui_icon_star";
inline constexpr std::string_view kIconMore = "ui_icon_more";
inline constexpr std::string_view kIconMusic = "ui_icon_music";
inline constexpr std::string_view kIconSound = "ui_icon_sound";
inline constexpr std::string_view kIconVibrate = "ui_icon_vibrate";
inline constexpr std::string_view kIconTilt = "ui_icon_tilt";
inline constexpr std::string_view kIconArrows = "ui_icon_arrows";
inline constexpr std::string_view kIconBack = "ui_icon_back";
inline constexpr std::string_view kIconLeft = "ui_icon_left";
inline constexpr std::string_view kIconRight = "ui_icon_right";
inline constexpr std::string_view kIconLock = "ui_icon_lock";
inline constexpr std::string_view kIconCheck = "ui_icon_check";
inline constexpr std::string_view kIconVideo = "ui_icon_video";
inline constexpr std::string_view kIconFog = "ui_icon_fog";
inline constexpr std::string_view kIconShield = "ui_icon_shield";
inline constexpr std::string_view kIconWrench = "ui_icon_wrench";
inline constexpr std::string_view kIconTrophy = "ui_icon_trophy";
// A red strike drawn over an icon for a setting that is off.
inline constexpr std::string_view kIconOff = "ui_icon_off";
// In its own colours: a gold coin.
inline constexpr std::string_view kIconCoin = "ui_icon_coin";

// Registers every sprite above in the atlas (again only if something is missing).
void registerUiSprites(engine::SpriteAtlas& atlas);

}  // namespace ui_sprites
