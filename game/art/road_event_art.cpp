/*
 * Builds the meshes of the road events and, separately, the materials they are drawn with. Apart
 * from the strip, which comes from a ready-made plane, each mesh function fills a new mesh through
 * the builder or by pushing vertices, then recomputes the bounds last, once all geometry is in
 * place. Colour sits in the vertices; only the two strip materials get a texture, painted on the
 * CPU pixel by pixel. The materials are created once and shared, while every mesh call returns a
 * fresh mesh.
 */
#include "game/art/road_event_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"

using engine::Mesh;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::meshes::MeshBuilder;

namespace art::road_events {

namespace {

// A texture painted per pixel from (u, v) in 0..1.
std::shared_ptr<engine::Texture> paint(int w, int h, const char* name, const std::function<Vec4(float, float)>& f) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Samples at pixel centres, so a width of 64 gives u from about 0.008 to 0.992. The clamp
      // must come before the byte conversion below, since casting an out-of-range float to uint8_t
      // is undefined.
      const Vec4 c = glm::clamp(f((x + 0.5f) / w, (y + 0.5f) / h), Vec4(0.0f), Vec4(1.0f));
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(c[k] * 255.0f + 0.5f);
    }
  return std::make_shared<engine::Texture>(w, h, std::move(px), name);
}

// Arrows pointing forward (+v) on a deep blue strip with bright side bars.
std::shared_ptr<engine::Texture> arrowTexture() {
  return paint(64, 64, "BoostArrows", [](float u, float v) {
    const Vec4 base(0.05f, 0.18f, 0.45f, 0.85f), arrow(0.35f, 0.95f, 1.0f, 1.0f), bar(0.7f, 1.0f, 1.0f, 1.0f);
    if (u < 0.07f || u > 0.93f) return bar;
    // A chevron: v along the strip, its tip at the centre line.
    const float d = v - (0.75f - std::fabs(u - 0.5f) * 0.9f);
    // On the centre line the arrow covers v 0.75 to 0.97; at the side bars it has dropped to about
    // 0.36 to 0.58. It never crosses the tile's v edges, so repeats join without a cut arrow.
    if (d > 0.0f && d < 0.22f) return arrow;
    return base;
  });
}

// Red and white diagonal hatching with dark edges.
std::shared_ptr<engine::Texture> hatchTexture() {
  return paint(64, 64, "SlowHatch", [](float u, float v) {
    if (u < 0.06f || u > 0.94f) return Vec4(0.15f, 0.1f, 0.1f, 0.95f);
    // The 0.5 period fits twice into the tile, so the diagonals continue across repeats. At u 0.5,
    // v 0.2 the remainder is 0.2 (red); at v 0.3 it is 0.3 (white).
    const float s = std::fmod(u + v + 4.0f, 0.5f);
    return s < 0.25f ? Vec4(0.85f, 0.12f, 0.1f, 0.92f) : Vec4(0.95f, 0.93f, 0.88f, 0.92f);
  });
}

// Takes the centre and the full size; P turns corner signs of -1 or 1 into positions. There is no
// bottom face, so a box seen from below is open.
void box(MeshBuilder& b, const Vec3& c, const Vec3& size, const Vec4& col) {
  const Vec3 h = size * 0.5f;
  auto P = [&](float x, float y, float z) { return c + Vec3(x * h.x, y * h.y, z * h.z); };
  b.quad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), col, Vec3(0, 0, -1));
  b.quad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), col, Vec3(0, 0, 1));
  b.quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), col, Vec3(1, 0, 0));
  b.quad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), col, Vec3(-1, 0, 0));
  b.quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), col, Vec3(0, 1, 0));
}

}  // namespace

std::shared_ptr<Mesh> strip(float repeats) {
  // The strip's texture is stretched by the shown z scale; the repeats count per shown length.
  auto m = engine::meshes::plane(kStripWidth, kStripModelLength, Vec4(1.0f), Vec2(1.0f, repeats), "strip");
  return m;
}

std::shared_ptr<Mesh> barrierRow(int sign) {
  auto m = std::make_shared<Mesh>(sign > 0 ? "block_zuo" : (sign < 0 ? "block_you" : "block_center"));
  MeshBuilder b(*m);
  const Vec4 red(0.88f, 0.1f, 0.08f, 1.0f), white(0.96f, 0.96f, 0.94f, 1.0f), grey(0.45f, 0.46f, 0.48f, 1.0f),
      post(0.3f, 0.3f, 0.32f, 1.0f), yellow(1.0f, 0.8f, 0.1f, 1.0f), black(0.08f, 0.08f, 0.08f, 1.0f);
  const float w = kBlockWidth, d = kBlockDepth;
  // A concrete footing, then a striped plank on two posts across the lane.
  box(b, Vec3(0, 0.15f, 0), Vec3(w, 0.3f, d), grey);
  for (float s : {-1.0f, 1.0f}) box(b, Vec3(s * (w * 0.5f - 0.2f), 0.6f, 0), Vec3(0.16f, 0.9f, 0.16f), post);
  constexpr int stripes = 6;
  for (int i = 0; i < stripes; ++i) {
    // Multiplying by w first keeps this in floats; i / stripes alone would be integer division and
    // give 0. The six planks, each about 0.617 wide, fill -1.85 to 1.85 exactly.
    const float x0 = -w * 0.5f + w * i / stripes;
    box(b, Vec3(x0 + w / stripes * 0.5f, 0.82f, -0.1f), Vec3(w / stripes, 0.36f, 0.12f), i % 2 ? white : red);
  }
  // The sign board above: an arrow towards the open lanes, or a chevron.
  box(b, Vec3(0, 1.35f, -0.05f), Vec3(1.6f, 0.6f, 0.08f), yellow);
  // The board's front face lies at z = -0.09, so the black shapes float 0.01 in front of it and
  // don't flicker against it.
  const float z = -0.1f;
  if (sign != 0) {
    // The value scales the arrow as well as mirroring it, so sign must be -1, 0 or 1: a 2 would
    // push the tip to x = 1.2, past the board's edge at 0.8.
    const float s = static_cast<float>(sign);
    b.quad(Vec3(-0.55f * s, 1.28f, z), Vec3(-0.55f * s, 1.42f, z), Vec3(0.2f * s, 1.42f, z), Vec3(0.2f * s, 1.28f, z), black, Vec3(0, 0, -1));
    b.triangle(Vec3(0.2f * s, 1.15f, z), Vec3(0.2f * s, 1.55f, z), Vec3(0.6f * s, 1.35f, z), black, Vec3(0, 0, -1));
  } else {
    for (float s : {-1.0f, 1.0f})
      b.quad(Vec3(s * 0.45f, 1.12f, z), Vec3(s * 0.3f, 1.12f, z), Vec3(s * 0.05f, 1.35f, z), Vec3(s * 0.2f, 1.35f, z), black, Vec3(0, 0, -1));
  }
  // Warning lamps on the posts (sub-mesh 1, unlit).
  m->beginSubMesh();
  for (float s : {-1.0f, 1.0f}) box(b, Vec3(s * (w * 0.5f - 0.2f), 1.14f, 0), Vec3(0.26f, 0.2f, 0.26f), Vec4(1.0f, 0.55f, 0.05f, 1.0f));
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> badRoadPatch(unsigned seed) {
  auto m = std::make_shared<Mesh>("BadRoad");
  engine::Random rng;
  // A generator local to this call makes the shape depend on the seed alone. Adding or reordering
  // draws below changes the patch that every existing seed gives.
  rng.seed(static_cast<int32_t>(seed));
  const Vec4 dark(0.16f, 0.16f, 0.17f, 0.85f), crack(0.3f, 0.3f, 0.31f, 0.9f);
  // A ragged blob as a fan, then a few cracks running out of it.
  constexpr int n = 11;
  const float rx = rng.range(1.2f, 2.0f), rz = rng.range(1.6f, 2.8f);
  const uint32_t centre = 0;
  m->vertices.push_back({Vec3(0.0f), Vec3(0, 1, 0), dark, {0.5f, 0.5f}});
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * i / n;
    const float k = rng.range(0.65f, 1.0f);
    m->vertices.push_back({Vec3(std::cos(a) * rx * k, 0.0f, std::sin(a) * rz * k), Vec3(0, 1, 0), dark, {0, 0}});
  }
  for (int i = 0; i < n; ++i) {
    // Rim vertices start at 1 because the centre is vertex 0. The modulo closes the fan: i = 10
    // joins vertex 11 back to vertex 1.
    const uint32_t a = 1 + static_cast<uint32_t>(i), b = 1 + static_cast<uint32_t>((i + 1) % n);
    // Naming the later rim vertex first makes the triangle's winding face up, in line with the
    // stored normals.
    m->addTriangle(centre, b, a);
  }
  MeshBuilder mb(*m);
  for (int c = 0; c < 3; ++c) {
    const float a = rng.range(0.0f, 6.28f);
    const Vec3 dir(std::cos(a), 0, std::sin(a)), side(-std::sin(a) * 0.06f, 0, std::cos(a) * 0.06f);
    // Cracks stay inside the patch's smallest radius.
    const Vec3 p0 = dir * 0.2f, p1 = dir * (std::min(rx, rz) * rng.range(0.5f, 0.65f));
    // The last two corners coincide, so each crack tapers from 0.12 wide to a point. The 0.005
    // lift keeps it from flickering against the patch.
    mb.quad(p0 - side + Vec3(0, 0.005f, 0), p0 + side + Vec3(0, 0.005f, 0), p1 + Vec3(0, 0.005f, 0), p1 + Vec3(0, 0.005f, 0), crack, Vec3(0, 1, 0));
  }
  m->recalculateBounds();
  return m;
}

std::shared_ptr<Mesh> lightStreak() {
  auto m = std::make_shared<Mesh>("bullet");
  MeshBuilder b(*m);
  const Vec4 core(0.75f, 0.95f, 1.0f, 1.0f), tail(0.2f, 0.6f, 1.0f, 0.0f);
  // Two crossed ribbons so it reads from the camera above and behind.
  const float len = 4.0f, w = 0.35f;
  const uint32_t base = static_cast<uint32_t>(m->vertices.size());
  auto v = [&](Vec3 p, Vec4 c) { m->vertices.push_back({p, Vec3(0, 1, 0), c, {0, 0}}); };
  // Alpha runs from 1 at z = 0 to 0 at z = -4, so the ribbon fades out behind the head.
  v(Vec3(-w, 0, 0), core); v(Vec3(w, 0, 0), core); v(Vec3(w, 0, -len), tail); v(Vec3(-w, 0, -len), tail);
  v(Vec3(0, -w, 0), core); v(Vec3(0, w, 0), core); v(Vec3(0, w, -len), tail); v(Vec3(0, -w, -len), tail);
  for (uint32_t q = 0; q < 2; ++q) {
    // Each ribbon owns four consecutive vertices, so the second one uses 4 to 7 as triangles (4,
    // 5, 6) and (4, 6, 7).
    const uint32_t o = base + q * 4;
    m->addTriangle(o, o + 1, o + 2);
    m->addTriangle(o, o + 2, o + 3);
  }
  box(b, Vec3(0, 0, 0), Vec3(0.3f, 0.3f, 0.5f), core);
  m->recalculateBounds();
  return m;
}

const RoadEventMaterials& materials() {
  // The first call builds everything, and later calls return the same object. The struct is const
  // but the materials it points to are not, so a change to one shows wherever it is used.
  static const RoadEventMaterials m = [] {
    RoadEventMaterials r;
    auto flat = [](const char* name, std::shared_ptr<engine::Texture> tex) {
      auto mat = std::make_shared<engine::Material>(name, Vec4(1.0f));
      mat->lit = false;
      mat->transparent = true;
      mat->mainTexture = std::move(tex);
      return mat;
    };
    r.boost = flat("AccelerateRoad", arrowTexture());
    r.slow = flat("DecelerateRoad", hatchTexture());
    r.barrier = std::make_shared<engine::Material>("RoadBlock", Vec4(1.0f));
    r.lamps = std::make_shared<engine::Material>("RoadBlockLamps", Vec4(1.0f));
    r.lamps->lit = false;
    r.lamps->emission = Vec3(0.6f, 0.3f, 0.0f);
    // No texture here: the patch's colour and translucency come from its vertex colours.
    r.patch = flat("BadRoad", nullptr);
    r.light = std::make_shared<engine::Material>("RoadLight", Vec4(1.0f));
    r.light->lit = false;
    r.light->transparent = true;
    r.light->additive = true;
    // The ribbons are single sheets without back faces, so they need both sides drawn.
    r.light->doubleSided = true;
    return r;
  }();
  return m;
}

}  // namespace art::road_events
