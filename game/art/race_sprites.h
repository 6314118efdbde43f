#pragma once
// The race interface's own sprites, beside the hall's buttons, panels and icons (which
// the race canvas uses too): the speed gauge in ten steps, the hearts, the fog, the red
// edge frame, the warning sign, the shield ring and cooldown, the start lamps and the
// icons only the race needs. Painted when the atlas is built (never headless).
#include <string_view>

namespace engine {
class SpriteAtlas;
}

namespace race_sprites {

// "InGame_speed_1" .. "InGame_speed_10" and the hearts are the names the interface sets.
inline constexpr std::string_view kLifeEmpty = "InGame_life1";
inline constexpr std::string_view kLifeFull = "InGame_life2";
// Full-screen fog (stretched), the red frame (sliced), the road-block sign.
inline constexpr std::string_view kFog = "race_fog";
inline constexpr std::string_view kRedFrame = "race_redframe";
inline constexpr std::string_view kWarning = "race_warning";
// The shield ring, a disc for radial gauges, a start lamp, a ribbon (sliced).
inline constexpr std::string_view kRing = "race_ring";
inline constexpr std::string_view kDisc = "race_disc";
inline constexpr std::string_view kLamp = "race_lamp";
inline constexpr std::string_view kRibbon = "race_ribbon";
// A horizontal bar's fill, painted at the size the magnet gauge shows it.
inline constexpr std::string_view kMagnetFill = "race_magnet_fill";
// White icons, 128x128.
inline constexpr std::string_view kIconPause = "race_icon_pause";
inline constexpr std::string_view kIconCamera = "race_icon_camera";
inline constexpr std::string_view kIconRestart = "race_icon_restart";
inline constexpr std::string_view kIconHome = "race_icon_home";
inline constexpr std::string_view kIconMagnet = "race_icon_magnet";
inline constexpr std::string_view kIconRoad = "race_icon_road";

// Registers every race sprite (again only if something is missing).
void registerRaceSprites(engine::SpriteAtlas& atlas);

}  // namespace race_sprites
