#include "game/art/player_cars.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/shield_materials.h"

using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Texture;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::World;
using engine::meshes::MeshBuilder;

namespace {

// The road under the car, in the car's frame (the car rests 0.2 above it).
constexpr float kGround = -0.2f;
// Every car's footprint, for the collider.
constexpr float kCarWidth = 2.0f;
constexpr float kCarLength = 4.2f;

constexpr std::array<const char*, kPlayerCarModels> kNames{"Dreamer", "Wildfire", "Firebird", "Meteor",
                                                           "Slayer",  "Nebula",   "Lightning", "Poison"};

// --- palette shared by all cars ---
const Vec4 kTrim(0.14f, 0.14f, 0.16f, 1.0f);
const Vec4 kBlack(0.06f, 0.06f, 0.07f, 1.0f);
const Vec4 kGlass(0.17f, 0.24f, 0.33f, 1.0f);
const Vec4 kChrome(0.78f, 0.8f, 0.84f, 1.0f);
const Vec4 kTyre(0.1f, 0.1f, 0.11f, 1.0f);
const Vec4 kTail(0.9f, 0.1f, 0.08f, 1.0f);
const Vec4 kHead(1.0f, 0.97f, 0.86f, 1.0f);
const Vec4 kAmber(1.0f, 0.62f, 0.12f, 1.0f);
const Vec4 kWhite(0.95f, 0.95f, 0.97f, 1.0f);

// ------------------------------------------------------------------ body kit

struct Edge {
  Vec4 color;
  bool striped = false;  // takes the prism's stripes (roof, hood and deck faces)
};
struct Stripe {
  float t0, t1;  // across the width, -1 (left side) .. 1 (right side)
  Vec4 color;
};

// Where a model's moving and glowing parts go; filled by each car's body builder.
struct Layout {
  float length = 4.2f;
  float halfWidth = 0.95f;  // body sides at the sill
  float height = 1.5f;      // roof above the road
  float wheelR = 0.4f, wheelW = 0.32f, wheelFrontZ = 1.3f, wheelRearZ = -1.3f;
  Vec4 rim = kChrome;
  float exhaustX = 0.55f, exhaustY = 0.12f, exhaustZ = -2.1f;
  float tailX = 0.7f, tailY = 0.55f, tailZ = -2.1f;  // brake-light glow centres (mirrored in x)
  Vec2 tailSize{0.35f, 0.18f};
  float headX = 0.65f, headZ = 2.1f;                  // where the beams leave the car
  float wheelX() const { return halfWidth - wheelW * 0.5f + 0.05f; }
};

// Two meshes filled side by side: lit surfaces by vertex colour, and unlit lamp lenses.
class Kit {
 public:
  Mesh lit{"body"}, lamp{"lamps"};

  // A convex outline in the zy plane (z, y corners in order around it) extruded across x,
  // narrowing from hwBottom at its lowest corner to hwTop at its highest (tumblehome).
  void prism(const std::vector<Vec2>& zy, float hwBottom, float hwTop, const std::vector<Edge>& edges, const Vec4& side,
             const std::vector<Stripe>& stripes = {}, float xc = 0.0f, bool lampPart = false) {
    MeshBuilder b(lampPart ? lamp : lit);
    float yMin = zy[0].y, yMax = zy[0].y;
    Vec2 c(0.0f);
    for (const Vec2& p : zy) {
      yMin = std::min(yMin, p.y);
      yMax = std::max(yMax, p.y);
      c += p;
    }
    c /= static_cast<float>(zy.size());
    auto hw = [&](float y) { return yMax > yMin ? hwBottom + (hwTop - hwBottom) * (y - yMin) / (yMax - yMin) : hwBottom; };
    auto at = [&](const Vec2& p, float t) { return Vec3(xc + t * hw(p.y), p.y, p.x); };
    const size_t n = zy.size();
    for (size_t i = 0; i < n; ++i) {
      const Vec2 p = zy[i], q = zy[(i + 1) % n];
      if (glm::distance(p, q) < 1e-5f) continue;
      const Edge& e = edges[std::min(i, edges.size() - 1)];
      const Vec2 mid = (p + q) * 0.5f;
      const Vec3 out(0.0f, mid.y - c.y, mid.x - c.x);
      auto strip = [&](float t0, float t1, const Vec4& col) { b.quad(at(p, t0), at(q, t0), at(q, t1), at(p, t1), col, out); };
      if (!e.striped || stripes.empty()) {
        strip(-1.0f, 1.0f, e.color);
        continue;
      }
      float cur = -1.0f;
      for (const Stripe& s : stripes) {
        if (s.t0 > cur) strip(cur, s.t0, e.color);
        strip(s.t0, s.t1, s.color);
        cur = s.t1;
      }
      if (cur < 1.0f) strip(cur, 1.0f, e.color);
    }
    for (float s : {-1.0f, 1.0f}) {
      const Vec3 centre = at(c, s);
      for (size_t i = 0; i < n; ++i) {
        const Vec2 p = zy[i], q = zy[(i + 1) % n];
        if (glm::distance(p, q) < 1e-5f) continue;
        b.triangle(centre, at(p, s), at(q, s), side, Vec3(s, 0.0f, 0.0f));
      }
    }
  }

  // An axis-aligned box.
  void box(const Vec3& center, const Vec3& size, const Vec4& color, bool lampPart = false) {
    const float hz = size.z * 0.5f, hy = size.y * 0.5f;
    prism({{center.z - hz, center.y - hy}, {center.z - hz, center.y + hy}, {center.z + hz, center.y + hy},
           {center.z + hz, center.y - hy}},
          size.x * 0.5f, size.x * 0.5f, {{color}}, color, {}, center.x, lampPart);
  }

  // A flat rectangle facing +z (dir 1) or -z (dir -1), for lenses, grilles and plates.
  void panel(const Vec3& c, const Vec2& size, float dir, const Vec4& color, bool lampPart) {
    MeshBuilder b(lampPart ? lamp : lit);
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    b.quad(c + Vec3(-hx, -hy, 0), c + Vec3(-hx, hy, 0), c + Vec3(hx, hy, 0), c + Vec3(hx, -hy, 0), color, Vec3(0, 0, dir));
  }
  // The same lens on both sides of the car.
  void panelPair(float x, float y, float z, const Vec2& size, float dir, const Vec4& color, bool lampPart) {
    panel(Vec3(-x, y, z), size, dir, color, lampPart);
    panel(Vec3(x, y, z), size, dir, color, lampPart);
  }

  // A flat rectangle on a side of the car (x = ±x), for decals and side lamps.
  void sidePanel(float x, float y, float z, const Vec2& sizeZY, const Vec4& color, bool lampPart = false) {
    MeshBuilder b(lampPart ? lamp : lit);
    const float hz = sizeZY.x * 0.5f, hy = sizeZY.y * 0.5f;
    for (float s : {-1.0f, 1.0f}) {
      const float px = s * x;
      b.quad(Vec3(px, y - hy, z - hz), Vec3(px, y + hy, z - hz), Vec3(px, y + hy, z + hz), Vec3(px, y - hy, z + hz), color,
             Vec3(s, 0, 0));
    }
  }

  // The dark wheel well behind each wheel, on both sides: the part of a disc above the sill.
  void arches(const Layout& l, float sillY) {
    MeshBuilder b(lit);
    const float r = l.wheelR + 0.09f, yc = kGround + l.wheelR;
    const float s0 = std::clamp((sillY - yc) / r, -1.0f, 1.0f);
    const float a0 = std::asin(s0), a1 = engine::kPi - a0;
    constexpr int kSeg = 8;
    for (float z : {l.wheelFrontZ, l.wheelRearZ})
      for (float s : {-1.0f, 1.0f}) {
        const float x = s * (l.halfWidth + 0.006f);
        const Vec3 centre(x, std::max(yc, sillY + 0.02f), z);
        for (int i = 0; i < kSeg; ++i) {
          const float t0 = a0 + (a1 - a0) * static_cast<float>(i) / kSeg;
          const float t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / kSeg;
          b.triangle(centre, Vec3(x, yc + r * std::sin(t0), z + r * std::cos(t0)), Vec3(x, yc + r * std::sin(t1), z + r * std::cos(t1)),
                     kBlack, Vec3(s, 0, 0));
        }
      }
  }

  // Two exhaust pipe ends per side under the rear bumper.
  void exhausts(const Layout& l) {
    for (float x : {l.exhaustX, l.exhaustX - 0.17f}) panelPair(x, l.exhaustY, l.exhaustZ - 0.005f, Vec2(0.12f, 0.1f), -1.0f, kBlack, false);
  }
};

// ------------------------------------------------------------------ the eight bodies

// 0 "Dreamer": a friendly compact hatchback, sky blue with a white roof.
Layout bodyDreamer(Kit& k) {
  Layout l;
  l.length = 3.9f; l.halfWidth = 0.93f; l.height = 1.55f;
  l.wheelR = 0.36f; l.wheelW = 0.3f; l.wheelFrontZ = 1.22f; l.wheelRearZ = -1.22f;
  l.rim = kWhite;
  const Vec4 paint(0.28f, 0.62f, 1.0f, 1.0f);
  k.prism({{-1.95f, 0.05f}, {-1.95f, 0.8f}, {1.0f, 0.78f}, {1.9f, 0.55f}, {1.95f, 0.1f}},
          0.93f, 0.88f, {{paint}, {paint}, {paint}, {paint}, {kTrim}}, paint);
  k.prism({{-1.9f, 0.8f}, {-1.72f, 1.52f}, {0.28f, 1.55f}, {1.05f, 0.78f}}, 0.86f, 0.72f,
          {{kGlass}, {kWhite}, {kGlass}, {paint}}, kGlass);
  k.box(Vec3(0, 0.16f, -1.96f), Vec3(1.9f, 0.22f, 0.14f), kTrim);
  k.box(Vec3(0, 0.16f, 1.96f), Vec3(1.9f, 0.22f, 0.14f), kTrim);
  k.panel(Vec3(0, 0.36f, 1.956f), Vec2(0.8f, 0.14f), 1.0f, kBlack, false);     // grille
  k.panelPair(0.62f, 0.4f, 1.958f, Vec2(0.34f, 0.2f), 1.0f, kHead, true);
  k.panelPair(0.72f, 0.62f, -1.958f, Vec2(0.26f, 0.3f), -1.0f, kTail, true);
  k.panel(Vec3(0, 0.5f, -1.956f), Vec2(0.5f, 0.14f), -1.0f, kWhite, false);   // plate
  l.exhaustX = 0.62f; l.exhaustY = 0.02f; l.exhaustZ = -1.96f;
  l.tailX = 0.72f; l.tailY = 0.62f; l.tailZ = -1.97f; l.tailSize = Vec2(0.3f, 0.34f);
  l.headX = 0.62f; l.headZ = 1.97f;
  k.arches(l, 0.05f);
  k.exhausts(l);
  return l;
}

// 1 "Wildfire": a rally hatch, orange with white stripes, raised, roof scoop, light pod, mud flaps.
Layout bodyWildfire(Kit& k) {
  Layout l;
  l.length = 4.05f; l.halfWidth = 0.95f; l.height = 1.62f;
  l.wheelR = 0.4f; l.wheelW = 0.32f; l.wheelFrontZ = 1.28f; l.wheelRearZ = -1.28f;
  l.rim = kWhite;
  const Vec4 paint(1.0f, 0.46f, 0.08f, 1.0f);
  const std::vector<Stripe> stripes{{-0.22f, -0.08f, kWhite}, {0.08f, 0.22f, kWhite}};
  k.prism({{-2.0f, 0.15f}, {-2.02f, 0.82f}, {0.95f, 0.8f}, {1.95f, 0.62f}, {2.02f, 0.2f}},
          0.95f, 0.9f, {{paint}, {paint, true}, {paint, true}, {paint}, {kTrim}}, paint, stripes);
  k.prism({{-1.95f, 0.82f}, {-1.7f, 1.55f}, {0.25f, 1.58f}, {1.0f, 0.8f}}, 0.88f, 0.74f,
          {{kGlass}, {paint, true}, {kGlass}, {paint}}, kGlass, stripes);
  k.box(Vec3(0, 1.66f, -0.6f), Vec3(0.5f, 0.1f, 0.7f), kBlack);                // roof scoop
  k.prism({{-1.9f, 1.5f}, {-1.95f, 1.6f}, {-1.55f, 1.62f}, {-1.5f, 1.55f}}, 0.9f, 0.9f, {{kBlack}}, kBlack);  // roof wing
  k.box(Vec3(0, 0.22f, -2.04f), Vec3(1.95f, 0.2f, 0.12f), kTrim);
  k.box(Vec3(0, 0.24f, 2.05f), Vec3(1.95f, 0.24f, 0.12f), kTrim);
  k.box(Vec3(0, 0.62f, 2.12f), Vec3(1.3f, 0.05f, 0.05f), kBlack);              // light pod bar
  for (float x : {-0.51f, -0.17f, 0.17f, 0.51f}) {
    k.box(Vec3(x, 0.62f, 2.16f), Vec3(0.28f, 0.28f, 0.07f), kBlack);
    k.panel(Vec3(x, 0.62f, 2.197f), Vec2(0.22f, 0.22f), 1.0f, kHead, true);
  }
  k.panelPair(0.66f, 0.45f, 2.025f, Vec2(0.3f, 0.16f), 1.0f, kHead, true);
  k.panelPair(0.74f, 0.62f, -2.025f, Vec2(0.22f, 0.28f), -1.0f, kTail, true);
  k.sidePanel(0.958f, 0.5f, 0.1f, Vec2(0.55f, 0.4f), kWhite);                   // door number roundel
  k.sidePanel(0.962f, 0.5f, 0.1f, Vec2(0.22f, 0.26f), kBlack);
  k.box(Vec3(-0.8f, 0.02f, -1.82f), Vec3(0.34f, 0.32f, 0.04f), kBlack);         // mud flaps
  k.box(Vec3(0.8f, 0.02f, -1.82f), Vec3(0.34f, 0.32f, 0.04f), kBlack);
  l.exhaustX = 0.55f; l.exhaustY = 0.08f; l.exhaustZ = -2.03f;
  l.tailX = 0.74f; l.tailY = 0.62f; l.tailZ = -2.04f; l.tailSize = Vec2(0.26f, 0.32f);
  l.headX = 0.6f; l.headZ = 2.2f;
  k.arches(l, 0.15f);
  k.exhausts(l);
  return l;
}

// 2 "Firebird": a muscle car, red with black twin stripes, long hood with a scoop, ducktail.
Layout bodyFirebird(Kit& k) {
  Layout l;
  l.length = 4.3f; l.halfWidth = 0.97f; l.height = 1.3f;
  l.wheelR = 0.4f; l.wheelW = 0.34f; l.wheelFrontZ = 1.38f; l.wheelRearZ = -1.35f;
  l.rim = Vec4(0.85f, 0.85f, 0.88f, 1.0f);
  const Vec4 paint(0.86f, 0.08f, 0.08f, 1.0f);
  const std::vector<Stripe> stripes{{-0.3f, -0.1f, kBlack}, {0.1f, 0.3f, kBlack}};
  k.prism({{-2.12f, 0.06f}, {-2.15f, 0.7f}, {-1.95f, 0.78f}, {0.2f, 0.72f}, {2.05f, 0.66f}, {2.15f, 0.45f}, {2.12f, 0.06f}},
          0.97f, 0.93f, {{paint}, {paint, true}, {paint, true}, {paint, true}, {paint}, {paint}, {kTrim}}, paint, stripes);
  k.prism({{-1.75f, 0.76f}, {-0.75f, 1.3f}, {0.05f, 1.3f}, {0.6f, 0.72f}}, 0.86f, 0.7f,
          {{kGlass}, {paint, true}, {kGlass}, {paint}}, kGlass, stripes);
  k.prism({{-2.15f, 0.7f}, {-2.2f, 0.86f}, {-1.95f, 0.8f}}, 0.95f, 0.95f, {{paint}}, paint);  // ducktail
  k.prism({{0.9f, 0.72f}, {1.1f, 0.84f}, {1.55f, 0.84f}, {1.6f, 0.69f}}, 0.24f, 0.2f, {{kBlack}}, kBlack);  // hood scoop
  k.box(Vec3(0, 0.15f, -2.17f), Vec3(1.96f, 0.16f, 0.1f), kChrome);
  k.box(Vec3(0, 0.15f, 2.17f), Vec3(1.96f, 0.16f, 0.1f), kChrome);
  k.panel(Vec3(0, 0.45f, 2.156f), Vec2(1.3f, 0.26f), 1.0f, kBlack, false);     // wide grille
  k.panelPair(0.78f, 0.47f, 2.158f, Vec2(0.24f, 0.22f), 1.0f, kHead, true);
  k.panel(Vec3(0, 0.5f, -2.158f), Vec2(1.7f, 0.16f), -1.0f, kTail, true);      // full-width tail lamp
  k.panel(Vec3(0, 0.5f, -2.16f), Vec2(0.4f, 0.18f), -1.0f, kBlack, false);
  l.exhaustX = 0.6f; l.exhaustY = 0.04f; l.exhaustZ = -2.13f;
  l.tailX = 0.6f; l.tailY = 0.5f; l.tailZ = -2.17f; l.tailSize = Vec2(0.55f, 0.2f);
  l.headX = 0.78f; l.headZ = 2.17f;
  k.arches(l, 0.06f);
  k.exhausts(l);
  return l;
}

// 3 "Meteor": a pickup, sun yellow, tall cab, open bed, roof lamps, big wheels.
Layout bodyMeteor(Kit& k) {
  Layout l;
  l.length = 4.3f; l.halfWidth = 0.97f; l.height = 1.8f;
  l.wheelR = 0.45f; l.wheelW = 0.36f; l.wheelFrontZ = 1.35f; l.wheelRearZ = -1.35f;
  l.rim = Vec4(0.3f, 0.3f, 0.32f, 1.0f);
  const Vec4 paint(1.0f, 0.8f, 0.1f, 1.0f);
  const Vec4 bed(0.22f, 0.22f, 0.24f, 1.0f);
  k.prism({{-2.15f, 0.18f}, {-2.15f, 0.5f}, {2.08f, 0.5f}, {2.15f, 0.18f}}, 0.97f, 0.97f, {{paint}, {bed}, {paint}, {kTrim}}, paint);
  k.prism({{-0.2f, 0.5f}, {-0.2f, 0.95f}, {1.2f, 0.92f}, {2.1f, 0.82f}, {2.15f, 0.5f}}, 0.97f, 0.94f,
          {{paint}, {paint}, {paint}, {paint}, {paint}}, paint);
  k.prism({{-0.15f, 0.95f}, {-0.12f, 1.78f}, {0.75f, 1.8f}, {1.25f, 0.92f}}, 0.9f, 0.8f,
          {{kGlass}, {paint}, {kGlass}, {paint}}, kGlass);
  // Bed walls and tailgate around the dark floor.
  k.box(Vec3(-0.9f, 0.74f, -1.18f), Vec3(0.14f, 0.48f, 1.94f), paint);
  k.box(Vec3(0.9f, 0.74f, -1.18f), Vec3(0.14f, 0.48f, 1.94f), paint);
  k.box(Vec3(0, 0.74f, -2.1f), Vec3(1.94f, 0.48f, 0.1f), paint);
  k.box(Vec3(0, 0.99f, -0.22f), Vec3(1.94f, 0.05f, 0.1f), kBlack);             // bed rail
  k.box(Vec3(0, 0.2f, -2.18f), Vec3(2.0f, 0.2f, 0.12f), kChrome);
  k.box(Vec3(0, 0.24f, 2.18f), Vec3(2.0f, 0.26f, 0.12f), kChrome);
  k.panel(Vec3(0, 0.62f, 2.156f), Vec2(1.2f, 0.3f), 1.0f, kChrome, false);
  k.panel(Vec3(0, 0.62f, 2.158f), Vec2(1.0f, 0.2f), 1.0f, kBlack, false);
  k.panelPair(0.78f, 0.64f, 2.16f, Vec2(0.3f, 0.22f), 1.0f, kHead, true);
  k.panelPair(0.84f, 0.72f, -2.16f, Vec2(0.2f, 0.36f), -1.0f, kTail, true);
  for (float x : {-0.45f, -0.15f, 0.15f, 0.45f}) k.box(Vec3(x, 1.84f, 0.62f), Vec3(0.2f, 0.08f, 0.12f), kAmber, true);
  l.exhaustX = 0.62f; l.exhaustY = 0.06f; l.exhaustZ = -2.18f;
  l.tailX = 0.84f; l.tailY = 0.72f; l.tailZ = -2.17f; l.tailSize = Vec2(0.22f, 0.4f);
  l.headX = 0.78f; l.headZ = 2.28f;
  k.arches(l, 0.18f);
  k.exhausts(l);
  return l;
}

// 4 "Slayer": a square off-roader, forest green over black cladding, roof rack, bull bar, spare wheel.
Layout bodySlayer(Kit& k) {
  Layout l;
  l.length = 4.2f; l.halfWidth = 0.97f; l.height = 1.95f;
  l.wheelR = 0.46f; l.wheelW = 0.38f; l.wheelFrontZ = 1.32f; l.wheelRearZ = -1.32f;
  l.rim = Vec4(0.55f, 0.56f, 0.5f, 1.0f);
  const Vec4 paint(0.18f, 0.46f, 0.28f, 1.0f);
  k.prism({{-2.0f, 0.2f}, {-2.0f, 0.48f}, {2.0f, 0.48f}, {2.0f, 0.2f}}, 0.98f, 0.98f, {{kTrim}}, kTrim);
  k.prism({{-2.0f, 0.48f}, {-2.0f, 1.0f}, {1.05f, 1.0f}, {2.0f, 0.92f}, {2.02f, 0.48f}}, 0.97f, 0.95f,
          {{paint}, {paint}, {paint}, {paint}, {paint}}, paint);
  k.prism({{-1.95f, 1.0f}, {-1.9f, 1.78f}, {0.55f, 1.8f}, {1.1f, 1.0f}}, 0.92f, 0.86f,
          {{kGlass}, {paint}, {kGlass}, {paint}}, kGlass);
  k.sidePanel(0.925f, 1.4f, -0.1f, Vec2(0.12f, 0.8f), paint);                  // pillars over the glass
  k.sidePanel(0.91f, 1.4f, -1.2f, Vec2(0.12f, 0.8f), paint);
  // Roof rack.
  for (float x : {-0.72f, 0.72f}) k.box(Vec3(x, 1.9f, -0.65f), Vec3(0.06f, 0.06f, 2.2f), kBlack);
  for (float z : {-1.6f, -1.0f, -0.3f, 0.35f}) k.box(Vec3(0, 1.86f, z), Vec3(1.5f, 0.05f, 0.06f), kBlack);
  // Bull bar, bumpers, spare wheel.
  k.box(Vec3(0, 0.3f, 2.12f), Vec3(2.0f, 0.24f, 0.18f), kBlack);
  for (float x : {-0.45f, 0.45f}) k.box(Vec3(x, 0.68f, 2.14f), Vec3(0.08f, 0.6f, 0.08f), kBlack);
  k.box(Vec3(0, 0.96f, 2.14f), Vec3(1.0f, 0.08f, 0.08f), kBlack);
  k.box(Vec3(0, 0.3f, -2.06f), Vec3(2.0f, 0.24f, 0.14f), kBlack);
  k.prism({{-2.02f, 0.55f}, {-2.02f, 1.2f}, {-2.2f, 1.2f}, {-2.2f, 0.55f}}, 0.32f, 0.32f, {{kTyre}}, kTyre, {}, 0.0f);
  k.box(Vec3(0, 0.875f, -2.14f), Vec3(0.34f, 0.34f, 0.2f), l.rim);
  k.panel(Vec3(0, 0.74f, 2.025f), Vec2(1.1f, 0.3f), 1.0f, kBlack, false);
  k.panelPair(0.74f, 0.74f, 2.03f, Vec2(0.26f, 0.26f), 1.0f, kHead, true);
  k.panelPair(0.82f, 0.78f, -2.01f, Vec2(0.2f, 0.42f), -1.0f, kTail, true);
  l.exhaustX = 0.64f; l.exhaustY = 0.12f; l.exhaustZ = -2.13f;
  l.tailX = 0.82f; l.tailY = 0.78f; l.tailZ = -2.03f; l.tailSize = Vec2(0.22f, 0.46f);
  l.headX = 0.74f; l.headZ = 2.22f;
  k.arches(l, 0.2f);
  k.exhausts(l);
  return l;
}

// 5 "Nebula": a smooth sports coupe, violet with a cyan flash and neon rims.
Layout bodyNebula(Kit& k) {
  Layout l;
  l.length = 4.25f; l.halfWidth = 0.96f; l.height = 1.28f;
  l.wheelR = 0.38f; l.wheelW = 0.32f; l.wheelFrontZ = 1.36f; l.wheelRearZ = -1.32f;
  l.rim = Vec4(0.2f, 0.95f, 1.0f, 1.0f);
  const Vec4 paint(0.55f, 0.22f, 0.9f, 1.0f);
  const Vec4 flash(0.2f, 0.9f, 1.0f, 1.0f);
  const std::vector<Stripe> stripes{{-0.06f, 0.06f, flash}};
  k.prism({{-2.1f, 0.05f}, {-2.12f, 0.55f}, {-1.9f, 0.72f}, {0.6f, 0.66f}, {1.9f, 0.46f}, {2.12f, 0.22f}, {2.05f, 0.05f}},
          0.96f, 0.9f, {{paint}, {paint}, {paint, true}, {paint, true}, {paint}, {paint}, {kTrim}}, paint, stripes);
  k.prism({{-1.9f, 0.72f}, {-0.5f, 1.28f}, {0.2f, 1.28f}, {0.95f, 0.66f}}, 0.84f, 0.64f,
          {{kGlass}, {paint, true}, {kGlass}, {paint}}, kGlass, stripes);
  k.prism({{-2.05f, 0.72f}, {-2.15f, 0.8f}, {-1.85f, 0.8f}, {-1.8f, 0.72f}}, 0.9f, 0.9f, {{kBlack}}, kBlack);  // lip spoiler
  k.sidePanel(0.962f, 0.36f, 0.0f, Vec2(2.2f, 0.06f), flash);                  // side flash
  k.box(Vec3(0, 0.1f, -2.12f), Vec3(1.8f, 0.1f, 0.1f), kTrim);                 // diffuser
  k.panel(Vec3(0, 0.16f, 2.085f), Vec2(1.2f, 0.14f), 1.0f, kBlack, false);
  k.panelPair(0.7f, 0.34f, 2.095f, Vec2(0.42f, 0.1f), 1.0f, kHead, true);
  k.panel(Vec3(0, 0.48f, -2.118f), Vec2(1.8f, 0.08f), -1.0f, kTail, true);     // light strip
  k.panelPair(0.78f, 0.4f, -2.12f, Vec2(0.3f, 0.14f), -1.0f, kTail, true);
  l.exhaustX = 0.3f; l.exhaustY = 0.14f; l.exhaustZ = -2.13f;
  l.tailX = 0.7f; l.tailY = 0.44f; l.tailZ = -2.14f; l.tailSize = Vec2(0.5f, 0.18f);
  l.headX = 0.7f; l.headZ = 2.12f;
  k.arches(l, 0.05f);
  k.exhausts(l);
  return l;
}

// 6 "Lightning": a pursuit sedan, white over electric blue, yellow bolt, red-blue light bar, push bar.
Layout bodyLightning(Kit& k) {
  Layout l;
  l.length = 4.3f; l.halfWidth = 0.96f; l.height = 1.58f;
  l.wheelR = 0.39f; l.wheelW = 0.33f; l.wheelFrontZ = 1.38f; l.wheelRearZ = -1.36f;
  l.rim = kBlack;
  const Vec4 white(0.96f, 0.96f, 0.98f, 1.0f);
  const Vec4 blue(0.08f, 0.3f, 0.85f, 1.0f);
  const Vec4 bolt(1.0f, 0.86f, 0.1f, 1.0f);
  k.prism({{-2.12f, 0.06f}, {-2.15f, 0.5f}, {2.15f, 0.5f}, {2.12f, 0.06f}}, 0.96f, 0.96f, {{blue}, {blue}, {blue}, {kTrim}}, blue);
  const std::vector<Stripe> stripes{{-0.12f, 0.12f, blue}};
  k.prism({{-2.15f, 0.5f}, {-2.15f, 0.8f}, {-1.4f, 0.86f}, {0.85f, 0.84f}, {2.1f, 0.7f}, {2.15f, 0.5f}}, 0.96f, 0.91f,
          {{white}, {white, true}, {white}, {white, true}, {white}, {white}}, white, stripes);
  k.prism({{-1.45f, 0.86f}, {-0.95f, 1.45f}, {0.35f, 1.48f}, {0.95f, 0.84f}}, 0.86f, 0.7f,
          {{kGlass}, {white}, {kGlass}, {white}}, kGlass);
  // The bolt: three slanted slivers along each door.
  k.sidePanel(0.962f, 0.62f, 0.55f, Vec2(0.9f, 0.07f), bolt);
  k.sidePanel(0.962f, 0.5f, 0.05f, Vec2(0.5f, 0.07f), bolt);
  k.sidePanel(0.962f, 0.56f, -0.5f, Vec2(0.9f, 0.07f), bolt);
  // Light bar: red left, blue right, dark base.
  k.box(Vec3(0, 1.52f, -0.3f), Vec3(1.2f, 0.06f, 0.26f), kBlack);
  k.box(Vec3(-0.3f, 1.6f, -0.3f), Vec3(0.56f, 0.1f, 0.22f), Vec4(1.0f, 0.12f, 0.12f, 1.0f), true);
  k.box(Vec3(0.3f, 1.6f, -0.3f), Vec3(0.56f, 0.1f, 0.22f), Vec4(0.15f, 0.4f, 1.0f, 1.0f), true);
  // Push bar and bumpers.
  k.box(Vec3(0, 0.3f, 2.21f), Vec3(1.1f, 0.36f, 0.08f), kBlack);
  for (float x : {-0.4f, 0.4f}) k.box(Vec3(x, 0.45f, 2.19f), Vec3(0.08f, 0.6f, 0.08f), kBlack);
  k.box(Vec3(0, 0.16f, 2.16f), Vec3(1.94f, 0.18f, 0.1f), kTrim);
  k.box(Vec3(0, 0.16f, -2.17f), Vec3(1.94f, 0.18f, 0.1f), kTrim);
  k.panelPair(0.72f, 0.58f, 2.156f, Vec2(0.34f, 0.14f), 1.0f, kHead, true);
  k.panelPair(0.72f, 0.66f, -2.156f, Vec2(0.38f, 0.16f), -1.0f, kTail, true);
  k.panel(Vec3(0, 0.66f, -2.156f), Vec2(0.5f, 0.14f), -1.0f, kWhite, false);
  l.exhaustX = 0.62f; l.exhaustY = 0.04f; l.exhaustZ = -2.14f;
  l.tailX = 0.72f; l.tailY = 0.66f; l.tailZ = -2.17f; l.tailSize = Vec2(0.42f, 0.2f);
  l.headX = 0.72f; l.headZ = 2.3f;
  k.arches(l, 0.06f);
  k.exhausts(l);
  return l;
}

// 7 "Poison": a wedge supercar, acid green with a black spine, side intakes, big rear wing.
Layout bodyPoison(Kit& k) {
  Layout l;
  l.length = 4.35f; l.halfWidth = 0.98f; l.height = 1.12f;
  l.wheelR = 0.38f; l.wheelW = 0.36f; l.wheelFrontZ = 1.4f; l.wheelRearZ = -1.35f;
  l.rim = Vec4(0.55f, 1.0f, 0.1f, 1.0f);
  const Vec4 paint(0.5f, 0.95f, 0.12f, 1.0f);
  const std::vector<Stripe> spine{{-0.28f, 0.28f, kBlack}};
  k.prism({{-2.15f, 0.04f}, {-2.17f, 0.58f}, {-1.6f, 0.7f}, {0.2f, 0.6f}, {2.1f, 0.22f}, {2.17f, 0.1f}, {2.1f, 0.04f}},
          0.98f, 0.9f, {{paint}, {paint, true}, {paint, true}, {paint, true}, {paint}, {paint}, {kTrim}}, paint, spine);
  k.prism({{-1.6f, 0.7f}, {-0.55f, 1.12f}, {-0.05f, 1.12f}, {0.8f, 0.6f}}, 0.8f, 0.52f,
          {{kGlass}, {kBlack}, {kGlass}, {paint}}, kGlass);
  // Side intakes: dark wedges ahead of the rear wheels.
  k.prism({{-0.85f, 0.2f}, {-0.85f, 0.5f}, {-0.2f, 0.3f}}, 1.0f, 1.0f, {{kBlack}}, kBlack);
  // Rear wing on two struts.
  k.prism({{-2.2f, 0.98f}, {-2.23f, 1.06f}, {-1.8f, 1.04f}, {-1.77f, 0.98f}}, 1.0f, 1.0f, {{kBlack}}, kBlack);
  for (float x : {-0.6f, 0.6f}) k.box(Vec3(x, 0.84f, -2.0f), Vec3(0.06f, 0.28f, 0.16f), kBlack);
  k.box(Vec3(0, 0.12f, -2.16f), Vec3(1.8f, 0.12f, 0.08f), kBlack);             // diffuser
  k.panel(Vec3(0, 0.1f, 2.17f), Vec2(1.4f, 0.1f), 1.0f, kBlack, false);
  k.panelPair(0.72f, 0.2f, 2.16f, Vec2(0.38f, 0.07f), 1.0f, kHead, true);
  k.panelPair(0.68f, 0.46f, -2.172f, Vec2(0.5f, 0.08f), -1.0f, kTail, true);
  l.exhaustX = 0.22f; l.exhaustY = 0.3f; l.exhaustZ = -2.17f;
  l.tailX = 0.68f; l.tailY = 0.46f; l.tailZ = -2.19f; l.tailSize = Vec2(0.6f, 0.14f);
  l.headX = 0.72f; l.headZ = 2.18f;
  k.arches(l, 0.04f);
  k.exhausts(l);
  return l;
}

using BodyFn = Layout (*)(Kit&);
constexpr std::array<BodyFn, kPlayerCarModels> kBodies{bodyDreamer, bodyWildfire, bodyFirebird, bodyMeteor,
                                                       bodySlayer,  bodyNebula,   bodyLightning, bodyPoison};

// ------------------------------------------------------------------ textures and materials

std::shared_ptr<Texture> makeTexture(int w, int h, const char* name, auto&& alphaAt) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      const float a = std::clamp(static_cast<float>(alphaAt(u, v)), 0.0f, 1.0f);
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
    }
  auto t = std::make_shared<Texture>(w, h, std::move(px), name);
  t->wrap = Texture::Wrap::Clamp;
  return t;
}

float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Soft-edged rounded rectangle: the car's contact shadow.
const std::shared_ptr<Texture>& blobTexture() {
  static auto t = makeTexture(32, 64, "CarShadow", [](float u, float v) {
    const float dx = std::max(std::fabs(u - 0.5f) * 2.0f - 0.55f, 0.0f) / 0.45f;
    const float dy = std::max(std::fabs(v - 0.5f) * 2.0f - 0.7f, 0.0f) / 0.3f;
    return 1.0f - smooth(0.0f, 1.0f, std::sqrt(dx * dx + dy * dy));
  });
  return t;
}

// Round glow, bright centre.
const std::shared_ptr<Texture>& glowTexture() {
  static auto t = makeTexture(32, 32, "Glow", [](float u, float v) {
    const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
    return std::pow(1.0f - smooth(0.0f, 1.0f, d), 1.5f);
  });
  return t;
}

// The head lights' pools on the road: for each lamp a grid from the lamp forward, widening
// and turning slightly outwards, its vertex brightness falling with the square of the
// distance and towards the pool's edges.
void buildHeadBeams(Mesh& m, const Layout& l) {
  constexpr float kReach = 15.0f;
  static const float ds[] = {0.0f, 0.4f, 0.9f, 1.5f, 2.3f, 3.2f, 4.3f, 5.6f, 7.2f, 9.0f, 11.0f, 13.0f, kReach};
  static const float us[] = {-1.0f, -0.65f, -0.3f, 0.0f, 0.3f, 0.65f, 1.0f};
  constexpr int nd = sizeof(ds) / sizeof(ds[0]), nu = sizeof(us) / sizeof(us[0]);
  const Vec3 warm(1.0f, 0.95f, 0.82f);
  const float y = kGround + 0.03f;
  for (float side : {-1.0f, 1.0f}) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (float d : ds) {
      const float along = smooth(0.0f, 0.5f, d) / (1.0f + (d / 3.5f) * (d / 3.5f)) * (1.0f - smooth(kReach * 0.7f, kReach, d));
      const float halfWidth = 0.3f + 0.3f * d / (1.0f + d * 0.04f);
      const float cx = side * (l.headX + 0.08f * d);
      for (float u : us) {
        const float across = 1.0f - smooth(0.35f, 1.0f, std::fabs(u));
        m.vertices.push_back({Vec3(cx + u * halfWidth, y, l.headZ + d), Vec3(0, 1, 0), Vec4(warm * (along * across), 1.0f),
                              Vec2(0.5f + 0.5f * u, d / kReach)});
      }
    }
    // Clockwise seen from above: along +z on the left edge, then across towards +x.
    for (int i = 0; i + 1 < nd; ++i)
      for (int j = 0; j + 1 < nu; ++j) {
        const uint32_t a = base + static_cast<uint32_t>(i * nu + j), b = a + nu, c = b + 1, e = a + 1;
        m.addTriangle(a, b, c);
        m.addTriangle(a, c, e);
      }
  }
  m.recalculateBounds();
}

// Shield stripes that scroll over the shell.
const std::shared_ptr<Texture>& shieldStripes() {
  static auto t = [] {
    auto s = makeTexture(16, 64, "ShieldStripes", [](float, float v) {
      const float f = std::fmod(v * 8.0f, 1.0f);
      return 0.25f + 0.75f * (1.0f - smooth(0.0f, 0.35f, std::fabs(f - 0.5f)));
    });
    s->wrap = Texture::Wrap::Repeat;
    return s;
  }();
  return t;
}

// A hexagon-ish cell grid for the flowing outer shell.
const std::shared_ptr<Texture>& shieldCells() {
  static auto t = [] {
    auto s = makeTexture(64, 64, "ShieldCells", [](float u, float v) {
      const float cu = std::fmod(u * 6.0f + (std::fmod(v * 6.0f, 2.0f) > 1.0f ? 0.5f : 0.0f), 1.0f);
      const float cv = std::fmod(v * 6.0f, 1.0f);
      const float edge = std::min(std::min(cu, 1.0f - cu), std::min(cv, 1.0f - cv));
      return 0.15f + 0.85f * (1.0f - smooth(0.0f, 0.12f, edge));
    });
    s->wrap = Texture::Wrap::Repeat;
    return s;
  }();
  return t;
}

std::shared_ptr<Material> makeMaterial(const char* name, const Vec4& color, bool lit, bool transparent = false,
                                       bool additive = false, std::shared_ptr<Texture> tex = nullptr) {
  auto m = std::make_shared<Material>(name, color);
  m->lit = lit;
  m->transparent = transparent;
  m->additive = additive;
  m->mainTexture = std::move(tex);
  return m;
}

// Materials every car shares, made once: one per look, so the draws batch across cars.
struct SharedMaterials {
  std::shared_ptr<Material> body = makeMaterial("CarBody", Vec4(1.0f), true);
  std::shared_ptr<Material> lamps = makeMaterial("CarLamps", Vec4(1.0f), false);
  std::shared_ptr<Material> wheel = makeMaterial("CarWheel", Vec4(1.0f), true);
  std::shared_ptr<Material> shadow = makeMaterial("CarShadow", Vec4(0.0f, 0.0f, 0.0f, 0.55f), false, true, false, blobTexture());
  std::shared_ptr<Material> brake = makeMaterial("CarBrakeGlow", Vec4(1.0f, 0.15f, 0.1f, 1.0f), false, true, true, glowTexture());
  std::shared_ptr<Material> flame = makeMaterial("CarFlame", Vec4(1.0f), false, true, true);
  std::shared_ptr<Material> flameParticle = makeMaterial("CarFlameParticle", Vec4(1.0f), false, true, true, glowTexture());
  std::shared_ptr<Material> boost = makeMaterial("CarBoost", Vec4(1.0f), false, true, true);
  std::shared_ptr<Material> magnet = makeMaterial("CarMagnetRing", Vec4(1.0f), false, true, true);
  std::shared_ptr<Material> spark = makeMaterial("CarMagnetSpark", Vec4(0.6f, 0.85f, 1.0f, 1.0f), false, true, true, glowTexture());
};
SharedMaterials& shared() {
  static SharedMaterials m;
  return m;
}

// ------------------------------------------------------------------ parts

engine::MeshRenderer* addRenderer(GameObject* o, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats) {
  auto* r = o->addComponent<engine::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->materials = std::move(mats);
  return r;
}

// A tyre with a rim and a dark hub, one mesh of one sub-mesh, rolling about x.
std::shared_ptr<Mesh> wheelMesh(const Layout& l) {
  auto tyre = engine::meshes::wheel(l.wheelR, l.wheelW, 12, kTyre);
  auto rim = engine::meshes::wheel(l.wheelR * 0.62f, l.wheelW + 0.02f, 6, l.rim);
  auto hub = engine::meshes::wheel(l.wheelR * 0.2f, l.wheelW + 0.04f, 6, kBlack);
  const engine::CombineInstance parts[] = {{tyre.get(), -1, engine::Mat4(1.0f)},
                                           {rim.get(), -1, engine::Mat4(1.0f)},
                                           {hub.get(), -1, engine::Mat4(1.0f)}};
  return engine::combineMeshes(parts, true, false, "wheel");
}

GameObject* child(World& w, GameObject* parent, const char* name, const Vec3& pos, bool active = true) {
  GameObject* o = w.create(name, parent);
  o->transform().setLocalPosition(pos);
  if (!active) o->setActive(false);
  return o;
}

// Long flat cone along z from z0 (base, radius r) to z1 (tip), coloured base to tip.
void cone(Mesh& m, const Vec3& base, float r, float length, const Vec4& cBase, const Vec4& cTip, int seg = 6) {
  MeshBuilder b(m);
  const Vec3 tip = base + Vec3(0, 0, length);
  for (int i = 0; i < seg; ++i) {
    const float a0 = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(seg);
    const float a1 = 2.0f * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(seg);
    const Vec3 p0 = base + Vec3(r * std::cos(a0), r * std::sin(a0), 0), p1 = base + Vec3(r * std::cos(a1), r * std::sin(a1), 0);
    const size_t v0 = m.vertices.size();
    b.triangle(p0, p1, tip, cBase, (p0 + p1) * 0.5f - base);
    // Fade to the tip: the builder gives the face one colour, so the tip vertex is re-tinted.
    for (size_t k = v0; k < m.vertices.size(); ++k)
      if (glm::distance(m.vertices[k].position, tip) < 1e-5f) m.vertices[k].color = cTip;
  }
}

engine::ParticleSystem* flameEmitter(GameObject* o, const Vec4& color, float speed) {
  auto* ps = o->addComponent<engine::ParticleSystem>();
  ps->startSize = 0.6f;
  ps->startLifetime = 0.12f;
  ps->startSpeed = speed;
  ps->startColor = color;
  ps->rateOverTime = 60.0f;
  ps->coneAngle = 6.0f;
  ps->maxParticles = 16;
  ps->endSizeScale = 0.2f;
  ps->endAlpha = 0.0f;
  ps->worldSpace = false;  // the car holds its depth; the flames trail it sideways
  ps->material = shared().flameParticle;
  // Emitters point backwards, out of the pipes.
  o->transform().setLocalRotation(engine::eulerDegrees(0.0f, 180.0f, 0.0f));
  return ps;
}

void buildFlames(World& w, GameObject* car, const Layout& l) {
  auto& mats = shared();
  GameObject* ctrl = child(w, car, "danqiController", Vec3(0.0f));
  // The flames' roots sit at local z = 1, one unit ahead of this object's origin, so the
  // pulse that scales z keeps them at the pipes.
  GameObject* fire = child(w, ctrl, "danqi", Vec3(0.0f, l.exhaustY, l.exhaustZ - 1.0f), false);
  auto flames = std::make_shared<Mesh>("flames");
  const float pipes[] = {l.exhaustX, l.exhaustX - 0.17f};
  for (float s : {-1.0f, 1.0f})
    for (float x : pipes) {
      cone(*flames, Vec3(s * x, 0.0f, 1.0f), 0.07f, -0.85f, Vec4(1.0f, 0.55f, 0.15f, 0.9f), Vec4(1.0f, 0.2f, 0.05f, 0.0f));
      cone(*flames, Vec3(s * x, 0.0f, 1.0f), 0.04f, -0.45f, Vec4(0.7f, 0.85f, 1.0f, 1.0f), Vec4(0.4f, 0.6f, 1.0f, 0.0f));
    }
  flames->recalculateBounds();
  addRenderer(fire, flames, {mats.flame});
  for (float s : {-1.0f, 1.0f}) {
    GameObject* side = child(w, fire, s < 0 ? "left" : "right", Vec3(0.0f, 0.0f, 1.0f));
    flameEmitter(child(w, side, "01", Vec3(s * pipes[0], 0, 0)), Vec4(1.0f, 0.55f, 0.2f, 0.9f), 7.0f);
    flameEmitter(child(w, side, "02", Vec3(s * pipes[1], 0, 0)), Vec4(0.55f, 0.7f, 1.0f, 0.9f), 6.0f);
  }

  // Boost: long blue jets and two wind sheets along the sides.
  GameObject* acc = child(w, ctrl, "AccEffect", Vec3(0.0f), false);
  auto boost = std::make_shared<Mesh>("boost");
  for (float s : {-1.0f, 1.0f})
    for (float x : pipes)
      cone(*boost, Vec3(s * x, l.exhaustY, l.exhaustZ), 0.11f, -2.2f, Vec4(0.45f, 0.75f, 1.0f, 0.9f), Vec4(0.2f, 0.3f, 1.0f, 0.0f));
  {
    MeshBuilder b(*boost);
    for (float s : {-1.0f, 1.0f}) {
      const float x = s * (l.halfWidth + 0.25f);
      const Vec4 c(0.6f, 0.85f, 1.0f, 0.35f);
      b.quad(Vec3(x, 0.0f, l.length * 0.4f), Vec3(x, l.height * 0.55f, l.length * 0.3f), Vec3(x, l.height * 0.3f, -l.length * 0.9f),
             Vec3(x, 0.0f, -l.length * 0.8f), c, Vec3(s, 0, 0));
    }
  }
  boost->recalculateBounds();
  auto boostMat = std::make_shared<Material>(*mats.boost);
  boostMat->doubleSided = true;
  addRenderer(acc, boost, {boostMat});
}

// A flat ring on the road from r0 to r1, brightest in the middle (vertex alpha).
std::shared_ptr<Mesh> ringMesh(float r0, float r1, float y, const Vec4& color, int seg, const char* name) {
  auto m = std::make_shared<Mesh>(name);
  const float rm = (r0 + r1) * 0.5f;
  for (int i = 0; i <= seg; ++i) {
    const float a = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(seg);
    const Vec3 d(std::cos(a), 0.0f, std::sin(a));
    const float u = static_cast<float>(i) / static_cast<float>(seg);
    for (float r : {r0, rm, r1}) {
      Vec4 c = color;
      if (r != rm) c.a = 0.0f;
      m->vertices.push_back({Vec3(d.x * r * 0.8f, y, d.z * r * 1.25f), Vec3(0, 1, 0), c, Vec2(u, r == r0 ? 0.0f : (r == rm ? 0.5f : 1.0f))});
    }
  }
  for (int i = 0; i < seg; ++i) {
    const uint32_t a = static_cast<uint32_t>(i * 3), b = a + 3;
    for (uint32_t k = 0; k < 2; ++k) {
      // Clockwise seen from above.
      m->addTriangle(a + k, b + k, b + k + 1);
      m->addTriangle(a + k, b + k + 1, a + k + 1);
    }
  }
  m->recalculateBounds();
  return m;
}

void buildMagnet(World& w, GameObject* car, const Layout& l) {
  auto& mats = shared();
  GameObject* fx = child(w, car, "magnetEffect", Vec3(0.0f), false);
  auto ringMat = std::make_shared<Material>(*mats.magnet);
  ringMat->doubleSided = true;
  addRenderer(child(w, fx, "ring", Vec3(0.0f)), ringMesh(2.3f, 3.0f, kGround + 0.04f, Vec4(0.45f, 0.8f, 1.0f, 0.9f), 28, "magnetRing"),
              {ringMat});
  GameObject* sparks = child(w, fx, "sparks", Vec3(0.0f, kGround + 0.1f, 0.0f));
  sparks->transform().setLocalRotation(engine::eulerDegrees(-90.0f, 0.0f, 0.0f));
  auto* ps = sparks->addComponent<engine::ParticleSystem>();
  ps->startSize = 0.25f;
  ps->startLifetime = 0.7f;
  ps->startSpeed = 2.5f;
  ps->rateOverTime = 30.0f;
  ps->coneAngle = 10.0f;
  ps->shapeRadius = l.length * 0.55f;
  ps->maxParticles = 32;
  ps->worldSpace = false;
  ps->startColor = Vec4(0.6f, 0.85f, 1.0f, 1.0f);
  ps->material = mats.spark;
}

void buildShield(World& w, GameObject* car, const Layout& l) {
  GameObject* shield = child(w, car, "carRepair", Vec3(0.0f, l.height * 0.35f, 0.0f), false);
  auto shell = engine::meshes::sphere(1.0f, 6, 12, Vec4(1.0f), "shieldShell");
  // CarRepair drives this one's colour (a grey pulse) and scrolls its stripes.
  auto shellMat = makeMaterial("ShieldShell", Vec4(41.0f / 255.0f, 41.0f / 255.0f, 41.0f / 255.0f, 1.0f), false, true, true, shieldStripes());
  shellMat->mainTextureScale = Vec2(2.0f, 2.0f);
  GameObject* a = child(w, shield, "protect_shell", Vec3(0.0f));
  a->transform().setLocalScale(Vec3(l.halfWidth + 0.35f, l.height * 0.75f, l.length * 0.5f + 0.4f));
  addRenderer(a, shell, {shellMat});
  a->addComponent<CarRepair>();
  // ProtectChange scrolls this one's cells.
  auto flowMat = makeMaterial("ShieldFlow", Vec4(0.25f, 0.6f, 1.0f, 0.55f), false, true, true, shieldCells());
  flowMat->mainTextureScale = Vec2(3.0f, 2.0f);
  GameObject* b = child(w, shield, "protect_flow", Vec3(0.0f));
  b->transform().setLocalScale(Vec3(l.halfWidth + 0.45f, l.height * 0.8f, l.length * 0.5f + 0.5f));
  addRenderer(b, shell, {flowMat});
  b->addComponent<ProtectChange>();
  // ShowTimeProtect flips this ring's texture.
  auto flashMat = makeMaterial("ShieldFlash", Vec4(0.4f, 0.8f, 1.0f, 0.9f), false, true, true, shieldFlipbookTextures()[0]);
  flashMat->doubleSided = true;
  GameObject* c = child(w, shield, "protect_flash", Vec3(0.0f, kGround + 0.03f - l.height * 0.35f, 0.0f));
  auto disc = engine::meshes::plane(2.0f * l.halfWidth + 1.2f, l.length + 1.2f, Vec4(1.0f), Vec2(1.0f), "shieldFlash");
  addRenderer(c, disc, {flashMat});
  c->addComponent<ShowTimeProtect>()->protect_texs = shieldFlipbookTextures();
}

}  // namespace

// ------------------------------------------------------------------ public

const char* playerCarName(int index) {
  if (index < 0 || index >= kPlayerCarModels) return "";
  return kNames[static_cast<size_t>(index)];
}

PlayerCarCollider playerCarCollider(int index) {
  // Each car's roof height comes from its own body, measured once.
  static const std::array<float, kPlayerCarModels> heights = [] {
    std::array<float, kPlayerCarModels> h{};
    for (int i = 0; i < kPlayerCarModels; ++i) {
      Kit kit;
      kBodies[static_cast<size_t>(i)](kit);
      kit.lit.recalculateBounds();
      kit.lamp.recalculateBounds();
      h[static_cast<size_t>(i)] = std::max(kit.lit.bounds().max.y, kit.lamp.bounds().max.y) - kGround;
    }
    return h;
  }();
  const float h = (index >= 0 && index < kPlayerCarModels) ? heights[static_cast<size_t>(index)] : 1.5f;
  return {Vec3(0.0f, kGround + h * 0.5f, 0.0f), Vec3(kCarWidth, h, kCarLength)};
}

const std::vector<std::shared_ptr<Texture>>& shieldFlipbookTextures() {
  // Four frames of a ring of dashes turning a quarter step each frame.
  static const std::vector<std::shared_ptr<Texture>> frames = [] {
    std::vector<std::shared_ptr<Texture>> f;
    for (int k = 0; k < 4; ++k) {
      const std::string name = "ShieldFlash" + std::to_string(k);
      f.push_back(makeTexture(64, 64, name.c_str(), [k](float u, float v) {
        const float dx = (u - 0.5f) * 2.0f, dy = (v - 0.5f) * 2.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float ang = std::atan2(dy, dx) / (2.0f * engine::kPi) + 0.5f;
        const float dash = std::fmod(ang * 12.0f + static_cast<float>(k) * 0.25f, 1.0f) < 0.55f ? 1.0f : 0.25f;
        const float band = 1.0f - smooth(0.0f, 0.08f, std::fabs(r - 0.85f));
        return band * dash + 0.15f * (1.0f - smooth(0.0f, 0.85f, r));
      }));
    }
    return f;
  }();
  return frames;
}

GameObject* buildPlayerCar(World& w, int index, GameObject* parent) {
  if (index < 0 || index >= kPlayerCarModels) return nullptr;
  auto& mats = shared();
  GameObject* car = w.create("Car" + std::to_string(index + 1), parent);

  Kit kit;
  const Layout l = kBodies[static_cast<size_t>(index)](kit);
  // One body mesh: lit surfaces in sub-mesh 0, lamp lenses in sub-mesh 1.
  const engine::CombineInstance parts[] = {{&kit.lit, -1, engine::Mat4(1.0f)}, {&kit.lamp, -1, engine::Mat4(1.0f)}};
  auto body = engine::combineMeshes(parts, false, false, std::string("body_") + kNames[static_cast<size_t>(index)]);
  addRenderer(child(w, car, "cheshen", Vec3(0.0f)), body, {mats.body, mats.lamps});

  // Wheels: all four share one mesh and material, so they draw as one instanced batch.
  auto wheel = wheelMesh(l);
  const float wx = l.wheelX(), wy = kGround + l.wheelR;
  addRenderer(child(w, car, "veh_wheel_fl", Vec3(-wx, wy, l.wheelFrontZ)), wheel, {mats.wheel});
  addRenderer(child(w, car, "veh_wheel_fr", Vec3(wx, wy, l.wheelFrontZ)), wheel, {mats.wheel});
  GameObject* axle = child(w, car, "veh_wheel_b", Vec3(0.0f, wy, l.wheelRearZ));
  addRenderer(child(w, axle, "wheel_rl", Vec3(-wx, 0.0f, 0.0f)), wheel, {mats.wheel});
  addRenderer(child(w, axle, "wheel_rr", Vec3(wx, 0.0f, 0.0f)), wheel, {mats.wheel});
  child(w, car, "Wheel_Back_L", Vec3(-wx, kGround + 0.02f, l.wheelRearZ));
  child(w, car, "Wheel_Back_R", Vec3(wx, kGround + 0.02f, l.wheelRearZ));

  addRenderer(child(w, car, "veh_shadow", Vec3(0.0f, kGround + 0.015f, 0.0f)),
              engine::meshes::plane(2.0f * l.halfWidth + 0.5f, l.length + 0.6f, Vec4(1.0f), Vec2(1.0f), "carShadow"), {mats.shadow});

  // Brake lights: glows over the tail lamps, towards the camera behind.
  {
    auto glow = std::make_shared<Mesh>("brakeGlow");
    MeshBuilder b(*glow);
    const Vec2 s = l.tailSize * 2.2f + Vec2(0.2f);
    for (float x : {-l.tailX, l.tailX}) {
      const Vec3 c(x, l.tailY, l.tailZ - 0.02f);
      b.quad(c + Vec3(-s.x / 2, -s.y / 2, 0), c + Vec3(-s.x / 2, s.y / 2, 0), c + Vec3(s.x / 2, s.y / 2, 0), c + Vec3(s.x / 2, -s.y / 2, 0),
             Vec4(1.0f), Vec3(0, 0, -1));
    }
    glow->recalculateBounds();
    addRenderer(child(w, car, "lights_stop", Vec3(0.0f), false), glow, {mats.brake});
  }

  // Head lights: two pools of light on the road ahead, leaving the road at the lamps in the
  // car's nose, spreading and fading with distance. The brightness is in the vertex
  // colours of a fine grid (an additive blend adds colour times opacity), so the pools are
  // soft at their edges and near the lamps alike. Each car has its own material: the fade
  // sets its opacity.
  {
    auto beams = std::make_shared<Mesh>("headBeams");
    buildHeadBeams(*beams, l);
    auto beamMat = makeMaterial("HeadLights", Vec4(1.0f, 1.0f, 1.0f, 0.6f), false, true, true);
    addRenderer(child(w, car, "lights_headlights", Vec3(0.0f), false), beams, {beamMat});
  }

  child(w, car, "InitPoint_Front", Vec3(0.0f, l.height * 0.5f, l.length * 0.5f - 0.4f));
  buildMagnet(w, car, l);
  buildShield(w, car, l);
  buildFlames(w, car, l);
  return car;
}
