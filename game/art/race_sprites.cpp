/*
 * Paints the race screen's sprites pixel by pixel and hands them to a SpriteAtlas by name.
 * registerRaceSprites pairs each name with a bitmap size and a painter, and the painters draw back
 * to front, so later shapes cover earlier ones. Many painters use literal pixel coordinates with y
 * growing downwards, so a size in the registration and the numbers in its painter have to change
 * together. Ring segments go through arc and blend, fog and redFrame write the bytes themselves,
 * and the remaining shapes come from engine::paint.
 */
#include "game/art/race_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/ui/sprite_atlas.h"

namespace race_sprites {

namespace {

using engine::SpriteBitmap;
using engine::Vec2;
using engine::Vec4;
namespace paint = engine::paint;

constexpr float kPi = 3.14159265358979f;
const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

Vec4 rgb(int r, int g, int b, float a = 1.0f) { return Vec4(r / 255.0f, g / 255.0f, b / 255.0f, a); }
Vec4 mix(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }

// Composites `color` with coverage `cov` (0..1) over one pixel.
void blend(uint8_t* p, Vec4 color, float cov) {
  // Source-over with straight alpha: half-transparent white over opaque black gives a = 0.5, oa =
  // 1 and a channel of 0.5, stored as 128.
  const float a = std::clamp(color.a * cov, 0.0f, 1.0f);
  if (a <= 0.0f) return;
  const float da = p[3] / 255.0f;
  const float oa = a + da * (1.0f - a);
  for (int c = 0; c < 3; ++c) {
    const float d = p[c] / 255.0f;
    // Dividing by oa takes the alpha back out of the weighted sum, because the bitmap stores
    // colour not multiplied by alpha.
    const float o = oa > 0.0f ? (color[c] * a + d * da * (1.0f - a)) / oa : 0.0f;
    p[c] = static_cast<uint8_t>(std::lround(std::clamp(o, 0.0f, 1.0f) * 255.0f));
  }
  p[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255.0f));
}

// A ring segment from angle a0 to a1 (radians, 0 = +x, clockwise on screen), painted by
// 3x3 supersampling inside its own bounding box only.
void arc(SpriteBitmap& b, Vec2 c, float r0, float r1, float a0, float a1, Vec4 color) {
  // The box is estimated from nine angles on both radii, then widened by a few pixels. Clamping it
  // to the bitmap keeps b.at inside the image when a segment reaches past an edge.
  Vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i <= 8; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / 8.0f;
    for (float r : {r0, r1}) {
      const Vec2 p = c + Vec2(std::cos(a), std::sin(a)) * r;
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  const int x0 = std::max(0, static_cast<int>(lo.x) - 2), x1 = std::min(b.width, static_cast<int>(hi.x) + 3);
  const int y0 = std::max(0, static_cast<int>(lo.y) - 2), y1 = std::min(b.height, static_cast<int>(hi.y) + 3);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int n = 0;
      for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx) {
          const Vec2 d = Vec2(x + (sx + 0.5f) / 3.0f, y + (sy + 0.5f) / 3.0f) - c;
          const float l = glm::length(d);
          if (l < r0 || l > r1) continue;
          // atan2 gives -pi..pi, so the angle is raised by full turns until it is at least a0. For
          // the gauge, straight up is -1.57 and becomes 4.71, inside 2.36..7.07. Angles are never
          // lowered, so a0 should not be below -pi.
          float a = std::atan2(d.y, d.x);
          while (a < a0) a += 2.0f * kPi;
          n += a <= a1 ? 1 : 0;
        }
      // The share of the nine samples that hit is the coverage, which smooths the edges: 5 hits
      // give 0.56.
      if (n) blend(b.at(x, y), color, n / 9.0f);
    }
}

// The speed gauge: a 240-degree dial of ten blocks, the first `lit` of them lit from
// green through yellow to red, the rest dark.
void speedGauge(SpriteBitmap& b, int lit) {
  const Vec2 c(b.width * 0.5f, b.height * 0.56f);
  const float outer = b.width * 0.42f, inner = outer - 28.0f;
  // The sweep is 1.5 pi, or 270 degrees, from lower left over the top to lower right, leaving the
  // gap at the bottom.
  const float start = kPi * 0.75f, span = kPi * 1.5f;
  arc(b, c, inner - 8.0f, outer + 6.0f, start - 0.06f, start + span + 0.06f, Vec4(0.02f, 0.04f, 0.12f, 0.72f));
  for (int i = 0; i < 10; ++i) {
    // Trimming 0.03 radians off both ends leaves 0.06 between neighbours, about 6 pixels at the
    // outer edge of a 256-wide bitmap.
    const float a0 = start + span * i / 10.0f + 0.03f, a1 = start + span * (i + 1) / 10.0f - 0.03f;
    // The colour depends on the block's place and not on `lit`, so a block keeps its colour as the
    // gauge rises. Dividing by 9 makes block 0 pure green and block 9 pure red.
    const float t = i / 9.0f;
    Vec4 on = t < 0.5f ? mix(rgb(60, 230, 90), rgb(255, 220, 40), t * 2.0f) : mix(rgb(255, 220, 40), rgb(255, 60, 40), (t - 0.5f) * 2.0f);
    arc(b, c, inner, outer, a0, a1, i < lit ? on : Vec4(1, 1, 1, 0.16f));
  }
}

// A heart from two circles and a triangle.
void heart(SpriteBitmap& b, bool full) {
  auto shape = [&](float grow, Vec4 col) {
    paint::circle(b, {44, 48}, 26 + grow, col);
    paint::circle(b, {84, 48}, 26 + grow, col);
    Vec2 tri[] = {{20 - grow, 60}, {108 + grow, 60}, {64, 112 + grow * 1.4f}};
    paint::polygon(b, tri, 3, col);
  };
  // The shape grown by 6 pixels goes first, so it stays visible only as a dark outline round the
  // second one.
  shape(6.0f, rgb(40, 8, 16, 0.9f));
  shape(0.0f, full ? rgb(240, 40, 60) : rgb(90, 70, 90, 0.8f));
  if (full) paint::circle(b, {42, 42}, 9, Vec4(1, 1, 1, 0.55f));
}

void fog(SpriteBitmap& b) {
  // Soft banks of mist, thicker low on the screen where the road is.
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const float fx = static_cast<float>(x) / b.width, fy = static_cast<float>(y) / b.height;
      // The two sines swing by 0.25 each around 0.5, so wave stays within 0..1.
      const float wave = 0.5f + 0.25f * std::sin(fx * 9.0f + fy * 4.0f) + 0.25f * std::sin(fx * 3.1f - fy * 11.0f + 1.3f);
      // Alpha is about 0.55 at the top and 0.90 at the bottom, give or take 0.06; the cap of 0.93
      // keeps the road faintly visible through the thickest mist.
      const float a = std::clamp(0.55f + 0.35f * fy + 0.12f * (wave - 0.5f), 0.0f, 0.93f);
      uint8_t* p = b.at(x, y);
      const float g = 0.84f + 0.08f * wave;
      p[0] = static_cast<uint8_t>(g * 235.0f);
      p[1] = static_cast<uint8_t>(g * 240.0f);
      p[2] = static_cast<uint8_t>(g * 250.0f);
      p[3] = static_cast<uint8_t>(a * 255.0f);
    }
}

void redFrame(SpriteBitmap& b) {
  // Red glow fading inward from every edge; the middle stays clear.
  const float s = static_cast<float>(b.width);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      // Distance from the pixel's centre to the nearest edge. Both axes measure against the width,
      // so the bitmap must be square.
      const float d = std::min(std::min(x + 0.5f, s - x - 0.5f), std::min(y + 0.5f, s - y - 0.5f));
      const float a = std::clamp(1.0f - d / 44.0f, 0.0f, 1.0f);
      uint8_t* p = b.at(x, y);
      p[0] = 255; p[1] = 30; p[2] = 30;
      // Squaring makes the glow drop quickly: alpha is 224 at the edge pixel, 54 at 22.5 pixels
      // in, and 0 from 44 on.
      p[3] = static_cast<uint8_t>(a * a * 230.0f);
    }
}

void warningSign(SpriteBitmap& b) {
  Vec2 outer[] = {{64, 6}, {124, 116}, {4, 116}};
  paint::polygon(b, outer, 3, rgb(120, 20, 10));
  for (int i = 0; i < 3; ++i) paint::line(b, outer[i], outer[(i + 1) % 3], 10, rgb(120, 20, 10));
  Vec2 inner[] = {{64, 22}, {110, 108}, {18, 108}};
  paint::polygon(b, inner, 3, rgb(255, 206, 30));
  paint::roundedRect(b, {57, 44}, {71, 86}, 6, rgb(40, 20, 10));
  paint::circle(b, {64, 98}, 7, rgb(40, 20, 10));
}

void ring(SpriteBitmap& b) {
  // The dark band is 2 pixels wider than the bright one on both sides, which gives it a rim.
  paint::ring(b, {64, 64}, 62, 50, rgb(10, 30, 60, 0.7f));
  paint::ring(b, {64, 64}, 60, 52, rgb(80, 220, 255));
  paint::circle(b, {64, 64}, 48, rgb(10, 30, 70, 0.55f));
  // A bright notch at the top shows the ring turning.
  paint::circle(b, {64, 8}, 7, kWhite);
}

void lamp(SpriteBitmap& b) {
  paint::circle(b, {32, 32}, 31, rgb(20, 20, 30));
  paint::circle(b, {32, 32}, 25, kWhite);
  paint::circle(b, {24, 24}, 8, Vec4(1, 1, 1, 0.6f));
}

void ribbon(SpriteBitmap& b) {
  const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
  paint::roundedRect(b, {2, 8}, {w - 2, h - 2}, 22, Vec4(0, 0, 0, 0.35f));
  paint::roundedRect(b, {2, 2}, {w - 2, h - 8}, 22, rgb(255, 255, 255));
  // Inset by 4 pixels with the radius cut from 22 to 18, so the white border keeps an even width
  // round the corners.
  paint::roundedRectGradient(b, {6, 6}, {w - 6, h - 12}, 18, rgb(255, 180, 40), rgb(236, 80, 20));
  paint::roundedRectGradient(b, {10, 9}, {w - 10, h * 0.45f}, 14, Vec4(1, 1, 1, 0.4f), Vec4(1, 1, 1, 0.05f));
}

void magnetFill(SpriteBitmap& b) {
  const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
  paint::linearGradient(b, {0, 0}, {w, 0}, rgb(255, 60, 80), rgb(90, 160, 255));
  paint::roundedRectGradient(b, {2, 2}, {w - 2, h * 0.5f}, h * 0.25f, Vec4(1, 1, 1, 0.45f), Vec4(1, 1, 1, 0.05f));
  // The mask must come last: the gradient fills the whole rectangle, and this cuts it to a pill
  // with round ends of half the height.
  paint::maskRoundedRect(b, {0, 0}, {w, h}, h * 0.5f);
}

// --- icons ---

void iconPause(SpriteBitmap& b) {
  paint::roundedRect(b, {30, 22}, {56, 106}, 8, kWhite);
  paint::roundedRect(b, {72, 22}, {98, 106}, 8, kWhite);
}

// The framing button: an eye, for "how the road is viewed" (a photo camera read as
// "take a picture").
void iconCamera(SpriteBitmap& b) {
  constexpr int kSteps = 24;
  Vec2 eye[2 * kSteps];
  for (int i = 0; i < kSteps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(kSteps - 1);
    const float x = 8.0f + 112.0f * t, h = 36.0f * std::sin(kPi * t);
    eye[i] = Vec2(x, 64.0f - h);
    // Filling the lower lid from the array's end makes the outline run left to right along the top
    // and back along the bottom, as one closed loop of 48 points.
    eye[2 * kSteps - 1 - i] = Vec2(x, 64.0f + h);
  }
  paint::polygon(b, eye, 2 * kSteps, kWhite);
  paint::circle(b, {64, 64}, 27, rgb(40, 60, 140));
  paint::circle(b, {64, 64}, 13, rgb(10, 15, 40));
  paint::circle(b, {74, 54}, 6, kWhite);
}

void iconRestart(SpriteBitmap& b) {
  // Sweeps 306 degrees clockwise from the upper right, leaving a 54-degree gap at the top.
  arc(b, {64, 66}, 30, 46, -kPi * 0.35f, kPi * 1.35f, kWhite);
  // Arrow head at the arc's open end (top right).
  const float e = -kPi * 0.35f;
  // Radius 38 is the middle of the 30..46 band, and `e` must match the arc's start angle for the
  // head to sit on its end.
  const Vec2 tip = Vec2(64, 66) + Vec2(std::cos(e), std::sin(e)) * 38.0f;
  Vec2 head[] = {tip + Vec2(-26, -18), tip + Vec2(22, -14), tip + Vec2(8, 28)};
  paint::polygon(b, head, 3, kWhite);
}

void iconHome(SpriteBitmap& b) {
  Vec2 roof[] = {{64, 12}, {122, 64}, {6, 64}};
  paint::polygon(b, roof, 3, kWhite);
  paint::rect(b, {22, 60}, {106, 116}, kWhite);
  paint::roundedRect(b, {52, 76}, {76, 117}, 4, rgb(40, 60, 140));
}

void iconMagnet(SpriteBitmap& b) {
  // Angles 0..pi are the lower half on screen. Radii 22 and 48 about x = 64 end at 16..42 and
  // 86..112, exactly where the two arms stand.
  arc(b, {64, 58}, 22, 48, 0.0f, kPi, kWhite);
  paint::rect(b, {16, 20}, {42, 58}, kWhite);
  paint::rect(b, {86, 20}, {112, 58}, kWhite);
  paint::rect(b, {16, 10}, {42, 26}, rgb(255, 70, 70));
  paint::rect(b, {86, 10}, {112, 26}, rgb(255, 70, 70));
}

void iconRoad(SpriteBitmap& b) {
  Vec2 road[] = {{50, 8}, {78, 8}, {118, 120}, {10, 120}};
  paint::polygon(b, road, 4, kWhite);
  for (int i = 0; i < 3; ++i) {
    // Dashes start at 18, 54 and 90 and grow in length (18, 22, 26) and width (6, 8, 10), which
    // gives the road its perspective.
    const float y0 = 18 + i * 36.0f;
    paint::line(b, {64, y0}, {64, y0 + 18 + i * 4.0f}, 6 + i * 2.0f, rgb(40, 60, 140));
  }
}

}  // namespace

void registerRaceSprites(engine::SpriteAtlas& atlas) {
  // Tests just two names; kIconRoad is the last one added below, so finding it means an earlier
  // run got to the end.
  if (atlas.contains(kLifeFull) && atlas.contains(kIconRoad)) return;
  for (int k = 1; k <= 10; ++k)
    atlas.add("InGame_speed_" + std::to_string(k), 256, 200, [k](SpriteBitmap& b) { speedGauge(b, k); });
  atlas.add(std::string(kLifeEmpty), 128, 128, [](SpriteBitmap& b) { heart(b, false); });
  atlas.add(std::string(kLifeFull), 128, 128, [](SpriteBitmap& b) { heart(b, true); });
  atlas.add(std::string(kFog), 180, 320, fog);
  // The glow ends 44 pixels in, inside the 60-pixel slice borders, so stretching the middle does
  // not widen it.
  atlas.add(std::string(kRedFrame), 128, 128, redFrame, {60, 60, 60, 60});
  atlas.add(std::string(kWarning), 128, 128, warningSign);
  atlas.add(std::string(kRing), 128, 128, ring);
  atlas.add(std::string(kDisc), 128, 128, [](SpriteBitmap& b) { paint::circle(b, {64, 64}, 63, kWhite); });
  atlas.add(std::string(kLamp), 64, 64, lamp);
  // Borders of 40 hold the 22-pixel corner radius, so the corners keep their shape at any ribbon
  // length.
  atlas.add(std::string(kRibbon), 128, 96, ribbon, {40, 40, 40, 40});
  atlas.add(std::string(kMagnetFill), 256, 32, magnetFill);
  using P = void (*)(SpriteBitmap&);
  struct Icon { std::string_view name; P paint; };
  const Icon icons[] = {{kIconPause, iconPause}, {kIconCamera, iconCamera}, {kIconRestart, iconRestart},
                        {kIconHome, iconHome},   {kIconMagnet, iconMagnet}, {kIconRoad, iconRoad}};
  for (const Icon& i : icons) atlas.add(std::string(i.name), 128, 128, i.paint);
}

}  // namespace race_sprites
