/*
 * Paints the overlay's sprites from simple shapes and registers them with the atlas by name.
 * Registration hands over each painter as a function together with the bitmap size, and the atlas
 * calls it with a bitmap to fill. Coordinates are pixels with y growing downwards, and most
 * painters have them written out for their registered size, so the two must change together.
 * Shapes are laid from back to front, which makes the order of calls in a painter part of the
 * picture.
 */
#include "game/art/host_sprites.h"

#include <cmath>
#include <string>

namespace host_sprites {
namespace {

using engine::SpriteBitmap;
using engine::Vec2;
using engine::Vec4;
namespace paint = engine::paint;

void panel(SpriteBitmap& b) {
  // Drop shadow below, a cool white body, a bold blue rim.
  paint::roundedRect(b, {4, 12}, {124, 126}, 36, {0, 0, 0, 0.35f});
  paint::roundedRectGradient(b, {4, 2}, {124, 118}, 34, {1, 1, 1, 1}, {0.86f, 0.90f, 0.96f, 1});
  paint::roundedRectOutline(b, {4, 2}, {124, 118}, 34, 6, {0.16f, 0.32f, 0.64f, 1});
}

void button(SpriteBitmap& b) {
  // A darker lip under the face gives the button its thickness.
  paint::roundedRect(b, {2, 12}, {126, 94}, 30, {0.70f, 0.28f, 0.02f, 1});
  paint::roundedRectGradient(b, {2, 2}, {126, 84}, 30, {1.0f, 0.74f, 0.20f, 1}, {0.98f, 0.45f, 0.05f, 1});
  // Translucent white over the upper part of the face reads as gloss. The rim comes last, to stay
  // crisp over the edges.
  paint::roundedRect(b, {14, 8}, {114, 34}, 13, {1, 1, 1, 0.28f});
  paint::roundedRectOutline(b, {2, 2}, {126, 84}, 30, 3, {0.55f, 0.20f, 0.0f, 0.9f});
}

void toast(SpriteBitmap& b) {
  paint::roundedRect(b, {2, 2}, {94, 94}, 40, {0.07f, 0.09f, 0.15f, 0.90f});
  paint::roundedRectOutline(b, {2, 2}, {94, 94}, 40, 3, {1, 1, 1, 0.30f});
}

void round(SpriteBitmap& b) { paint::roundedRect(b, {0, 0}, {64, 64}, 20, {1, 1, 1, 1}); }

void barTrack(SpriteBitmap& b) {
  const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
  // A radius of half the height turns the ends into half circles: 18 for a bar 36 high.
  paint::roundedRect(b, {0, 0}, {w, h}, h * 0.5f, {0.13f, 0.15f, 0.22f, 1});
  paint::roundedRectOutline(b, {0, 0}, {w, h}, h * 0.5f, 2, {1, 1, 1, 0.30f});
}

void barFill(SpriteBitmap& b) {
  const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
  // Inset by 3 to leave the groove's outline of 2 visible. The radius shrinks by the same 3, from
  // 18 to 15 at height 36, so the rounded ends stay concentric with the groove's.
  paint::roundedRectGradient(b, {3, 3}, {w - 3, h - 3}, h * 0.5f - 3, {0.55f, 1.0f, 0.40f, 1}, {0.10f, 0.66f, 0.22f, 1});
  paint::roundedRect(b, {14, 7}, {w - 14, h * 0.40f}, h * 0.15f, {1, 1, 1, 0.35f});
}

void closeButton(SpriteBitmap& b) {
  paint::circle(b, {48, 48}, 44, {0.08f, 0.08f, 0.11f, 0.88f});
  paint::ring(b, {48, 48}, 44, 38, {1, 1, 1, 0.95f});
  paint::line(b, {34, 34}, {62, 62}, 8, {1, 1, 1, 1});
  paint::line(b, {62, 34}, {34, 62}, 8, {1, 1, 1, 1});
}

// A five-lane road on a causeway over a sunset sea, running to the horizon.
void adScene(SpriteBitmap& b) {
  constexpr float S = 512.0f, horizon = 210.0f;
  paint::linearGradient(b, {0, 0}, {0, horizon}, {0.30f, 0.20f, 0.58f, 1}, {1.0f, 0.56f, 0.30f, 1});
  // The sun's centre lies only 6 above the horizon, so the sea rows painted next cover its lower
  // part and it appears to be setting.
  paint::circle(b, {340, horizon - 6}, 58, {1.0f, 0.86f, 0.42f, 1});
  paint::circle(b, {340, horizon - 6}, 46, {1.0f, 0.95f, 0.70f, 1});
  // Sea, darker towards the viewer, with the sun's reflection.
  for (int y = static_cast<int>(horizon); y < b.height; ++y) {
    const float t = (static_cast<float>(y) - horizon) / (S - horizon);
    paint::rect(b, {0, static_cast<float>(y)}, {S, static_cast<float>(y + 1)},
                {0.16f - 0.08f * t, 0.46f - 0.16f * t, 0.72f - 0.18f * t, 1});
  }
  for (int i = 0; i < 6; ++i) {
    // The squared step spreads the glints towards the viewer: y runs 218, 222, 234, 254, 282, 318,
    // while they get shorter and thicker.
    const float y = horizon + 8 + static_cast<float>(i * i) * 4.0f;
    const float half = 44.0f - static_cast<float>(i) * 5.0f;
    paint::line(b, {340 - half, y}, {340 + half, y}, 3.0f + static_cast<float>(i) * 0.6f, {1.0f, 0.82f, 0.50f, 0.75f});
  }
  // The road: from a narrow top at the horizon to wider than the picture at the bottom.
  const float topL = 230, topR = 282, botL = -60, botR = 572;
  const Vec2 road[] = {{topL, horizon}, {topR, horizon}, {botR, S}, {botL, S}};
  paint::polygon(b, road, 4, {0.22f, 0.23f, 0.28f, 1});
  // A point on a line from x = top at the horizon to x = bottom at the lower edge, with t from 0
  // to 1. For the road's left edge, along(230, -60, 0.5) is (85, 361).
  auto along = [&](float top, float bottom, float t) { return Vec2(top + (bottom - top) * t, horizon + (S - horizon) * t); };
  // Guard rails on both edges, and the white edge lines.
  paint::line(b, along(topL - 4, botL - 40, 0), along(topL - 4, botL - 40, 1), 9, {0.78f, 0.80f, 0.86f, 1});
  paint::line(b, along(topR + 4, botR + 40, 0), along(topR + 4, botR + 40, 1), 9, {0.78f, 0.80f, 0.86f, 1});
  paint::line(b, along(topL + 2, botL + 18, 0), along(topL + 2, botL + 18, 1), 5, {1, 1, 1, 1});
  paint::line(b, along(topR - 2, botR - 18, 0), along(topR - 2, botR - 18, 1), 5, {1, 1, 1, 1});
  // Lane dashes, shorter and thinner towards the horizon.
  for (int k = 1; k <= 4; ++k) {
    // Four lines part five lanes by dividing both the top and the bottom edge evenly; the first
    // runs from x = 240.4 to x = 66.4.
    const float top = topL + (topR - topL) * static_cast<float>(k) / 5.0f;
    const float bottom = botL + (botR - botL) * static_cast<float>(k) / 5.0f;
    for (int j = 0; j < 9; ++j) {
      const float s0 = static_cast<float>(j) / 9.0f, s1 = s0 + 0.5f / 9.0f;
      // Squaring imitates perspective. Each dash takes the first half of its ninth in s, but in t
      // the nearest runs from 0.79 to 0.89, about 31 pixels of height, and the farthest covers
      // less than one.
      const float t0 = s0 * s0, t1 = s1 * s1;
      paint::line(b, along(top, bottom, t0), along(top, bottom, t1), 1.5f + 8.0f * t1, {1, 1, 1, 0.95f});
    }
  }
  // Must stay last: it rounds the corners of everything painted before it.
  paint::maskRoundedRect(b, {0, 0}, {S, S}, 30);
}

// A red sports car seen from behind.
void adCar(SpriteBitmap& b) {
  paint::roundedRect(b, {8, 112}, {152, 126}, 7, {0, 0, 0, 0.45f});
  // The tyres go in before the body, which reaches down to y = 110 and hides their tops.
  paint::roundedRect(b, {14, 100}, {42, 124}, 5, {0.06f, 0.06f, 0.08f, 1});
  paint::roundedRect(b, {118, 100}, {146, 124}, 5, {0.06f, 0.06f, 0.08f, 1});
  const Vec2 cabin[] = {{30, 56}, {130, 56}, {114, 14}, {46, 14}};
  // The cabin reaches down to y = 56 and the body, painted later, starts at 50, so the overlap
  // leaves no seam.
  paint::polygon(b, cabin, 4, {0.62f, 0.05f, 0.08f, 1});
  const Vec2 glass[] = {{40, 52}, {120, 52}, {108, 20}, {52, 20}};
  paint::polygon(b, glass, 4, {0.45f, 0.70f, 0.92f, 1});
  paint::line(b, {58, 26}, {74, 46}, 4, {1, 1, 1, 0.45f});
  paint::roundedRectGradient(b, {6, 50}, {154, 110}, 18, {0.98f, 0.20f, 0.18f, 1}, {0.74f, 0.06f, 0.08f, 1});
  paint::roundedRect(b, {14, 62}, {46, 78}, 6, {1.0f, 0.85f, 0.25f, 1});
  paint::roundedRect(b, {114, 62}, {146, 78}, 6, {1.0f, 0.85f, 0.25f, 1});
  paint::roundedRect(b, {60, 80}, {100, 96}, 3, {0.96f, 0.96f, 0.96f, 1});
  paint::rect(b, {16, 98}, {144, 102}, {0.30f, 0.03f, 0.05f, 1});
}

void adCoin(SpriteBitmap& b) {
  paint::circle(b, {48, 48}, 44, {0.86f, 0.55f, 0.04f, 1});
  paint::circle(b, {48, 48}, 38, {1.0f, 0.80f, 0.14f, 1});
  paint::ring(b, {48, 48}, 29, 23, {0.88f, 0.58f, 0.05f, 1});
  paint::circle(b, {36, 34}, 8, {1, 1, 1, 0.55f});
}

}  // namespace

void registerHostSprites(engine::SpriteAtlas& atlas) {
  // Once: registering again would replace the sprites and paint them anew.
  if (atlas.contains(kPanel) && atlas.contains(kAdCoin)) return;
  // The four numbers are the borders kept unstretched when the sprite is sliced, so they have to
  // take in the rounded corners. The panel body starts 4 in and has a radius of 34, which ends at
  // 38, inside the 44.
  atlas.add(std::string(kPanel), 128, 128, panel, {44, 44, 44, 44});
  atlas.add(std::string(kButton), 128, 96, button, {40, 40, 40, 40});
  atlas.add(std::string(kToast), 96, 96, toast, {44, 44, 44, 44});
  atlas.add(std::string(kRound), 64, 64, round, {24, 24, 24, 24});
  atlas.add(std::string(kBarTrack), static_cast<int>(kBarWidth), static_cast<int>(kBarHeight), barTrack);
  atlas.add(std::string(kBarFill), static_cast<int>(kBarWidth), static_cast<int>(kBarHeight), barFill);
  atlas.add(std::string(kClose), 96, 96, closeButton);
  atlas.add(std::string(kAdScene), 512, 512, adScene);
  atlas.add(std::string(kAdCar), 160, 128, adCar);
  atlas.add(std::string(kAdCoin), 96, 96, adCoin);
}

}  // namespace host_sprites
