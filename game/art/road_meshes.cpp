#include "game/art/road_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"

using engine::Mesh;
using engine::Vec3;
using engine::Vec4;
using engine::meshes::MeshBuilder;

namespace art::road {

namespace {

constexpr float kHalf = kPartLength * 0.5f;

// A small generator of its own: building art never moves the game's shared random
// sequence, so the same seed gives the same race whatever was drawn.
struct Jitter {
  uint32_t s;
  explicit Jitter(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  float next() {  // [0, 1)
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
  float range(float a, float b) { return a + (b - a) * next(); }
};

Vec4 rgb(float r, float g, float b) { return Vec4(r, g, b, 1.0f); }
Vec4 shade(const Vec4& c, float k) { return Vec4(glm::clamp(Vec3(c) * k, Vec3(0.0f), Vec3(1.0f)), c.a); }

// --- palette ---
const Vec4 kAsphalt = rgb(0.23f, 0.24f, 0.27f);
const Vec4 kMarking = rgb(0.96f, 0.96f, 0.92f);
const Vec4 kShoulder = rgb(0.52f, 0.52f, 0.50f);
const Vec4 kRail = rgb(0.80f, 0.82f, 0.86f);
const Vec4 kPost = rgb(0.55f, 0.56f, 0.60f);
const Vec4 kLampHead = rgb(1.0f, 0.95f, 0.72f);
const Vec4 kSeaWall = rgb(0.76f, 0.71f, 0.62f);
const Vec4 kRock = rgb(0.52f, 0.50f, 0.47f);
const Vec4 kSand = rgb(0.94f, 0.85f, 0.62f);
const Vec4 kGrass = rgb(0.45f, 0.72f, 0.32f);
const Vec4 kGrassDark = rgb(0.30f, 0.56f, 0.27f);
const Vec4 kCliff = rgb(0.62f, 0.55f, 0.46f);
const Vec4 kTrunk = rgb(0.55f, 0.40f, 0.26f);
const Vec4 kLeaves = rgb(0.22f, 0.62f, 0.28f);
const Vec4 kPine = rgb(0.16f, 0.44f, 0.26f);
const Vec4 kWhite = rgb(0.96f, 0.95f, 0.91f);
const Vec4 kRoof = rgb(0.82f, 0.32f, 0.24f);
const Vec4 kRed = rgb(0.86f, 0.20f, 0.18f);
const Vec4 kTile = rgb(0.62f, 0.60f, 0.54f);
const Vec4 kWallBand = rgb(0.16f, 0.16f, 0.18f);
const Vec4 kCeiling = rgb(0.22f, 0.22f, 0.25f);
const Vec4 kConcrete = rgb(0.78f, 0.77f, 0.73f);
const Vec4 kTunnelLamp = rgb(1.0f, 0.88f, 0.55f);
const Vec4 kDepth = rgb(0.04f, 0.04f, 0.05f);
const Vec4 kGuideLight = rgb(1.0f, 0.62f, 0.18f);
const Vec4 kFrameLamp = rgb(1.0f, 0.96f, 0.82f);
const Vec4 kHazard = rgb(0.98f, 0.78f, 0.10f);
const Vec4 kHazardDark = rgb(0.10f, 0.10f, 0.11f);

// --- shapes appended to a builder ---

void box(MeshBuilder& b, const Vec3& c, const Vec3& size, const Vec4& col) {
  const Vec3 h = size * 0.5f;
  auto P = [&](float sx, float sy, float sz) { return c + Vec3(sx * h.x, sy * h.y, sz * h.z); };
  b.quad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), col, Vec3(0, 0, -1));
  b.quad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), col, Vec3(0, 0, 1));
  b.quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), shade(col, 0.92f), Vec3(1, 0, 0));
  b.quad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), shade(col, 0.92f), Vec3(-1, 0, 0));
  b.quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), col, Vec3(0, 1, 0));
}

// A horizontal rectangle facing up.
void flat(MeshBuilder& b, float x0, float x1, float z0, float z1, float y, const Vec4& col) {
  b.quad(Vec3(x0, y, z0), Vec3(x0, y, z1), Vec3(x1, y, z1), Vec3(x1, y, z0), col, Vec3(0, 1, 0));
}

// An irregular low-poly boulder: a jittered octahedron.
void rock(MeshBuilder& b, const Vec3& c, float r, const Vec4& col, Jitter& j) {
  // Every draw is a statement of its own, in a fixed order (last coordinate first, as the
  // first builds drew them): call arguments are evaluated in an order each compiler picks,
  // and the same seed must build the same coast in the browser too.
  const float topZ = j.range(-0.2f, 0.2f), topY = j.range(0.6f, 1.0f), topX = j.range(-0.2f, 0.2f);
  const Vec3 top = c + Vec3(topX * r, r * topY, topZ * r);
  const Vec3 bottom = c + Vec3(0, -r * 0.6f, 0);
  std::array<Vec3, 4> ring;
  for (int i = 0; i < 4; ++i) {
    const float a = (static_cast<float>(i) + j.range(-0.2f, 0.2f)) * engine::kPi * 0.5f;
    const float rr = r * j.range(0.75f, 1.2f);
    ring[i] = c + Vec3(std::cos(a) * rr, j.range(-0.15f, 0.2f) * r, std::sin(a) * rr);
  }
  for (int i = 0; i < 4; ++i) {
    const Vec3& p = ring[i];
    const Vec3& q = ring[(i + 1) % 4];
    const Vec3 mid = (p + q) * 0.5f - c;
    b.triangle(top, p, q, shade(col, j.range(0.9f, 1.1f)), mid + Vec3(0, r * 0.5f, 0));
    b.triangle(bottom, p, q, shade(col, 0.8f), mid - Vec3(0, r * 0.5f, 0));
  }
}

// A cone of `sides` faces standing on `base`.
void cone(MeshBuilder& b, const Vec3& base, float radius, float height, int sides, const Vec4& col) {
  const Vec3 tip = base + Vec3(0, height, 0);
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(sides);
    const float a1 = 2.0f * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
    const Vec3 p = base + Vec3(std::cos(a0) * radius, 0, std::sin(a0) * radius);
    const Vec3 q = base + Vec3(std::cos(a1) * radius, 0, std::sin(a1) * radius);
    b.triangle(tip, p, q, shade(col, 0.85f + 0.15f * std::cos(a0 - 0.8f)), (p + q) * 0.5f - base);
    b.triangle(base, q, p, shade(col, 0.6f), Vec3(0, -1, 0));
  }
}

// A prism of `sides` faces from y0 to y1 (lighthouse tower, tree trunks).
void prism(MeshBuilder& b, const Vec3& base, float r0, float r1, float height, int sides, const Vec4& col) {
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(sides);
    const float a1 = 2.0f * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
    const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    const Vec3 up(0, height, 0);
    b.quad(base + d0 * r0, base + up + d0 * r1, base + up + d1 * r1, base + d1 * r0,
           shade(col, 0.85f + 0.15f * std::cos(a0 - 0.8f)), d0 + d1);
  }
  const Vec3 top = base + Vec3(0, height, 0);
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(sides);
    const float a1 = 2.0f * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
    b.triangle(top, top + Vec3(std::cos(a0), 0, std::sin(a0)) * r1, top + Vec3(std::cos(a1), 0, std::sin(a1)) * r1, col,
               Vec3(0, 1, 0));
  }
}

void pine(MeshBuilder& b, const Vec3& base, float h, Jitter& j) {
  box(b, base + Vec3(0, h * 0.12f, 0), Vec3(0.4f, h * 0.24f, 0.4f), kTrunk);
  const Vec4 col = shade(kPine, j.range(0.85f, 1.15f));
  cone(b, base + Vec3(0, h * 0.2f, 0), h * 0.32f, h * 0.55f, 6, col);
  cone(b, base + Vec3(0, h * 0.5f, 0), h * 0.23f, h * 0.5f, 6, shade(col, 1.08f));
}

void palm(MeshBuilder& b, const Vec3& base, float h, Jitter& j) {
  // A trunk of leaning segments and a crown of drooping leaves.
  Vec3 p = base;
  const float leanZ = j.range(-0.2f, 0.2f), leanX = j.range(-0.25f, 0.25f);
  const Vec3 lean(leanX, 1.0f, leanZ);
  const int segments = 5;
  for (int i = 0; i < segments; ++i) {
    const Vec3 q = p + glm::normalize(lean + Vec3(0.06f * static_cast<float>(i), 0, 0)) * (h / segments);
    prism(b, p, 0.22f - 0.02f * static_cast<float>(i), 0.2f - 0.02f * static_cast<float>(i), q.y - p.y, 5,
          shade(kTrunk, i % 2 ? 0.9f : 1.05f));
    p = Vec3(q.x, q.y, q.z);
  }
  const int leaves = 7;
  for (int i = 0; i < leaves; ++i) {
    const float a = 2.0f * engine::kPi * (static_cast<float>(i) + j.range(-0.2f, 0.2f)) / leaves;
    const Vec3 d(std::cos(a), 0, std::sin(a));
    const Vec3 side(-d.z, 0, d.x);
    const Vec3 mid = p + d * 1.6f + Vec3(0, 0.35f, 0);
    const Vec3 tip = p + d * 3.2f + Vec3(0, -1.0f, 0);
    const Vec4 col = shade(kLeaves, j.range(0.85f, 1.15f));
    b.triangle(p, mid + side * 0.55f, mid - side * 0.55f, col, Vec3(0, 1, 0));
    b.triangle(mid + side * 0.55f, tip, mid - side * 0.55f, shade(col, 0.9f), Vec3(0, 1, 0));
  }
}

void house(MeshBuilder& b, const Vec3& base, Jitter& j) {
  const float w = j.range(5.0f, 7.0f), d = j.range(6.0f, 8.0f), h = j.range(3.2f, 4.0f);
  box(b, base + Vec3(0, h * 0.5f, 0), Vec3(w, h, d), kWhite);
  // A gable roof running along z.
  const float y0 = base.y + h, y1 = y0 + 2.2f, x0 = base.x - w * 0.5f - 0.4f, x1 = base.x + w * 0.5f + 0.4f;
  const float z0 = base.z - d * 0.5f - 0.4f, z1 = base.z + d * 0.5f + 0.4f, xm = base.x;
  b.quad(Vec3(x0, y0, z0), Vec3(xm, y1, z0), Vec3(xm, y1, z1), Vec3(x0, y0, z1), kRoof, Vec3(-1, 1, 0));
  b.quad(Vec3(x1, y0, z0), Vec3(xm, y1, z0), Vec3(xm, y1, z1), Vec3(x1, y0, z1), shade(kRoof, 0.85f), Vec3(1, 1, 0));
  b.triangle(Vec3(x0 + 0.4f, y0, z0 + 0.4f), Vec3(xm, y1, z0 + 0.4f), Vec3(x1 - 0.4f, y0, z0 + 0.4f), kWhite, Vec3(0, 0, -1));
  b.triangle(Vec3(x0 + 0.4f, y0, z1 - 0.4f), Vec3(xm, y1, z1 - 0.4f), Vec3(x1 - 0.4f, y0, z1 - 0.4f), kWhite, Vec3(0, 0, 1));
  // Windows and a door on the side facing the road.
  const Vec4 glass = rgb(0.35f, 0.55f, 0.75f);
  const float xf = base.x - w * 0.5f - 0.02f;
  b.quad(Vec3(xf, base.y + 1.4f, base.z - 2.2f), Vec3(xf, base.y + 2.5f, base.z - 2.2f),
         Vec3(xf, base.y + 2.5f, base.z - 1.0f), Vec3(xf, base.y + 1.4f, base.z - 1.0f), glass, Vec3(-1, 0, 0));
  b.quad(Vec3(xf, base.y + 1.4f, base.z + 1.0f), Vec3(xf, base.y + 2.5f, base.z + 1.0f),
         Vec3(xf, base.y + 2.5f, base.z + 2.2f), Vec3(xf, base.y + 1.4f, base.z + 2.2f), glass, Vec3(-1, 0, 0));
}

void lighthouse(MeshBuilder& b, const Vec3& base, Jitter& j) {
  rock(b, base + Vec3(0, -0.5f, 0), 5.0f, kRock, j);
  rock(b, base + Vec3(3.5f, -1.0f, 2.0f), 3.0f, kRock, j);
  const int bands = 5;
  const float bandH = 3.0f;
  for (int i = 0; i < bands; ++i) {
    const float r0 = 2.2f - 0.22f * static_cast<float>(i), r1 = 2.2f - 0.22f * static_cast<float>(i + 1);
    prism(b, base + Vec3(0, 2.0f + bandH * static_cast<float>(i), 0), r0, r1, bandH, 8, i % 2 ? kRed : kWhite);
  }
  const Vec3 top = base + Vec3(0, 2.0f + bandH * bands, 0);
  box(b, top + Vec3(0, 0.15f, 0), Vec3(3.2f, 0.3f, 3.2f), kPost);
  prism(b, top + Vec3(0, 0.3f, 0), 0.9f, 0.9f, 1.4f, 8, kLampHead);
  cone(b, top + Vec3(0, 1.7f, 0), 1.3f, 1.3f, 8, kRed);
}

// A flat cut into strips along z, so that a shade that changes along z can follow it.
void flatStrips(MeshBuilder& b, float x0, float x1, float z0, float z1, float y, const Vec4& col, float step) {
  for (float z = z0; z < z1 - 1e-3f; z += step) flat(b, x0, x1, z, std::min(z + step, z1), y, col);
}

// The inner face of the tunnel's raised kerbs.
constexpr float kKerbX = kPavedHalfWidth + 0.45f;

// Along-z resolution of the tunnel's surfaces, fine enough for the light at its mouths.
constexpr float kTunnelStrip = 2.5f;

// --- the road surface shared by both kinds of part ---

void roadSurface(MeshBuilder& b, bool tunnel) {
  const float strip = tunnel ? kTunnelStrip : kPartLength;
  flatStrips(b, -kPavedHalfWidth, kPavedHalfWidth, -kHalf, kHalf, 0.0f, kAsphalt, strip);
  // Dashed lane lines: 4 units of paint in every 10, so the parts join seamlessly.
  for (int lane = 1; lane <= 4; ++lane) {
    const float x = (static_cast<float>(lane) - 2.5f) * kLaneWidth;
    for (int k = 0; k < 10; ++k) {
      const float z0 = -kHalf + 10.0f * static_cast<float>(k) + 3.0f;
      flat(b, x - 0.08f, x + 0.08f, z0, z0 + 4.0f, 0.02f, kMarking);
    }
  }
  // Solid edge lines.
  for (float s : {-1.0f, 1.0f}) {
    const float x = s * (kPavedHalfWidth - 0.3f);
    flatStrips(b, x - 0.1f, x + 0.1f, -kHalf, kHalf, 0.02f, kMarking, strip);
  }
  for (float s : {-1.0f, 1.0f}) {
    const float x0 = s * kPavedHalfWidth, x1 = s * kShoulderHalfWidth;
    if (!tunnel) {
      flat(b, std::min(x0, x1), std::max(x0, x1), -kHalf, kHalf, 0.0f, kShoulder);
    } else {
      // A raised walkway along each wall.
      const float xc = s * kKerbX;
      flatStrips(b, std::min(x0, xc), std::max(x0, xc), -kHalf, kHalf, 0.0f, shade(kAsphalt, 1.1f), strip);
      const float kerbWidth = kShoulderHalfWidth - kKerbX;
      for (float z = -kHalf; z < kHalf - 1e-3f; z += 2.0f * strip)
        box(b, Vec3(s * (kKerbX + kerbWidth * 0.5f), 0.15f, z + strip),
            Vec3(kerbWidth, 0.3f, 2.0f * strip), shade(kConcrete, 0.6f));
    }
  }
}

// --- open road ---

void rails(MeshBuilder& b) {
  for (float s : {-1.0f, 1.0f}) {
    const float x = s * (kShoulderHalfWidth + 0.15f);
    for (int k = 0; k < 25; ++k) box(b, Vec3(x, 0.45f, -kHalf + 2.0f + 4.0f * static_cast<float>(k)), Vec3(0.14f, 0.9f, 0.14f), kPost);
    box(b, Vec3(x - s * 0.1f, 0.72f, 0.0f), Vec3(0.08f, 0.34f, kPartLength), kRail);
  }
}

void streetLamps(MeshBuilder& b) {
  for (float z : {-25.0f, 25.0f}) {
    const float x = kShoulderHalfWidth - 0.5f;
    box(b, Vec3(x, 3.6f, z), Vec3(0.22f, 7.2f, 0.22f), kPost);
    box(b, Vec3(x - 1.2f, 7.1f, z), Vec3(2.4f, 0.15f, 0.15f), kPost);
    box(b, Vec3(x - 2.3f, 6.95f, z), Vec3(0.9f, 0.22f, 0.45f), kLampHead);
  }
}

// Height of the coast on the right at x (beyond the rail), before jitter.
float coastProfile(float x) {
  static const float xs[] = {12.2f, 16.0f, 24.0f, 34.0f, 50.0f, 80.0f, 140.0f};
  static const float ys[] = {0.0f, 0.4f, 2.6f, 7.5f, 13.0f, 17.0f, 20.0f};
  if (x <= xs[0]) return ys[0];
  for (int i = 1; i < 7; ++i)
    if (x <= xs[i]) return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
  return ys[6];
}

void coast(MeshBuilder& b, int variant, Jitter& j) {
  static const float xs[] = {12.2f, 16.0f, 24.0f, 34.0f, 50.0f, 80.0f, 140.0f};
  constexpr int nx = 7, nz = 5;
  float h[nx][nz];
  for (int ix = 0; ix < nx; ++ix)
    for (int iz = 0; iz < nz; ++iz) {
      // The ends of a part are the same in every variant, so any two parts join.
      const bool edge = iz == 0 || iz == nz - 1 || ix == 0;
      const float amp = ix < 2 ? 0.3f : (ix < 4 ? 2.0f : 4.0f);
      h[ix][iz] = coastProfile(xs[ix]) + (edge ? 0.0f : j.range(-amp, amp) + (variant == 2 ? amp * 0.6f : 0.0f));
    }
  for (int ix = 0; ix + 1 < nx; ++ix)
    for (int iz = 0; iz + 1 < nz; ++iz) {
      const float z0 = -kHalf + 25.0f * static_cast<float>(iz), z1 = z0 + 25.0f;
      const Vec3 a(xs[ix], h[ix][iz], z0), bq(xs[ix], h[ix][iz + 1], z1), c(xs[ix + 1], h[ix + 1][iz + 1], z1),
          d(xs[ix + 1], h[ix + 1][iz], z0);
      auto colourFor = [&](const Vec3& p, const Vec3& q, const Vec3& r) {
        const Vec3 n = glm::normalize(glm::cross(q - p, r - p));
        const float steep = 1.0f - std::fabs(n.y);
        const float height = (p.y + q.y + r.y) / 3.0f;
        Vec4 col = height < 1.0f ? kGrass : (steep > 0.35f ? kCliff : kGrassDark);
        return shade(col, j.range(0.92f, 1.08f));
      };
      b.triangle(a, bq, c, colourFor(a, bq, c), Vec3(-0.3f, 1, 0));
      b.triangle(a, c, d, colourFor(a, c, d), Vec3(-0.3f, 1, 0));
    }
  // Trees on the slopes.
  const int trees = 6 + variant;
  for (int i = 0; i < trees; ++i) {
    const float x = j.range(22.0f, 60.0f), z = j.range(-45.0f, 45.0f);
    pine(b, Vec3(x, coastProfile(x) - 0.3f, z), j.range(4.0f, 7.5f), j);
  }
}

void seaSide(MeshBuilder& b, int variant, Jitter& j) {
  const float x0 = -(kShoulderHalfWidth + 0.3f), x1 = x0 - 0.9f, bottom = kSeaLevel - 1.5f;
  // The sea wall: a coping along the rail and its face down into the water.
  flat(b, x1, x0, -kHalf, kHalf, 0.0f, kSeaWall);
  b.quad(Vec3(x1, 0.0f, -kHalf), Vec3(x1, 0.0f, kHalf), Vec3(x1, bottom, kHalf), Vec3(x1, bottom, -kHalf),
         shade(kSeaWall, 0.85f), Vec3(-1, 0, 0));
  const bool beach = variant == 1 || variant == 3;
  if (beach) {
    // Sand from the foot of the wall down under the water line.
    const float xb = x1 - 20.0f;
    b.quad(Vec3(x1, kSeaLevel + 0.8f, -kHalf), Vec3(x1, kSeaLevel + 0.8f, kHalf), Vec3(xb, kSeaLevel - 0.6f, kHalf),
           Vec3(xb, kSeaLevel - 0.6f, -kHalf), kSand, Vec3(0, 1, 0));
    for (int i = 0; i < 3; ++i) {
      const float r = j.range(0.6f, 1.3f), z = j.range(-40.0f, 40.0f), x = j.range(xb + 3.0f, x1 - 3.0f);
      rock(b, Vec3(x, kSeaLevel + 0.2f, z), r, kRock, j);
    }
  } else {
    // Boulders piled against the wall.
    for (int i = 0; i < 16; ++i) {
      const float tone = j.range(0.9f, 1.15f), r = j.range(1.0f, 1.9f), dz = j.range(-1.0f, 1.0f);
      const float dy = j.range(-0.2f, 0.6f), dx = j.range(0.5f, 4.0f);
      rock(b, Vec3(x1 - dx, kSeaLevel + dy, -46.5f + 6.2f * static_cast<float>(i) + dz), r, shade(kRock, tone), j);
    }
  }
  if (variant == 3) lighthouse(b, Vec3(-48.0f, kSeaLevel, 10.0f), j);
  if (variant == 0 || variant == 2) {
    // Small rocky islets offshore.
    const float r = j.range(2.0f, 4.0f), z = j.range(-30.0f, 30.0f), x = j.range(-60.0f, -35.0f);
    rock(b, Vec3(x, kSeaLevel, z), r, kRock, j);
  }
}

void dressing(MeshBuilder& b, int variant, Jitter& j) {
  switch (variant) {
    case 0:
      for (float z : {-38.0f, -12.0f, 14.0f, 40.0f}) {
        const float h = j.range(5.5f, 7.0f), dz = j.range(-3.0f, 3.0f), x = j.range(13.5f, 15.5f);
        palm(b, Vec3(x, 0.2f, z + dz), h, j);
      }
      break;
    case 1:
      house(b, Vec3(21.0f, coastProfile(21.0f) - 0.2f, 8.0f), j);
      palm(b, Vec3(14.5f, 0.2f, -30.0f), 6.0f, j);
      break;
    case 2: {
      // A roadside billboard.
      const float x = 17.0f, y = coastProfile(17.0f);
      box(b, Vec3(x, y + 2.5f, -10.0f), Vec3(0.3f, 5.0f, 0.3f), kPost);
      box(b, Vec3(x, y + 2.5f, -4.0f), Vec3(0.3f, 5.0f, 0.3f), kPost);
      box(b, Vec3(x - 0.2f, y + 5.5f, -7.0f), Vec3(0.25f, 3.2f, 9.0f), rgb(0.98f, 0.78f, 0.22f));
      box(b, Vec3(x - 0.35f, y + 5.5f, -7.0f), Vec3(0.05f, 1.2f, 6.0f), rgb(0.85f, 0.25f, 0.2f));
      for (int i = 0; i < 5; ++i) {
        const float r = j.range(0.5f, 0.9f), z = j.range(-45.0f, 45.0f), bushX = j.range(14.0f, 18.0f);
        rock(b, Vec3(bushX, 0.3f, z), r, kLeaves, j);
      }
      break;
    }
    default:
      palm(b, Vec3(14.0f, 0.2f, 20.0f), 6.5f, j);
      palm(b, Vec3(15.0f, 0.2f, 26.0f), 5.5f, j);
      break;
  }
}

// --- tunnel ---

// The outer hill over the tube, seen from the open road and from the sea.
float shellY(float x) {
  static const float xs[] = {-34.0f, -16.0f, -9.0f, 4.0f, 20.0f, 42.0f, 80.0f, 140.0f};
  static const float ys[] = {kSeaLevel - 1.0f, 5.0f, 11.0f, 16.0f, 19.0f, 15.0f, 17.0f, 20.0f};
  if (x <= xs[0]) return ys[0];
  for (int i = 1; i < 8; ++i)
    if (x <= xs[i]) return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
  return ys[7];
}
constexpr float kShellXs[] = {-34.0f, -16.0f, -9.0f, 4.0f, 20.0f, 42.0f, 80.0f, 140.0f};

// Which tunnel piece a tube is: the light along it changes only near a mouth.
enum class TubeKind { Plain, Entrance, Exit };

float smooth01(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The road inside is a darker shade of the open road's surface, drawn with the same
// material, so that wherever the two meet they read as one surface.
constexpr float kTunnelRoadShade = 0.72f;
// Just inside the entrance, in the portal's shadow, darker still: seen from the open road
// the mouth is a dark opening.
constexpr float kMouthShadow = 0.28f;

// Shade of the road surface at z along a tube (1: as the open road).
float roadShade(TubeKind kind, float z) {
  switch (kind) {
    case TubeKind::Entrance: {
      const float in = z + kHalf;  // distance in from the mouth
      if (in < 5.0f) return glm::mix(1.0f, kMouthShadow, smooth01(0.0f, 5.0f, in));
      return glm::mix(kMouthShadow, kTunnelRoadShade, smooth01(5.0f, 45.0f, in));
    }
    case TubeKind::Exit:  // daylight spills in and meets the open road at full strength
      return glm::mix(1.0f, kTunnelRoadShade, smooth01(0.0f, 35.0f, kHalf - z));
    case TubeKind::Plain:
      break;
  }
  return kTunnelRoadShade;
}

// Shade of the tube's inside at z (1: lit by its lamps alone).
float insideShade(TubeKind kind, float z) {
  switch (kind) {
    case TubeKind::Entrance: return glm::mix(0.3f, 1.0f, smooth01(0.0f, 40.0f, z + kHalf));
    case TubeKind::Exit: return glm::mix(1.9f, 1.0f, smooth01(0.0f, 40.0f, kHalf - z));
    case TubeKind::Plain: break;
  }
  return 1.0f;
}

// Scales the colour of every vertex from `first` on by k(z) of its position.
template <typename Shade>
void shadeAlongZ(Mesh& m, size_t first, Shade k) {
  for (size_t i = first; i < m.vertices.size(); ++i) {
    Vec4& c = m.vertices[i].color;
    c = Vec4(glm::min(Vec3(c) * k(m.vertices[i].position.z), Vec3(1.0f)), c.a);
  }
}

// The tube's inside, unlit with its lighting in the vertex colours: no sun reaches in,
// only the lamps, and the tunnel light level darkens it further.
void tubeInside(MeshBuilder& b, int variant) {
  const float W = kShoulderHalfWidth;
  // Tiled walls in ten bays, a dark band at the bottom; each bay brightest under its lamp.
  for (float s : {-1.0f, 1.0f}) {
    const Vec3 in(-s, 0, 0);
    for (int k = 0; k < 10; ++k) {
      const float z0 = -kHalf + 10.0f * static_cast<float>(k), z1 = z0 + 10.0f;
      const Vec4 tile = shade(kTile, (k + variant) % 2 ? 0.92f : 1.0f);
      b.quad(Vec3(s * W, 0.3f, z0), Vec3(s * W, 1.3f, z0), Vec3(s * W, 1.3f, z1), Vec3(s * W, 0.3f, z1), kWallBand, in);
      b.quad(Vec3(s * W, 1.3f, z0), Vec3(s * W, kWallHeight, z0), Vec3(s * W, kWallHeight, z1), Vec3(s * W, 1.3f, z1), tile, in);
      b.quad(Vec3(s * W, kWallHeight, z0), Vec3(s * kRoofHalfWidth, kRoofHeight, z0), Vec3(s * kRoofHalfWidth, kRoofHeight, z1),
             Vec3(s * W, kWallHeight, z1), kCeiling, Vec3(-s, -1, 0));
    }
  }
  for (int k = 0; k < 10; ++k) {
    const float z0 = -kHalf + 10.0f * static_cast<float>(k), z1 = z0 + 10.0f;
    b.quad(Vec3(-kRoofHalfWidth, kRoofHeight, z0), Vec3(-kRoofHalfWidth, kRoofHeight, z1), Vec3(kRoofHalfWidth, kRoofHeight, z1),
           Vec3(kRoofHalfWidth, kRoofHeight, z0), shade(kCeiling, 0.75f), Vec3(0, -1, 0));
  }
}

// The lamps along both slopes of the ceiling, and the amber guide lights in the faces of
// both kerbs that lead the eye into the tube (the race camera's view is narrow: the kerbs
// are in it, the walls mostly are not).
void tubeLamps(MeshBuilder& b) {
  const float W = kShoulderHalfWidth;
  for (float s : {-1.0f, 1.0f})
    for (int k = 0; k < 10; ++k) {
      const float x = s * (W + kRoofHalfWidth) * 0.5f, y = (kWallHeight + kRoofHeight) * 0.5f;
      box(b, Vec3(x - s * 0.12f, y - 0.12f, -kHalf + 5.0f + 10.0f * static_cast<float>(k)), Vec3(0.3f, 0.2f, 3.2f), kTunnelLamp);
    }
  for (float s : {-1.0f, 1.0f})
    for (int k = 0; k < 20; ++k)
      box(b, Vec3(s * (kKerbX - 0.03f), 0.15f, -kHalf + 2.5f + 5.0f * static_cast<float>(k)), Vec3(0.08f, 0.14f, 0.8f),
          kGuideLight);
}

// The hill over the tube, lit by the sun.
void tubeHill(MeshBuilder& b, int variant) {
  Jitter j(static_cast<uint32_t>(100 + variant));
  constexpr int nz = 5;
  constexpr int nx = sizeof(kShellXs) / sizeof(kShellXs[0]);
  float h[nx][nz];
  for (int ix = 0; ix < nx; ++ix)
    for (int iz = 0; iz < nz; ++iz) {
      const bool edge = iz == 0 || iz == nz - 1 || ix == 0;
      h[ix][iz] = shellY(kShellXs[ix]) + (edge ? 0.0f : j.range(-2.0f, 2.0f));
    }
  for (int ix = 0; ix + 1 < nx; ++ix)
    for (int iz = 0; iz + 1 < nz; ++iz) {
      const float z0 = -kHalf + 25.0f * static_cast<float>(iz), z1 = z0 + 25.0f;
      const Vec3 a(kShellXs[ix], h[ix][iz], z0), q(kShellXs[ix], h[ix][iz + 1], z1), c(kShellXs[ix + 1], h[ix + 1][iz + 1], z1),
          d(kShellXs[ix + 1], h[ix + 1][iz], z0);
      const Vec4 col = ix == 0 ? kCliff : shade((ix + iz) % 3 == 0 ? kGrassDark : kGrass, j.range(0.9f, 1.05f));
      b.triangle(a, q, c, col, Vec3(0, 1, 0));
      b.triangle(a, c, d, col, Vec3(0, 1, 0));
    }
}

// The opening's top edge at x (the tube's cross-section), for |x| <= the wall.
float openingTop(float x) {
  const float ax = std::fabs(x);
  if (ax <= kRoofHalfWidth) return kRoofHeight;
  return kWallHeight + (kRoofHeight - kWallHeight) * (kShoulderHalfWidth - ax) / (kShoulderHalfWidth - kRoofHalfWidth);
}

// A portal in a hillside at z = face, facing `dir` (-1: towards -z, +1: towards +z); the
// rock behind it slopes back onto the hill over the tube.
void portal(MeshBuilder& b, float face, float dir, Jitter& j) {
  const float W = kShoulderHalfWidth;
  static const float xs[] = {-34.0f, -22.0f, -W, -kRoofHalfWidth, kRoofHalfWidth, W, 24.0f, 42.0f, 80.0f};
  constexpr int n = sizeof(xs) / sizeof(xs[0]);
  float ridge[n];
  for (int i = 0; i < n; ++i) {
    const float bump = std::max(0.0f, 9.0f - std::fabs(xs[i] - 8.0f) * 0.18f);
    ridge[i] = shellY(xs[i]) + bump + (i == 0 ? 0.0f : j.range(-1.0f, 1.0f));
  }
  const Vec3 out(0, 0, dir);
  const float bottom = kSeaLevel - 1.5f;
  for (int i = 0; i + 1 < n; ++i) {
    const float x0 = xs[i], x1 = xs[i + 1];
    const bool overOpening = x0 >= -W - 1e-3f && x1 <= W + 1e-3f;
    const float b0 = overOpening ? openingTop(x0) : (x0 < 0 ? bottom : 0.0f);
    const float b1 = overOpening ? openingTop(x1) : (x1 < 0 ? bottom : 0.0f);
    const Vec4 col = shade(kCliff, j.range(0.88f, 1.05f));
    b.quad(Vec3(x0, b0, face), Vec3(x0, ridge[i], face), Vec3(x1, ridge[i + 1], face), Vec3(x1, b1, face), col, out);
    // The rock's top, sloping back from the ridge onto the hill.
    const float back = face - dir * 40.0f;
    b.quad(Vec3(x0, ridge[i], face), Vec3(x0, shellY(x0), back), Vec3(x1, shellY(x1), back), Vec3(x1, ridge[i + 1], face),
           shade(kGrassDark, j.range(0.9f, 1.1f)), Vec3(0, 1, dir));
  }
  // A concrete frame round the opening, standing a little proud of the rock.
  const float zf = face + dir * 0.6f, t = 1.3f;
  const float yt = kRoofHeight + t;
  for (float s : {-1.0f, 1.0f}) {
    b.quad(Vec3(s * W, 0, zf), Vec3(s * W, kWallHeight, zf), Vec3(s * (W + t), kWallHeight + 0.4f, zf), Vec3(s * (W + t), 0, zf),
           kConcrete, out);
    b.quad(Vec3(s * W, kWallHeight, zf), Vec3(s * kRoofHalfWidth, kRoofHeight, zf), Vec3(s * (kRoofHalfWidth + 0.5f), yt, zf),
           Vec3(s * (W + t), kWallHeight + 0.4f, zf), kConcrete, out);
    // The frame's inner and outer sides close it against the rock.
    b.quad(Vec3(s * (W + t), 0, face), Vec3(s * (W + t), kWallHeight + 0.4f, face), Vec3(s * (W + t), kWallHeight + 0.4f, zf),
           Vec3(s * (W + t), 0, zf), shade(kConcrete, 0.85f), Vec3(s, 0, 0));
  }
  b.quad(Vec3(-kRoofHalfWidth, kRoofHeight, zf), Vec3(-kRoofHalfWidth - 0.5f, yt, zf), Vec3(kRoofHalfWidth + 0.5f, yt, zf),
         Vec3(kRoofHalfWidth, kRoofHeight, zf), kConcrete, out);
  b.quad(Vec3(-kRoofHalfWidth - 0.5f, yt, face), Vec3(-kRoofHalfWidth - 0.5f, yt, zf), Vec3(kRoofHalfWidth + 0.5f, yt, zf),
         Vec3(kRoofHalfWidth + 0.5f, yt, face), shade(kConcrete, 1.05f), Vec3(0, 1, 0));
  // A name plate over the opening.
  box(b, Vec3(0, kRoofHeight + 2.4f, zf + dir * 0.1f), Vec3(7.0f, 1.1f, 0.2f), rgb(0.15f, 0.42f, 0.3f));
  box(b, Vec3(0, kRoofHeight + 2.4f, zf + dir * 0.22f), Vec3(5.6f, 0.35f, 0.05f), kWhite);
  // Yellow and black warning bands slanting across the frame's feet: the race camera sees
  // the portal first from low down and far off, and the bands mark the mouth's edges.
  const float zs = zf + dir * 0.03f, band = 0.5f, rise = 0.45f;
  for (float s : {-1.0f, 1.0f})
    for (int i = 0; i < 7; ++i) {
      const float y0 = band * static_cast<float>(i);
      b.quad(Vec3(s * W, y0, zs), Vec3(s * W, y0 + band, zs), Vec3(s * (W + t), y0 + band + rise, zs),
             Vec3(s * (W + t), y0 + rise, zs), i % 2 ? kHazardDark : kHazard, out);
    }
}

// Yellow and black blocks on the kerbs' first units at a mouth, where the narrow race
// view sees them before it sees the frame.
void mouthKerbs(MeshBuilder& b, float face, float dir) {
  const float kerbWidth = kShoulderHalfWidth - kKerbX;
  for (float s : {-1.0f, 1.0f})
    for (int i = 0; i < 6; ++i)
      box(b, Vec3(s * (kKerbX + kerbWidth * 0.5f), 0.16f, face - dir * (0.5f + static_cast<float>(i))),
          Vec3(kerbWidth + 0.04f, 0.34f, 1.0f), i % 2 ? kHazardDark : kHazard);
}

// A row of lamps round the portal's opening, on the frame's face.
void portalLamps(MeshBuilder& b, float face, float dir) {
  const float W = kShoulderHalfWidth, zl = face + dir * 0.68f;
  auto lamp = [&](float x, float y) { box(b, Vec3(x, y, zl), Vec3(0.32f, 0.32f, 0.1f), kFrameLamp); };
  for (float s : {-1.0f, 1.0f}) {
    for (float y = 3.9f; y < kWallHeight; y += 0.9f) lamp(s * (W + 0.3f), y);
    for (int i = 0; i <= 4; ++i) {
      const float f = static_cast<float>(i) / 4.0f;
      lamp(s * (glm::mix(W, kRoofHalfWidth, f) + 0.3f), glm::mix(kWallHeight, kRoofHeight, f) + 0.35f);
    }
  }
  for (float x = -kRoofHalfWidth + 1.2f; x < kRoofHalfWidth - 0.6f; x += 1.2f) lamp(x, kRoofHeight + 0.35f);
}

std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m) {
  m->recalculateBounds();
  return m;
}

}  // namespace

std::shared_ptr<Mesh> seaRoadPart(int variant) {
  variant = ((variant % 4) + 4) % 4;
  auto m = std::make_shared<Mesh>("SeaRoadPart_0" + std::to_string(variant + 1));
  MeshBuilder b(*m);
  Jitter j(static_cast<uint32_t>(variant + 1));
  roadSurface(b, false);
  rails(b);
  streetLamps(b);
  coast(b, variant, j);
  seaSide(b, variant, j);
  dressing(b, variant, j);
  return finish(m);
}

namespace {
// Sub-mesh 0 the inside, 1 the lamps, 2 the hill (and the portal of a mouth), 3 the road.
std::shared_ptr<Mesh> tubePart(std::string name, int variant, TubeKind kind) {
  auto m = std::make_shared<Mesh>(std::move(name));
  MeshBuilder b(*m);
  const float dir = kind == TubeKind::Entrance ? -1.0f : 1.0f;
  size_t first = m->vertices.size();
  tubeInside(b, variant);
  shadeAlongZ(*m, first, [kind](float z) { return insideShade(kind, z); });

  m->beginSubMesh();
  tubeLamps(b);
  if (kind != TubeKind::Plain) portalLamps(b, dir * kHalf, dir);

  m->beginSubMesh();
  tubeHill(b, variant);
  if (kind != TubeKind::Plain) {
    Jitter j(dir < 0 ? 7u : 11u);
    portal(b, dir * kHalf, dir, j);
    mouthKerbs(b, dir * kHalf, dir);
  }

  m->beginSubMesh();
  first = m->vertices.size();
  roadSurface(b, true);
  shadeAlongZ(*m, first, [kind](float z) { return roadShade(kind, z); });
  return finish(m);
}
}  // namespace

std::shared_ptr<Mesh> tunnelPart(int variant) {
  variant = ((variant % 4) + 4) % 4;
  return tubePart("Tunnel_0" + std::to_string(variant + 1), variant, TubeKind::Plain);
}

std::shared_ptr<Mesh> tunnelEntrance() { return tubePart("RuKou", 0, TubeKind::Entrance); }
std::shared_ptr<Mesh> tunnelExit() { return tubePart("ChuKou", 0, TubeKind::Exit); }

std::shared_ptr<Mesh> tunnelDepth() {
  auto m = std::make_shared<Mesh>("TunnelDepth");
  MeshBuilder b(*m);
  const float W = kShoulderHalfWidth;
  const Vec3 out(0, 0, -1);
  b.quad(Vec3(-W, 0, 0), Vec3(-W, kWallHeight, 0), Vec3(W, kWallHeight, 0), Vec3(W, 0, 0), kDepth, out);
  b.quad(Vec3(-W, kWallHeight, 0), Vec3(-kRoofHalfWidth, kRoofHeight, 0), Vec3(kRoofHalfWidth, kRoofHeight, 0),
         Vec3(W, kWallHeight, 0), kDepth, out);
  return finish(m);
}

}  // namespace art::road
