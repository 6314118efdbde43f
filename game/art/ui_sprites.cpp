/*
 * Paints the interface's images in code and registers each with a sprite atlas as a name, a size,
 * a paint function and, for stretchable ones, a slice border. The painters run when the atlas
 * calls them with a bitmap, not during registration. Simple shapes go through engine::paint, while
 * cover and cut take a shape as an inside test and draw or erase it pixel by pixel. Painters work
 * from back to front, so the order of calls decides what stays visible. Many coordinates are fixed
 * pixels that fit the registered size, so the two must change together.
 */
#include "game/art/ui_sprites.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/sprite_atlas.h"

namespace ui_sprites {

namespace {

using engine::SpriteBitmap;
using engine::Vec2;
using engine::Vec4;
namespace paint = engine::paint;

constexpr float kPi = 3.14159265358979f;
const Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

Vec4 rgb(int r, int g, int b, float a = 1.0f) { return Vec4(r / 255.0f, g / 255.0f, b / 255.0f, a); }

// Coverage of an arbitrary shape by 4x4 supersampling: `apply(pixel, n)` for each pixel
// between lo and hi that n of the 16 samples fall inside (n > 0).
template <class Inside, class Apply>
void forCoveredPixels(SpriteBitmap& img, Vec2 lo, Vec2 hi, Inside inside, Apply apply) {
  // The box is rounded outwards to whole pixels and clipped to the image, so a shape may overrun
  // the edges. It must enclose the shape, since nothing outside it is tested.
  int x0 = std::max(0, static_cast<int>(std::floor(lo.x))), y0 = std::max(0, static_cast<int>(std::floor(lo.y)));
  int x1 = std::min(img.width, static_cast<int>(std::ceil(hi.x))), y1 = std::min(img.height, static_cast<int>(std::ceil(hi.y)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      int n = 0;
      // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel on both axes, so a shape edge on a whole
      // coordinate gives fully covered or empty pixels.
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) n += inside(Vec2(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ? 1 : 0;
      if (n) apply(img.at(x, y), n);
    }
}

// The shape composited over the image. Used for what the paint helpers have no primitive
// for (arcs, rotated boxes, cut-outs).
template <class Inside>
void cover(SpriteBitmap& img, Vec2 lo, Vec2 hi, Vec4 color, Inside inside) {
  forCoveredPixels(img, lo, hi, inside, [&](uint8_t* p, int n) {
    float a = color.a * n / 16.0f;
    float da = p[3] / 255.0f;
    // Pixels hold colour not multiplied by alpha, so the blend is divided by the resulting alpha.
    // White with n = 8 over an empty pixel gives oa = 0.5 and o = 0.5 / 0.5 = 1, stored as 255
    // with alpha 128: the edge stays white instead of turning grey.
    float oa = a + da * (1.0f - a);
    for (int c = 0; c < 3; ++c) {
      float d = p[c] / 255.0f;
      float o = oa > 0.0f ? (color[c] * a + d * da * (1.0f - a)) / oa : 0.0f;
      p[c] = static_cast<uint8_t>(std::lround(std::clamp(o, 0.0f, 1.0f) * 255.0f));
    }
    p[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255.0f));
  });
}

// Clears the shape out of the image (holes that show the button below the icon).
template <class Inside>
void cut(SpriteBitmap& img, Vec2 lo, Vec2 hi, Inside inside) {
  // Only alpha shrinks and colour stays: 255 with n = 4 becomes 191, and n = 16 gives 0. A later
  // paint call can fill the hole again, so cuts must follow whatever they are meant to pierce.
  forCoveredPixels(img, lo, hi, inside,
                   [](uint8_t* p, int n) { p[3] = static_cast<uint8_t>(std::lround(p[3] * (1.0f - n / 16.0f))); });
}

// Like the other shape functions here, this returns a test that holds copies of its arguments, so
// temporaries can be passed in.
auto inCircle(Vec2 c, float r) {
  return [c, r](Vec2 p) { return glm::length(p - c) <= r; };
}
auto inRect(Vec2 lo, Vec2 hi) {
  return [lo, hi](Vec2 p) { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; };
}
// A ring segment between angles a0 and a1 (radians, 0 = +x, growing clockwise on screen
// since y points down).
auto inArc(Vec2 c, float r0, float r1, float a0, float a1) {
  return [=](Vec2 p) {
    Vec2 d = p - c;
    float l = glm::length(d);
    if (l < r0 || l > r1) return false;
    // atan2 yields -pi to pi, so the angle is lifted by whole turns until it reaches a0, which
    // lets a segment run past pi. With a0 = pi and a1 = 2 pi, a point straight above the centre
    // has -pi/2, becomes 3 pi/2 and counts as inside. Angles are only raised, so a0 should not lie
    // below -pi.
    float a = std::atan2(d.y, d.x);
    while (a < a0) a += 2.0f * kPi;
    return a <= a1;
  };
}
// A box of half size `h` around `c`, turned by `angle` radians.
auto inTurnedBox(Vec2 c, Vec2 h, float angle) {
  float cs = std::cos(angle), sn = std::sin(angle);
  return [=](Vec2 p) {
    Vec2 d = p - c;
    // Turns the point back by the angle into the box's own axes, where the test is a plain
    // comparison with the half sizes.
    Vec2 q(d.x * cs + d.y * sn, -d.x * sn + d.y * cs);
    return std::fabs(q.x) <= h.x && std::fabs(q.y) <= h.y;
  };
}

Vec4 mix(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }

// --- buttons and panels ------------------------------------------------------------------

constexpr int kBtnSize = 128;
// Must be at least as wide as the rounded corners, or they would be stretched. Rim and face
// corners end 38 pixels from the sides (4 + 34 and 10 + 28), and 46 on both sides leaves a
// 36-pixel middle to stretch.
constexpr float kBtnBorder = 46.0f;

// Glossy button: drop shadow, dark rim, vertical gradient, a soft highlight on the top
// half. Sliced, so one 128-pixel image serves every button size.
void paintButton(SpriteBitmap& b, Vec4 top, Vec4 bottom, Vec4 rim) {
  const float s = kBtnSize;
  // The shadow comes first and reaches 8 pixels below the rim (126 against 118), so only that
  // lower lip shows.
  paint::roundedRect(b, {4, 12}, {s - 4, s - 2}, 34, Vec4(0, 0, 0, 0.35f));
  paint::roundedRect(b, {4, 4}, {s - 4, s - 10}, 34, rim);
  paint::roundedRectGradient(b, {10, 9}, {s - 10, s - 16}, 28, top, bottom);
  paint::roundedRectGradient(b, {16, 13}, {s - 16, 56}, 22, Vec4(1, 1, 1, 0.38f), Vec4(1, 1, 1, 0.04f));
}

// Each inset and its radius add up to 42 (2 + 40, 9 + 33, 13 + 29), which keeps the corners
// concentric and inside the 48-pixel slice border.
void paintPanel(SpriteBitmap& b) {
  const float s = kBtnSize;
  paint::roundedRect(b, {2, 8}, {s - 2, s}, 40, Vec4(0, 0, 0, 0.45f));
  paint::roundedRect(b, {2, 2}, {s - 2, s - 6}, 40, rgb(255, 196, 40));
  paint::roundedRectGradient(b, {9, 9}, {s - 9, s - 13}, 33, rgb(38, 64, 128), rgb(18, 28, 66));
  paint::roundedRectOutline(b, {13, 13}, {s - 13, s - 17}, 29, 2.0f, Vec4(1, 1, 1, 0.18f));
}

// Inset 2 plus radius 28 fills the 30-pixel slice border exactly, leaving 4 pixels in the middle
// to stretch.
void paintChip(SpriteBitmap& b) {
  paint::roundedRect(b, {2, 2}, {62, 62}, 28, Vec4(0.03f, 0.05f, 0.12f, 0.78f));
  paint::roundedRectOutline(b, {2, 2}, {62, 62}, 28, 3.0f, Vec4(1, 1, 1, 0.35f));
}

// Both states share the same outer box and radius, so switching between them does not change the
// tile's outline.
void paintTile(SpriteBitmap& b, bool on) {
  const float s = kBtnSize;
  if (on) {
    paint::roundedRect(b, {2, 2}, {s - 2, s - 2}, 30, kWhite);
    paint::roundedRectGradient(b, {9, 9}, {s - 9, s - 9}, 24, rgb(255, 190, 40), rgb(240, 110, 20));
    paint::roundedRectGradient(b, {14, 13}, {s - 14, 56}, 20, Vec4(1, 1, 1, 0.35f), Vec4(1, 1, 1, 0.03f));
  } else {
    paint::roundedRect(b, {2, 2}, {s - 2, s - 2}, 30, rgb(70, 90, 140));
    paint::roundedRectGradient(b, {7, 7}, {s - 7, s - 7}, 25, rgb(30, 44, 90), rgb(22, 32, 70));
  }
}

// --- icons (128x128, white) ---------------------------------------------------------------

void iconPlay(SpriteBitmap& b) {
  // Round-cornered: the outline stroked with round caps over the filled triangle.
  Vec2 pts[] = {{42, 26}, {42, 102}, {106, 64}};
  paint::polygon(b, pts, 3, kWhite);
  for (int i = 0; i < 3; ++i) paint::line(b, pts[i], pts[(i + 1) % 3], 14, kWhite);
}

void iconCar(SpriteBitmap& b) {
  // Low sports car seen from the side.
  Vec2 roof[] = {{30, 62}, {46, 38}, {84, 36}, {104, 62}};
  paint::polygon(b, roof, 4, kWhite);
  paint::roundedRect(b, {8, 58}, {120, 90}, 14, kWhite);
  // Windows and wheel arches cut through so the button shows.
  Vec2 w1[] = {{40, 60}, {51, 44}, {64, 44}, {64, 60}};
  Vec2 w2[] = {{70, 60}, {70, 43}, {82, 43}, {95, 60}};
  // Even-odd test: each polygon edge crossed by a ray to the right of the point flips the result.
  // An edge counts only if its ends lie on different sides of p.y, which also keeps the division
  // away from zero. The points are copied, so the test doesn't depend on the caller's array.
  auto inPoly = [](const Vec2* v, int n) {
    std::vector<Vec2> pts(v, v + n);
    return [pts](Vec2 p) {
      bool in = false;
      for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
        if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
            p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
          in = !in;
      return in;
    };
  };
  cut(b, {36, 40}, {100, 64}, inPoly(w1, 4));
  cut(b, {36, 40}, {100, 64}, inPoly(w2, 4));
  // The order matters from here: arches of radius 17 are cut from the body, wheels of radius 13
  // are painted into them, leaving a 4-pixel gap, and the hubs are cut last so that the wheels
  // cannot fill them.
  cut(b, {16, 74}, {56, 120}, inCircle({36, 90}, 17));
  cut(b, {72, 74}, {112, 120}, inCircle({92, 90}, 17));
  paint::circle(b, {36, 90}, 13, kWhite);
  paint::circle(b, {92, 90}, 13, kWhite);
  cut(b, {28, 82}, {44, 98}, inCircle({36, 90}, 5));
  cut(b, {84, 82}, {100, 98}, inCircle({92, 90}, 5));
}

void iconGear(SpriteBitmap& b) {
  Vec2 c(64, 64);
  paint::circle(b, c, 36, kWhite);
  // Eight teeth, 45 degrees apart, each turned to its own direction. A tooth reaches from 42 - 11
  // = 31 to 53 pixels from the centre, so it overlaps the disc of radius 36 and no seam shows.
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4.0f;
    Vec2 tc = c + Vec2(std::cos(a), std::sin(a)) * 42.0f;
    // A tooth fits in a box of its half-diagonal around its centre.
    cover(b, tc - Vec2(16.0f), tc + Vec2(16.0f), kWhite, inTurnedBox(tc, {11, 10}, a));
  }
  cut(b, {40, 40}, {88, 88}, inCircle(c, 15));
}

void starPoints(Vec2 c, float ro, float ri, Vec2 out[10]) {
  for (int i = 0; i < 10; ++i) {
    // Starts straight up, as y points down, and steps by 36 degrees. Even points lie on the outer
    // radius and odd ones on the inner, so five tips alternate with five notches.
    float a = -kPi / 2.0f + i * kPi / 5.0f;
    float r = (i % 2) ? ri : ro;
    out[i] = c + Vec2(std::cos(a), std::sin(a)) * r;
  }
}

void iconStar(SpriteBitmap& b) {
  Vec2 pts[10];
  // Centred below the middle because a star reaches higher than it drops: the top tip is at y = 10
  // and the lower tips near 115.
  starPoints({64, 68}, 58, 24, pts);
  paint::polygon(b, pts, 10, kWhite);
}

void iconMore(SpriteBitmap& b) {
  for (int i = 0; i < 4; ++i) {
    // i % 2 picks the column and i / 2 the row, giving starts at 18 and 68. Squares of 42 leave
    // gaps of 8 and an 18-pixel margin all round.
    float x = 18 + (i % 2) * 50, y = 18 + (i / 2) * 50;
    paint::roundedRect(b, {x, y}, {x + 42, y + 42}, 10, kWhite);
  }
}

void iconMusic(SpriteBitmap& b) {
  // Two beamed eighth notes.
  paint::circle(b, {38, 96}, 16, kWhite);
  paint::circle(b, {94, 84}, 16, kWhite);
  // The stems overlap both the note heads and the beam, so the parts join into one shape.
  paint::rect(b, {46, 30}, {56, 96}, kWhite);
  paint::rect(b, {102, 18}, {112, 84}, kWhite);
  Vec2 beam[] = {{46, 24}, {112, 10}, {112, 30}, {46, 44}};
  paint::polygon(b, beam, 4, kWhite);
}

void iconSound(SpriteBitmap& b) {
  paint::roundedRect(b, {12, 46}, {40, 82}, 5, kWhite);
  Vec2 cone[] = {{36, 46}, {70, 18}, {70, 110}, {36, 82}};
  paint::polygon(b, cone, 4, kWhite);
  // Both waves share the centre of the cone's mouth, and their angles stay within a quarter turn
  // of +x, so nothing falls left of the box's edge at x = 70.
  cover(b, {70, 0}, {128, 128}, kWhite, inArc({70, 64}, 16, 27, -0.9f, 0.9f));
  cover(b, {70, 0}, {128, 128}, kWhite, inArc({70, 64}, 36, 47, -0.95f, 0.95f));
}

void iconVibrate(SpriteBitmap& b) {
  paint::roundedRect(b, {40, 14}, {88, 114}, 10, kWhite);
  cut(b, {46, 24}, {82, 96}, inRect({47, 25}, {81, 96}));
  paint::circle(b, {64, 105}, 4, kWhite);
  // Buzz lines either side.
  for (int s = -1; s <= 1; s += 2) {
    // s mirrors the lines about x = 64: the inner ends are at 28 and 100, the outer ends at 14 and
    // 114.
    float x0 = 64 + s * 36.0f, x1 = 64 + s * 50.0f;
    paint::line(b, {x0, 34}, {x1, 46}, 7, kWhite);
    paint::line(b, {x1, 46}, {x0, 58}, 7, kWhite);
    paint::line(b, {x0, 70}, {x1, 82}, 7, kWhite);
    paint::line(b, {x1, 82}, {x0, 94}, 7, kWhite);
  }
}

void iconTilt(SpriteBitmap& b) {
  // A phone turned to the right with a curved arrow over it.
  const float a = 0.42f;
  cover(b, {0, 0}, {128, 128}, kWhite, inTurnedBox({64, 74}, {24, 42}, a));
  cut(b, {0, 0}, {128, 128}, inTurnedBox({64, 72}, {17, 32}, a));
  cover(b, {0, 0}, {128, 128}, kWhite, inArc({64, 96}, 78, 88, -2.55f, -1.75f));
  // Arrow head at the right end of the arc.
  float e = -1.75f;
  Vec2 tip = Vec2(64, 96) + Vec2(std::cos(e), std::sin(e)) * 83.0f;
  Vec2 head[] = {tip + Vec2(14, 0), tip + Vec2(-10, -12), tip + Vec2(-8, 14)};
  paint::polygon(b, head, 3, kWhite);
}

void iconArrows(SpriteBitmap& b) {
  Vec2 l[] = {{8, 64}, {54, 26}, {54, 102}};
  Vec2 r[] = {{120, 64}, {74, 26}, {74, 102}};
  paint::polygon(b, l, 3, kWhite);
  paint::polygon(b, r, 3, kWhite);
}

void iconBack(SpriteBitmap& b) {
  paint::arrow(b, {108, 64}, {18, 64}, 20, 40, 70, kWhite);
}

void iconChevron(SpriteBitmap& b, bool right) {
  // The sign mirrors the strokes about x = 64: pointing right, they run from x = 42 to 86 and
  // back; pointing left, from 86 to 42 and back.
  float s = right ? 1.0f : -1.0f;
  paint::line(b, {64 - s * 22, 20}, {64 + s * 22, 64}, 22, kWhite);
  paint::line(b, {64 + s * 22, 64}, {64 - s * 22, 108}, 22, kWhite);
}

// A cup with two handles on a stem and a stepped base: the records.
void iconTrophy(SpriteBitmap& b) {
  const Vec2 bowl[] = {{30, 16}, {98, 16}, {94, 48}, {78, 70}, {50, 70}, {34, 48}};
  paint::polygon(b, bowl, 6, kWhite);
  paint::ring(b, {32, 36}, 20, 11, kWhite);
  paint::ring(b, {96, 36}, 20, 11, kWhite);
  // Stem and base steps overlap by 2 pixels (68 to 70, 90 to 92, 100 to 102), which avoids a gap
  // between the parts.
  paint::rect(b, {56, 68}, {72, 92}, kWhite);
  paint::roundedRect(b, {42, 90}, {86, 102}, 4, kWhite);
  paint::roundedRect(b, {32, 100}, {96, 114}, 5, kWhite);
}

void iconLock(SpriteBitmap& b) {
  cover(b, {0, 0}, {128, 128}, kWhite, inArc({64, 52}, 22, 34, kPi, 2.0f * kPi));
  // The arc is only the upper half of a ring, ending at y = 52. These legs take over its 30 to 42
  // and 86 to 98 spans and carry them into the body, which starts at 58.
  paint::rect(b, {30, 50}, {42, 62}, kWhite);
  paint::rect(b, {86, 50}, {98, 62}, kWhite);
  paint::roundedRect(b, {20, 58}, {108, 118}, 12, kWhite);
  cut(b, {52, 70}, {76, 108}, [](Vec2 p) {
    return glm::length(p - Vec2(64, 82)) <= 9.0f || (p.x >= 59 && p.x <= 69 && p.y >= 82 && p.y <= 102);
  });
}

void iconCheck(SpriteBitmap& b) {
  paint::line(b, {20, 66}, {50, 96}, 20, kWhite);
  paint::line(b, {50, 96}, {108, 32}, 20, kWhite);
}

void iconVideo(SpriteBitmap& b) {
  paint::roundedRect(b, {10, 30}, {88, 98}, 14, kWhite);
  Vec2 lens[] = {{84, 64}, {118, 36}, {118, 92}};
  paint::polygon(b, lens, 3, kWhite);
  cut(b, {30, 40}, {72, 88}, [](Vec2 p) {
    // A play mark in the camera body.
    Vec2 a(36, 46), c(36, 82), t(68, 64);
    // The sign tells on which side of the line p1 to p2 the point lies. A point inside the
    // triangle has the same sign for all three edges, and accepting both signs makes the winding
    // irrelevant. For (45, 64) the values are 414, 414 and 324, so it is cut out.
    auto side = [](Vec2 p1, Vec2 p2, Vec2 q) { return (p2.x - p1.x) * (q.y - p1.y) - (p2.y - p1.y) * (q.x - p1.x); };
    float d1 = side(a, t, p), d2 = side(t, c, p), d3 = side(c, a, p);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
  });
}

void iconFog(SpriteBitmap& b) {
  // A fog lamp throwing flat beams.
  cover(b, {0, 0}, {128, 128}, kWhite, [](Vec2 p) {
    // Half a disc, flat on the side facing the beams.
    return p.x <= 58 && glm::length(p - Vec2(58, 64)) <= 40;
  });
  for (int i = 0; i < 4; ++i) {
    float y = 34 + i * 20.0f;
    paint::line(b, {72, y}, {118, y + 6}, 9, kWhite);
  }
}

void iconShield(SpriteBitmap& b) {
  Vec2 pts[] = {{64, 10}, {112, 26}, {108, 70}, {64, 120}, {20, 70}, {16, 26}};
  paint::polygon(b, pts, 6, kWhite);
  cut(b, {30, 24}, {100, 110}, [](Vec2 p) {
    return std::fabs(p.x - 64) <= 6 && p.y >= 34 && p.y <= 96;
  });
  cut(b, {30, 24}, {100, 110}, [](Vec2 p) { return std::fabs(p.y - 56) <= 6 && p.x >= 38 && p.x <= 90; });
}

void iconWrench(SpriteBitmap& b) {
  paint::line(b, {40, 88}, {84, 44}, 22, kWhite);
  paint::circle(b, {92, 36}, 26, kWhite);
  paint::circle(b, {34, 94}, 22, kWhite);
  // The slot's long side runs along the handle's diagonal, from about the middle of the head out
  // past its rim, which opens the jaw. It has to follow the head's circle, or the circle would
  // fill it.
  cut(b, {80, 0}, {128, 50}, inTurnedBox({104, 24}, {9, 18}, kPi / 4.0f));
  cut(b, {20, 80}, {48, 108}, inCircle({34, 94}, 9));
}

void iconOff(SpriteBitmap& b) {
  paint::line(b, {18, 18}, {110, 110}, 24, kWhite);
  // Narrower than the white stroke beneath, so a white edge stays on both sides of the red.
  paint::line(b, {18, 18}, {110, 110}, 14, rgb(230, 40, 40));
}

void iconCoin(SpriteBitmap& b) {
  paint::circle(b, {64, 68}, 58, rgb(176, 100, 10));
  // The face sits 6 pixels above the darker disc, whose lower edge stays visible as the coin's
  // thickness.
  paint::circle(b, {64, 62}, 58, rgb(255, 200, 40));
  paint::ring(b, {64, 62}, 46, 38, rgb(222, 146, 16));
  Vec2 pts[10];
  starPoints({64, 64}, 28, 12, pts);
  paint::polygon(b, pts, 10, rgb(230, 150, 16));
  paint::circle(b, {44, 40}, 9, Vec4(1, 1, 1, 0.55f));
}

// --- decorations ----------------------------------------------------------------------

void shade(SpriteBitmap& b, bool top) {
  for (int y = 0; y < b.height; ++y) {
    // Runs from exactly 0 to 1 over the rows, so the image must be more than one row high.
    float t = static_cast<float>(y) / (b.height - 1);
    float a = top ? (1.0f - t) : t;
    // Squaring makes the shade fall off quickly: alpha is about 204 at the dark edge but only
    // about 51 halfway.
    a = a * a * 0.8f;
    for (int x = 0; x < b.width; ++x) {
      uint8_t* p = b.at(x, y);
      p[0] = 6; p[1] = 10; p[2] = 28;
      p[3] = static_cast<uint8_t>(a * 255.0f);
    }
  }
}

void titleRoad(SpriteBitmap& b) {
  // A slanted stretch of asphalt with yellow edges; lane dashes only at its ends, where no
  // text sits on it.
  const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
  Vec2 road[] = {{30, 4}, {w - 4, 4}, {w - 30, h - 4}, {4, h - 4}};
  paint::polygon(b, road, 4, rgb(255, 190, 30));
  // Painted over the yellow shape and inset from it, so the yellow remains as a border.
  Vec2 inner[] = {{40, 12}, {w - 18, 12}, {w - 40, h - 12}, {18, h - 12}};
  paint::polygon(b, inner, 4, rgb(36, 40, 56));
  // At the registered width of 640 the dashes span 48 to 82 and 548 to 582, leaving the middle
  // free.
  for (float x : {50.0f, w - 90.0f}) {
    Vec2 dash[] = {{x, h * 0.5f - 4}, {x + 32, h * 0.5f - 4}, {x + 30, h * 0.5f + 4}, {x - 2, h * 0.5f + 4}};
    paint::polygon(b, dash, 4, Vec4(1, 1, 1, 0.85f));
  }
}

void loadingBg(SpriteBitmap& b) {
  const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
  const float horizon = h * 0.62f;
  paint::linearGradient(b, {0, 0}, {0, horizon}, rgb(10, 14, 44), rgb(44, 48, 120));
  paint::radialGradient(b, {w * 0.5f, horizon}, w * 0.7f, rgb(255, 150, 60, 0.35f), rgb(255, 150, 60, 0.0f));
  // Covers the lower half of the glow, so the light seems to rise from behind the horizon.
  paint::rect(b, {0, horizon}, {w, h}, rgb(12, 16, 30));
  // A road running to the horizon, dim enough to keep the text readable.
  Vec2 road[] = {{w * 0.48f, horizon}, {w * 0.52f, horizon}, {w * 1.05f, h}, {-w * 0.05f, h}};
  paint::polygon(b, road, 4, rgb(34, 38, 54));
  for (int s = -1; s <= 1; s += 2)
    paint::line(b, {w * 0.5f + s * w * 0.02f, horizon}, {w * 0.5f + s * w * 0.55f, h}, 2.0f, rgb(220, 160, 30));
  for (int i = 0; i < 5; ++i) {
    // Squaring t mimics perspective, with dashes growing towards the viewer. At height 640 the
    // first is about 4 pixels long and the last about 39.
    float t0 = 0.05f + i * 0.2f, t1 = t0 + 0.09f;
    paint::line(b, {w * 0.5f, horizon + (h - horizon) * t0 * t0}, {w * 0.5f, horizon + (h - horizon) * t1 * t1},
                1.0f + i * 0.6f, Vec4(1, 1, 1, 0.45f));
  }
}

void loadingRing(SpriteBitmap& b) {
  // A comet arc: bright head, fading tail, on a faint full ring.
  Vec2 c(64, 64);
  paint::ring(b, c, 56, 42, Vec4(1, 1, 1, 0.14f));
  for (int i = 0; i < 48; ++i) {
    // The 48 segments span 1.6 pi, and each runs 0.02 radians into the next to hide the seams.
    // Dividing t by 47 makes the last segment fully opaque.
    float a0 = i * (1.6f * kPi / 48.0f), a1 = a0 + 1.6f * kPi / 48.0f + 0.02f;
    float t = static_cast<float>(i) / 47.0f;
    // Each segment is a small piece of the ring: sample only its own corner box.
    Vec2 lo(128.0f), hi(0.0f);
    for (float r : {42.0f, 56.0f})
      for (float a : {a0, a1, (a0 + a1) * 0.5f}) {
        Vec2 p = c + Vec2(std::cos(a), std::sin(a)) * r;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    cover(b, lo - Vec2(2.0f), hi + Vec2(2.0f), mix(Vec4(1.0f, 0.55f, 0.1f, 0.0f), Vec4(1.0f, 0.85f, 0.2f, 1.0f), t),
          inArc(c, 42, 56, a0, a1));
  }
  // The head goes on last, at the arc's end angle and on the middle radius of the 42 to 56 band.
  paint::circle(b, c + Vec2(std::cos(1.6f * kPi), std::sin(1.6f * kPi)) * 49.0f, 9, rgb(255, 240, 160));
}

void barBack(SpriteBitmap& b) {
  paint::roundedRect(b, {0, 0}, {64, 32}, 16, Vec4(0, 0, 0, 0.55f));
  paint::roundedRectOutline(b, {0, 0}, {64, 32}, 16, 3, Vec4(1, 1, 1, 0.5f));
}

void barFill(SpriteBitmap& b, Vec4 left, Vec4 right) {
  const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
  paint::linearGradient(b, {0, 0}, {w, 0}, left, right);
  paint::roundedRectGradient(b, {2, 2}, {w - 2, h * 0.5f}, h * 0.25f, Vec4(1, 1, 1, 0.45f), Vec4(1, 1, 1, 0.05f));
  // Has to come last: it trims the gradient and the highlight together to a pill. Sizes come from
  // the bitmap, so the 32 and 24 pixel high fills share this painter.
  paint::maskRoundedRect(b, {0, 0}, {w, h}, h * 0.5f);
}

}  // namespace

void registerUiSprites(engine::SpriteAtlas& atlas) {
  // These three names stand for the whole set. If one is missing, everything below is added.
  if (atlas.contains(kFade) && atlas.contains(kIconCoin) && atlas.contains(kIconTrophy)) return;
  const engine::SpriteBorder btn{kBtnBorder, kBtnBorder, kBtnBorder, kBtnBorder};
  atlas.add(std::string(kFade), 8, 8, [](SpriteBitmap& b) { paint::clear(b, Vec4(0.02f, 0.03f, 0.07f, 1.0f)); });

  struct Style { std::string_view name; Vec4 top, bottom, rim; };
  const Style styles[] = {
      {kBtnGreen, rgb(140, 236, 70), rgb(30, 160, 40), rgb(14, 82, 24)},
      {kBtnOrange, rgb(255, 200, 60), rgb(246, 110, 20), rgb(140, 52, 8)},
      {kBtnBlue, rgb(90, 190, 255), rgb(30, 100, 220), rgb(16, 44, 120)},
      {kBtnPurple, rgb(200, 120, 255), rgb(120, 50, 210), rgb(60, 20, 110)},
      {kBtnRed, rgb(255, 110, 90), rgb(210, 40, 40), rgb(110, 16, 20)},
      {kBtnGrey, rgb(170, 178, 196), rgb(100, 108, 128), rgb(52, 56, 72)},
  };
  for (const Style& s : styles) {
    // The painter keeps its own copy of the style, because the array is gone once this function
    // returns and painting happens later.
    Style c = s;
    atlas.add(std::string(s.name), kBtnSize, kBtnSize, [c](SpriteBitmap& b) { paintButton(b, c.top, c.bottom, c.rim); }, btn);
  }
  atlas.add(std::string(kPanel), kBtnSize, kBtnSize, paintPanel, {48, 48, 48, 48});
  atlas.add(std::string(kChip), 64, 64, paintChip, {30, 30, 30, 30});
  atlas.add(std::string(kTileOn), kBtnSize, kBtnSize, [](SpriteBitmap& b) { paintTile(b, true); }, {36, 36, 36, 36});
  atlas.add(std::string(kTileOff), kBtnSize, kBtnSize, [](SpriteBitmap& b) { paintTile(b, false); }, {36, 36, 36, 36});
  // Each row has a single colour, so 4 pixels of width are enough to stretch across the screen.
  atlas.add(std::string(kShadeTop), 4, 128, [](SpriteBitmap& b) { shade(b, true); });
  atlas.add(std::string(kShadeBottom), 4, 128, [](SpriteBitmap& b) { shade(b, false); });
  atlas.add(std::string(kTitleRoad), 640, 120, titleRoad);
  atlas.add(std::string(kLoadingBg), 360, 640, loadingBg);
  atlas.add(std::string(kLoadingRing), 128, 128, loadingRing);
  atlas.add(std::string(kBarBack), 64, 32, barBack, {16, 16, 16, 16});
  atlas.add(std::string(kBarFill), 256, 32, [](SpriteBitmap& b) { barFill(b, rgb(60, 220, 80), rgb(255, 220, 40)); });
  atlas.add(std::string(kStatFill), 256, 24, [](SpriteBitmap& b) { barFill(b, rgb(255, 170, 30), rgb(255, 90, 30)); });

  using P = void (*)(SpriteBitmap&);
  // The table holds plain function pointers, so a painter fits only if it takes nothing but the
  // bitmap. The chevron also needs a direction and is wrapped in lambdas below.
  struct Icon { std::string_view name; P paint; };
  const Icon icons[] = {
      {kIconPlay, iconPlay},       {kIconCar, iconCar},       {kIconGear, iconGear},     {kIconStar, iconStar},
      {kIconMore, iconMore},       {kIconMusic, iconMusic},   {kIconSound, iconSound},   {kIconVibrate, iconVibrate},
      {kIconTilt, iconTilt},       {kIconArrows, iconArrows}, {kIconBack, iconBack},     {kIconLock, iconLock},
      {kIconCheck, iconCheck},     {kIconVideo, iconVideo},   {kIconFog, iconFog},       {kIconShield, iconShield},
      {kIconWrench, iconWrench},   {kIconOff, iconOff},       {kIconCoin, iconCoin},     {kIconTrophy, iconTrophy},
  };
  for (const Icon& i : icons) atlas.add(std::string(i.name), 128, 128, i.paint);
  atlas.add(std::string(kIconLeft), 128, 128, [](SpriteBitmap& b) { iconChevron(b, false); });
  atlas.add(std::string(kIconRight), 128, 128, [](SpriteBitmap& b) { iconChevron(b, true); });
}

}  // namespace ui_sprites
