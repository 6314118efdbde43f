/*
 * Builds the scenery around the road: its materials, a cloud texture, and meshes for the sky, sea,
 * mountains, islands and a seagull. The landscape pieces go through one helper that emits
 * flat-shaded triangles and turns each to a wanted side, while the bird uses the mesh builder and
 * assigns bones afterwards. Variation comes from a small generator local to each builder, so equal
 * arguments give equal meshes, provided the order of the draws is kept. Sea and islands share the
 * sea level from the road meshes, so they fit together when placed at the same height.
 */
#include "game/art/road_scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"
#include "game/art/road_meshes.h"

using engine::Material;
using engine::Mesh;
using engine::Texture;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::meshes::MeshBuilder;

namespace art::road {

namespace {

// Art never draws from the game's shared random generator.
struct Jitter {
  // The whole state of the generator; unsigned arithmetic wraps on purpose, so overflow is part of
  // the sequence. Each draw depends on all earlier ones, and adding or moving one changes
  // everything drawn after it.
  uint32_t s;
  explicit Jitter(uint32_t seed) : s(seed * 2654435761u + 777u) {}
  float next() {
    s = s * 1664525u + 1013904223u;
    // Drops the low 8 bits, the weakest ones in this kind of generator. The remaining 24 fit a
    // float exactly, so the result runs from 0 up to 16777215/16777216 and never reaches 1.
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
  float range(float a, float b) { return a + (b - a) * next(); }
};

Vec4 rgb(float r, float g, float b) { return Vec4(r, g, b, 1.0f); }
// Scales brightness and leaves alpha alone; the clamp keeps factors above 1 from pushing a channel
// out of range.
Vec4 shade(const Vec4& c, float k) { return Vec4(glm::clamp(Vec3(c) * k, Vec3(0.0f), Vec3(1.0f)), c.a); }

// A triangle with given uvs, turned to face `facing`.
void tri(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc, const Vec4& col, const Vec3& facing) {
  Vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  // A triangle without area has no direction, so it gets an upward normal instead of a division by
  // zero.
  n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  // Only the sign against facing counts, so callers may pass a rough, unnormalised direction.
  // Swapping two corners reverses the winding, and their uvs must move with them or the texture
  // would twist.
  if (glm::dot(n, facing) < 0.0f) {
    std::swap(b, c);
    std::swap(ub, uc);
    n = -n;
  }
  // Three fresh vertices per triangle: sharing them between neighbours would leave no room for one
  // normal and colour per face.
  const auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, col, ua});
  m.vertices.push_back({b, n, col, ub});
  m.vertices.push_back({c, n, col, uc});
  m.addTriangle(base, base + 1, base + 2);
}

// Value noise on a grid that wraps every `period` cells along x.
float hash2(int x, int y, uint32_t seed) {
  // The sum wraps as unsigned, so negative cell numbers hash as well as positive ones. The low 16
  // bits of the mixed value give 0 to 1, both ends included.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}
float noise(float x, float y, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Adding the period after the first remainder keeps negative cells in range: with period 8, cell
  // 8 becomes 0 and cell -1 becomes 7. Rows are not wrapped, so the noise tiles along x only.
  auto at = [&](int ix, int iy) { return hash2(((ix % period) + period) % period, iy, seed); };
  // Smoothed weights have zero slope at the cell edges, which hides the grid in the blended
  // result.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

}  // namespace

// The pointers do not own the materials; they are good only while these shared pointers keep them
// alive.
std::vector<Material*> RoadMaterials::roadMats() const { return {road.get(), tunnel.get()}; }

// Each call makes a new set, including a newly computed sky texture, so callers that want shared
// materials must keep the result.
RoadMaterials makeRoadMaterials() {
  RoadMaterials m;
  m.road = std::make_shared<Material>("SeaRoad");
  m.tunnel = std::make_shared<Material>("Tunnel");
  m.tunnel->lit = false;
  m.lamp = std::make_shared<Material>("TunnelLamp");
  m.lamp->lit = false;
  m.lamp->emission = Vec3(0.25f, 0.2f, 0.1f);
  m.depth = std::make_shared<Material>("TunnelDepth");
  m.depth->lit = false;
  m.sky = std::make_shared<Material>("Sky");
  m.sky->lit = false;
  m.sky->mainTexture = skyTexture();
  m.sea = std::make_shared<Material>("Sea");
  m.land = std::make_shared<Material>("Land");
  m.rock = std::make_shared<Material>("Rock", rgb(0.95f, 0.93f, 0.9f));
  m.gull = std::make_shared<Material>("Seagull");
  return m;
}

std::shared_ptr<Texture> skyTexture() {
  constexpr int w = 256, h = 128;
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
  const Vec3 horizon(0.80f, 0.90f, 0.97f), zenith(0.33f, 0.60f, 0.92f), cloud(1.0f, 1.0f, 1.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The last row reaches exactly 1, the full zenith colour. Across, u stops one step short of
      // 1, because the column after the last is column 0 again.
      const float v = static_cast<float>(y) / (h - 1);
      Vec3 c = glm::mix(horizon, zenith, std::pow(v, 0.7f));
      // Two octaves of wrapping noise make soft cloud banks, thicker low in the sky.
      const float u = static_cast<float>(x) / w;
      // Each octave's period equals its number of cells across the image (8 and 16), which makes
      // the left and right edges join. The weights add up to 1, so n stays within 0 to 1, the
      // range the cloud thresholds expect.
      float n = noise(u * 8.0f, v * 5.0f, 8, 3u) * 0.65f + noise(u * 16.0f, v * 10.0f, 16, 9u) * 0.35f;
      const float cover = glm::smoothstep(0.52f, 0.75f, n) * (1.0f - glm::smoothstep(0.35f, 0.95f, v));
      c = glm::mix(c, cloud, cover * 0.9f);
      const size_t i = static_cast<size_t>((y * w + x) * 4);
      px[i] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f);
      px[i + 1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f);
      px[i + 2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f);
      px[i + 3] = 255;
    }
  auto t = std::make_shared<Texture>(w, h, std::move(px), "SkyClouds");
  // The dome runs u past 1 when the image is repeated around it, which needs wrapping.
  t->wrap = Texture::Wrap::Repeat;
  return t;
}

// An upright cylinder with a flat cap, seen from inside. Pass a whole number for repeats: with 3,
// u ends at 3 where the circle closes and matches the 0 it began with, while 2.5 would show a
// seam.
std::shared_ptr<Mesh> skyDome(float radius, float y0, float y1, float repeats) {
  auto m = std::make_shared<Mesh>("Sky");
  constexpr int segments = 32;
  const Vec4 white(1.0f);
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * engine::kPi * static_cast<float>(i) / segments;
    const float a1 = 2.0f * engine::kPi * static_cast<float>(i + 1) / segments;
    const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    const float u0 = repeats * static_cast<float>(i) / segments, u1 = repeats * static_cast<float>(i + 1) / segments;
    const Vec3 p00 = d0 * radius + Vec3(0, y0, 0), p01 = d0 * radius + Vec3(0, y1, 0);
    const Vec3 p10 = d1 * radius + Vec3(0, y0, 0), p11 = d1 * radius + Vec3(0, y1, 0);
    // Points from the middle of the segment back to the axis, so the wall faces the viewer inside.
    const Vec3 in = -(d0 + d1);
    tri(*m, p00, p01, p11, Vec2(u0, 0), Vec2(u0, 1), Vec2(u1, 1), white, in);
    tri(*m, p00, p11, p10, Vec2(u0, 0), Vec2(u1, 1), Vec2(u1, 0), white, in);
    // The cap takes the colour at the top of the texture.
    tri(*m, Vec3(0, y1, 0), p01, p11, Vec2(u0, 0.99f), Vec2(u0, 0.99f), Vec2(u1, 0.99f), white, Vec3(0, -1, 0));
  }
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> seaSurface() {
  auto m = std::make_shared<Mesh>("Sea");
  constexpr int nx = 36, nz = 36;
  const float x0 = -950.0f, x1 = 150.0f, z0 = -200.0f, z1 = 950.0f;
  Jitter j(42u);
  std::vector<float> h(static_cast<size_t>((nx + 1) * (nz + 1)));
  // All 37 x 37 heights are drawn before any colour. Corners are looked up from this table, so
  // neighbouring cells meet without gaps.
  for (auto& v : h) v = j.range(-0.35f, 0.35f);
  auto P = [&](int ix, int iz) {
    const float x = x0 + (x1 - x0) * static_cast<float>(ix) / nx;
    const float z = z0 + (z1 - z0) * static_cast<float>(iz) / nz;
    return Vec3(x, kSeaLevel + h[static_cast<size_t>(iz * (nx + 1) + ix)], z);
  };
  const Vec4 deep = rgb(0.10f, 0.42f, 0.66f), shallow = rgb(0.20f, 0.62f, 0.75f);
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      // Lighter water near the shore on the right.
      const float t = std::clamp((static_cast<float>(ix) / nx - 0.75f) * 4.0f, 0.0f, 1.0f);
      // The blend starts at column 27 of 36, x = -125, and gets to about 0.89 in the last column.
      const Vec4 col = shade(glm::mix(deep, shallow, t), j.range(0.94f, 1.06f));
      tri(*m, P(ix, iz), P(ix, iz + 1), P(ix + 1, iz + 1), Vec2(0), Vec2(0), Vec2(0), col, Vec3(0, 1, 0));
      tri(*m, P(ix, iz), P(ix + 1, iz + 1), P(ix + 1, iz), Vec2(0), Vec2(0), Vec2(0), shade(col, 0.97f), Vec3(0, 1, 0));
    }
  m->recalculateBounds();
  return m;
}

// A strip of ground in five rows of points, rising away from the road to the fourth row and
// usually lower again behind it.
std::shared_ptr<Mesh> farMountains(unsigned seed) {
  auto m = std::make_shared<Mesh>("FarMountains");
  Jitter j(seed);
  constexpr int nz = 24;
  const float xs[] = {130.0f, 200.0f, 280.0f, 380.0f, 520.0f};
  float h[5][nz + 1];
  for (int iz = 0; iz <= nz; ++iz) {
    h[0][iz] = 18.0f + j.range(-3.0f, 3.0f);
    h[1][iz] = 40.0f + j.range(-12.0f, 18.0f);
    h[2][iz] = 70.0f + j.range(-25.0f, 35.0f);
    h[3][iz] = 95.0f + j.range(-30.0f, 45.0f);
    h[4][iz] = 60.0f + j.range(-20.0f, 20.0f);
  }
  const float z0 = -300.0f, z1 = 1000.0f;
  const Vec4 green = rgb(0.36f, 0.60f, 0.34f), far = rgb(0.46f, 0.58f, 0.60f), rock = rgb(0.60f, 0.58f, 0.56f);
  for (int ix = 0; ix < 4; ++ix)
    for (int iz = 0; iz < nz; ++iz) {
      const float za = z0 + (z1 - z0) * static_cast<float>(iz) / nz, zb = z0 + (z1 - z0) * static_cast<float>(iz + 1) / nz;
      const Vec3 a(xs[ix], h[ix][iz], za), b(xs[ix], h[ix][iz + 1], zb), c(xs[ix + 1], h[ix + 1][iz + 1], zb),
          d(xs[ix + 1], h[ix + 1][iz], za);
      // Farther slopes take on the haze of the air.
      const Vec4 base = ix == 0 ? green : (ix == 1 ? glm::mix(green, rock, 0.4f) : glm::mix(rock, far, 0.3f * ix));
      // The facing leans up and towards the road, which suits rising and falling slopes alike. The
      // steepest fall, 140 down to 40 over 140 units, has an upward normal along (100, 140), still
      // on the positive side.
      tri(*m, a, b, c, Vec2(0), Vec2(0), Vec2(0), shade(base, j.range(0.9f, 1.08f)), Vec3(-1, 1, 0));
      tri(*m, a, c, d, Vec2(0), Vec2(0), Vec2(0), shade(base, j.range(0.9f, 1.08f)), Vec3(-1, 1, 0));
    }
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> island(unsigned seed, float radius, float height) {
  auto m = std::make_shared<Mesh>("Island");
  Jitter j(seed);
  constexpr int sides = 9;
  const Vec4 sand = rgb(0.93f, 0.84f, 0.62f), green = rgb(0.34f, 0.62f, 0.32f), rock = rgb(0.58f, 0.53f, 0.47f);
  float r[sides], hh[sides];
  for (int i = 0; i < sides; ++i) {
    r[i] = radius * j.range(0.75f, 1.2f);
    hh[i] = height * j.range(0.35f, 0.6f);
  }
  // Named draws, z before x: the order the island was first built in, on every compiler.
  const float peakZ = j.range(-0.2f, 0.2f), peakX = j.range(-0.2f, 0.2f);
  // The peak strays at most 0.28 of the radius from the axis, while the shoulder ring stays about
  // 0.39 or more away even at mid-edge, so the top never overhangs its slopes.
  const Vec3 peak(peakX * radius, kSeaLevel + height, peakZ * radius);
  for (int i = 0; i < sides; ++i) {
    // The last side wraps to corner 0 and reuses its angle, radius and height, closing the ring
    // exactly.
    const int k = (i + 1) % sides;
    const float a0 = 2.0f * engine::kPi * static_cast<float>(i) / sides, a1 = 2.0f * engine::kPi * static_cast<float>(k) / sides;
    const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    // The foot lies 0.5 below sea level and the beach edge 0.6 above it. The sea's waves move at
    // most 0.35 either way, so the waterline always falls on the sand.
    const Vec3 s0 = d0 * (r[i] * 1.15f) + Vec3(0, kSeaLevel - 0.5f, 0), s1 = d1 * (r[k] * 1.15f) + Vec3(0, kSeaLevel - 0.5f, 0);
    const Vec3 b0 = d0 * r[i] + Vec3(0, kSeaLevel + 0.6f, 0), b1 = d1 * r[k] + Vec3(0, kSeaLevel + 0.6f, 0);
    const Vec3 m0 = d0 * (r[i] * 0.55f) + Vec3(0, kSeaLevel + hh[i], 0), m1 = d1 * (r[k] * 0.55f) + Vec3(0, kSeaLevel + hh[k], 0);
    const Vec3 out = d0 + d1;
    tri(*m, s0, b0, b1, Vec2(0), Vec2(0), Vec2(0), sand, out + Vec3(0, 1, 0));
    tri(*m, s0, b1, s1, Vec2(0), Vec2(0), Vec2(0), shade(sand, 0.95f), out + Vec3(0, 1, 0));
    tri(*m, b0, m0, m1, Vec2(0), Vec2(0), Vec2(0), shade(i % 3 ? green : rock, j.range(0.9f, 1.1f)), out + Vec3(0, 1, 0));
    tri(*m, b0, m1, b1, Vec2(0), Vec2(0), Vec2(0), shade(green, j.range(0.85f, 1.0f)), out + Vec3(0, 1, 0));
    tri(*m, m0, peak, m1, Vec2(0), Vec2(0), Vec2(0), shade(i % 2 ? rock : green, j.range(0.9f, 1.1f)), out + Vec3(0, 2, 0));
  }
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> seagull() {
  auto m = std::make_shared<Mesh>("Seagull");
  MeshBuilder b(*m);
  const Vec4 white = rgb(0.97f, 0.97f, 0.97f), grey = rgb(0.72f, 0.75f, 0.80f), black = rgb(0.12f, 0.12f, 0.14f),
             beak = rgb(0.98f, 0.78f, 0.2f);
  // Body: a double pyramid along z; bone 0.
  const Vec3 nose(0, 0.02f, 0.42f), tail(0, 0.03f, -0.38f), top(0, 0.13f, 0.06f), bottom(0, -0.09f, 0.04f);
  const Vec3 left(-kGullHinge, 0.02f, 0.04f), right(kGullHinge, 0.02f, 0.04f);
  b.triangle(nose, top, left, white, Vec3(-1, 1, 1));
  b.triangle(nose, right, top, white, Vec3(1, 1, 1));
  b.triangle(nose, left, bottom, white, Vec3(-1, -1, 1));
  b.triangle(nose, bottom, right, white, Vec3(1, -1, 1));
  b.triangle(tail, left, top, grey, Vec3(-1, 1, -1));
  b.triangle(tail, top, right, grey, Vec3(1, 1, -1));
  b.triangle(tail, bottom, left, white, Vec3(-1, -1, -1));
  b.triangle(tail, right, bottom, white, Vec3(1, -1, -1));
  b.triangle(tail, Vec3(-0.12f, 0.03f, -0.52f), Vec3(0.12f, 0.03f, -0.52f), grey, Vec3(0, 1, 0));
  b.triangle(tail, Vec3(0.12f, 0.03f, -0.52f), Vec3(-0.12f, 0.03f, -0.52f), white, Vec3(0, -1, 0));
  b.triangle(nose, Vec3(0.02f, 0.0f, 0.42f), Vec3(0, 0.0f, 0.52f), beak, Vec3(1, 0, 0));
  b.triangle(nose, Vec3(0, 0.0f, 0.52f), Vec3(-0.02f, 0.0f, 0.42f), beak, Vec3(-1, 0, 0));

  // Wings, both faces, each following its own bone.
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    // Remembers where this wing's vertices begin, so the loop below can mark them without touching
    // the body or the other wing.
    const size_t first = m->vertices.size();
    const Vec3 rootFront(s * kGullHinge, 0.03f, 0.16f), rootBack(s * kGullHinge, 0.03f, -0.1f);
    const Vec3 midFront(s * 0.6f, 0.06f, 0.12f), midBack(s * 0.6f, 0.06f, -0.14f);
    const Vec3 tip(s * 1.0f, 0.04f, -0.16f);
    // Each side has its own triangles, since top and underside differ in normal and colour.
    for (float up : {1.0f, -1.0f}) {
      const Vec3 face(0, up, 0);
      b.quad(rootFront, midFront, midBack, rootBack, up > 0 ? grey : white, face);
      b.triangle(midFront, tip, midBack, up > 0 ? black : shade(white, 0.9f), face);
    }
    // Left wing gets bone 1, right wing bone 2; the bind poses below must stay in this order.
    for (size_t i = first; i < m->vertices.size(); ++i) m->vertices[i].bone = static_cast<float>(side + 1);
  }
  // Mesh space to bone space at rest: the body bone is the bird itself, the wing bones sit
  // at the hinges.
  m->bindPoses = {engine::Mat4(1.0f), glm::translate(engine::Mat4(1.0f), Vec3(kGullHinge, 0, 0)),
                  glm::translate(engine::Mat4(1.0f), Vec3(-kGullHinge, 0, 0))};
  m->recalculateBounds();
  return m;
}

}  // namespace art::road
