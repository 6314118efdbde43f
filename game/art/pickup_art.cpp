/*
 * Builds the meshes, the glow texture and the materials of the pickups and their effects. The mesh
 * functions make a new mesh on each call, appending faces coloured per vertex and computing the
 * bounds last, once the vertices are final. The texture and the materials are made once, on first
 * use, and shared by all callers, so a change made to one of them shows wherever it is used. The
 * materials' base colour is white, which leaves the colouring to the vertices.
 */
#include "game/art/pickup_art.h"

#include <cmath>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"

using engine::Mesh;
using engine::Vec3;
using engine::Vec4;
using engine::meshes::MeshBuilder;

namespace art::pickups {

namespace {

constexpr float kPi = 3.14159265f;

// A ring of n sides between radii r0 and r1 in the plane z = zf, facing `out` along z.
void discFace(MeshBuilder& b, float r0, float r1, float zf, int n, const Vec4& c, float out) {
  for (int i = 0; i < n; ++i) {
    // Multiplying from the left keeps the sum in floats; i / n in brackets would be an integer
    // division and give 0.
    const float a0 = 2.0f * kPi * i / n, a1 = 2.0f * kPi * (i + 1) / n;
    const Vec3 p0(std::cos(a0), std::sin(a0), 0.0f), p1(std::cos(a1), std::sin(a1), 0.0f);
    // With no hole the inner edge of a quad would shrink to a point, so the disc is closed with a
    // fan of triangles instead.
    if (r0 <= 0.0f)
      b.triangle(Vec3(0, 0, zf), p0 * r1 + Vec3(0, 0, zf), p1 * r1 + Vec3(0, 0, zf), c, Vec3(0, 0, out));
    else
      b.quad(p0 * r0 + Vec3(0, 0, zf), p0 * r1 + Vec3(0, 0, zf), p1 * r1 + Vec3(0, 0, zf), p1 * r0 + Vec3(0, 0, zf), c, Vec3(0, 0, out));
  }
}

// The side wall of a disc of radius r from z0 to z1.
void discSide(MeshBuilder& b, float r, float z0, float z1, int n, const Vec4& c) {
  for (int i = 0; i < n; ++i) {
    const float a0 = 2.0f * kPi * i / n, a1 = 2.0f * kPi * (i + 1) / n;
    const Vec3 p0(std::cos(a0) * r, std::sin(a0) * r, 0.0f), p1(std::cos(a1) * r, std::sin(a1) * r, 0.0f);
    // The middle of the edge lies straight out from the axis, which gives the segment its outward
    // direction.
    const Vec3 mid = (p0 + p1) * 0.5f;
    b.quad(p0 + Vec3(0, 0, z0), p0 + Vec3(0, 0, z1), p1 + Vec3(0, 0, z1), p1 + Vec3(0, 0, z0), c, mid);
  }
}

// A box given by its centre, half sizes and a turn about z.
void turnedBox(MeshBuilder& b, const Vec3& c, const Vec3& h, float angle, const Vec4& col) {
  const float cs = std::cos(angle), sn = std::sin(angle);
  // Takes a corner as signs of -1 or 1. It scales before turning, so the half sizes run along the
  // box's own axes: at a quarter turn, h.x reaches along y.
  auto P = [&](float x, float y, float z) {
    const float px = x * h.x, py = y * h.y;
    return c + Vec3(px * cs - py * sn, px * sn + py * cs, z * h.z);
  };
  const Vec3 ax(cs, sn, 0), ay(-sn, cs, 0), az(0, 0, 1);
  b.quad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), col, -az);
  b.quad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), col, az);
  b.quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), col, ax);
  b.quad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), col, -ax);
  b.quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), col, ay);
  b.quad(P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), P(-1, -1, -1), col, -ay);
}

std::shared_ptr<engine::Texture> makeGlowDot() {
  constexpr int n = 32;
  std::vector<uint8_t> px(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Measured from pixel centres, so the dot is symmetric. d is 0 in the middle and 1 at the
      // nearest point of each edge; the corner pixels come to about 1.37 and are clear. The test
      // for d >= 1 also keeps pow from a negative base, which would give NaN.
      const float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
      const float d = std::sqrt(dx * dx + dy * dy) * 2.0f;
      const float a = d >= 1.0f ? 0.0f : std::pow(1.0f - d, 1.6f);
      uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
      // White even where alpha is 0, so filtering between texels brings in no dark fringe.
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(a * 255.0f);
    }
  return std::make_shared<engine::Texture>(n, n, std::move(px), "PickupGlow");
}

}  // namespace

std::shared_ptr<Mesh> coin() {
  auto m = std::make_shared<Mesh>("gold");
  MeshBuilder b(*m);
  constexpr int n = 16;
  const float r = kCoinRadius, half = 0.09f;
  const Vec4 rim(0.86f, 0.58f, 0.08f, 1.0f), face(1.0f, 0.80f, 0.18f, 1.0f), boss(1.0f, 0.92f, 0.45f, 1.0f);
  discSide(b, r, -half, half, n, rim);
  // s mirrors both the height and the facing, so one body makes the two sides. The levels are 0.09
  // for the rim, 0.07 for the field and 0.12 for the centre.
  for (float s : {-1.0f, 1.0f}) {
    // Rim, a sunken field and a raised centre with its own wall: a coin, not a plate.
    discFace(b, r * 0.78f, r, s * half, n, rim, s);
    discFace(b, r * 0.48f, r * 0.78f, s * (half - 0.02f), n, face, s);
    discSide(b, r * 0.78f, s * (half - 0.02f), s * half, n, rim);
    discFace(b, 0.0f, r * 0.48f, s * (half + 0.03f), n, boss, s);
    discSide(b, r * 0.48f, s * (half - 0.02f), s * (half + 0.03f), n, face);
  }
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> magnet() {
  auto m = std::make_shared<Mesh>("magnet");
  MeshBuilder b(*m);
  const Vec4 red(0.9f, 0.12f, 0.1f, 1.0f), steel(0.85f, 0.88f, 0.92f, 1.0f);
  const float R = 0.42f, t = 0.13f, d = 0.16f;
  // The bend: the lower half circle.
  constexpr int seg = 7;
  for (int i = 0; i < seg; ++i) {
    // Angles at the middle of each segment, from about 193 to 347 degrees. The half length is 0.55
    // of the arc step rather than 0.5, so that neighbouring boxes overlap along the centre line.
    const float a = kPi + kPi * (i + 0.5f) / seg;
    turnedBox(b, Vec3(std::cos(a) * R, std::sin(a) * R, 0.0f), Vec3(t, R * kPi / seg * 0.55f, d), a, red);
  }
  // The two legs going up, then their steel poles.
  for (float s : {-1.0f, 1.0f}) {
    // The leg spans y from -0.02 to 0.38, dipping slightly into the bend, and the pole carries on
    // from 0.38 to 0.62.
    turnedBox(b, Vec3(s * R, 0.18f, 0.0f), Vec3(t, 0.2f, d), 0.0f, red);
    turnedBox(b, Vec3(s * R, 0.5f, 0.0f), Vec3(t, 0.12f, d), 0.0f, steel);
  }
  m->recalculateBounds();
  return m;
}

// Lies flat in y = 0 around the origin. All vertices get the full colour first, and those nearer
// than the middle radius are then made clear: with r0 = 1 and r1 = 2 the limit is 1.5. This needs
// r0 to be smaller than r1.
std::shared_ptr<Mesh> groundRing(float r0, float r1, const Vec4& color) {
  auto m = std::make_shared<Mesh>("ring");
  MeshBuilder b(*m);
  constexpr int n = 24;
  Vec4 inner = color;
  inner.a = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float a0 = 2.0f * kPi * i / n, a1 = 2.0f * kPi * (i + 1) / n;
    const Vec3 p0(std::cos(a0), 0, std::sin(a0)), p1(std::cos(a1), 0, std::sin(a1));
    b.quad(p0 * r0, p0 * r1, p1 * r1, p1 * r0, color, Vec3(0, 1, 0));
  }
  // The inner edge fades out.
  for (size_t v = 0; v < m->vertices.size(); ++v)
    if (glm::length(m->vertices[v].position) < (r0 + r1) * 0.5f) m->vertices[v].color = inner;
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> starBurst(float radius, const Vec4& color) {
  auto m = std::make_shared<Mesh>("burst");
  MeshBuilder b(*m);
  constexpr int rays = 10;
  Vec4 tip = color;
  tip.a = 0.0f;
  for (int i = 0; i < rays; ++i) {
    const float a = 2.0f * kPi * i / rays;
    // Long and short rays alternate: with a radius of 1 the even ones reach 1.0 and the odd ones
    // 0.6.
    const float len = radius * (i % 2 ? 0.6f : 1.0f);
    const Vec3 dir(std::cos(a), std::sin(a), 0), side(-std::sin(a) * 0.12f * radius, std::cos(a) * 0.12f * radius, 0);
    // Taken before the three pushes, so it is the index of this ray's first vertex. The vertices
    // are written directly because the tip has a colour of its own, fading to clear.
    const uint32_t base = static_cast<uint32_t>(m->vertices.size());
    m->vertices.push_back({side, Vec3(0, 0, -1), color, {0, 0}});
    m->vertices.push_back({dir * len, Vec3(0, 0, -1), tip, {0.5f, 1}});
    m->vertices.push_back({-side, Vec3(0, 0, -1), color, {1, 0}});
    m->addTriangle(base, base + 1, base + 2);
  }
  m->recalculateBounds();
  return m;
}

const std::shared_ptr<engine::Texture>& glowDot() {
  // A function static is initialised once, even if several threads make the first call together.
  static const std::shared_ptr<engine::Texture> t = makeGlowDot();
  return t;
}

const PickupMaterials& materials() {
  static const PickupMaterials m = [] {
    PickupMaterials p;
    p.coin = std::make_shared<engine::Material>("Gold", Vec4(1.0f));
    p.coin->emission = Vec3(0.38f, 0.26f, 0.02f);
    p.magnet = std::make_shared<engine::Material>("Magnet", Vec4(1.0f));
    p.magnet->emission = Vec3(0.15f, 0.05f, 0.05f);
    p.glow = std::make_shared<engine::Material>("PickupGlow", Vec4(1.0f));
    p.glow->lit = false;
    p.glow->transparent = true;
    p.glow->additive = true;
    p.glow->doubleSided = true;
    // A copy, so the glow's flags have to be set before this line; the name and texture set
    // afterwards belong to the sparks alone.
    p.sparks = std::make_shared<engine::Material>(*p.glow);
    p.sparks->name = "PickupSparks";
    p.sparks->mainTexture = glowDot();
    return p;
  }();
  return m;
}

}  // namespace art::pickups
