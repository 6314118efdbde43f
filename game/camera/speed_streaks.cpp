#include "game/camera/speed_streaks.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// Columns of dashes at scattered places round the tube; white, the material tints.
std::shared_ptr<engine::Texture> streakTexture() {
  constexpr int kW = 64, kH = 64;
  std::vector<uint8_t> px(kW * kH * 4, 0);
  uint32_t seed = 0x2545F491u;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  for (int x = 0; x < kW; ++x) {
    if (next() % 3 != 0) continue;  // about a third of the columns carry a streak
    const int start = static_cast<int>(next() % kH);
    const int len = 10 + static_cast<int>(next() % 24);
    const uint8_t peak = static_cast<uint8_t>(150 + next() % 105);
    for (int k = 0; k < len; ++k) {
      const int y = (start + k) % kH;
      const float fade = std::sin(3.14159f * static_cast<float>(k) / static_cast<float>(len));
      uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(static_cast<float>(peak) * fade);
    }
  }
  auto t = std::make_shared<engine::Texture>(kW, kH, std::move(px), "SpeedStreaks");
  t->filter = engine::Texture::Filter::Bilinear;
  return t;
}

// An elliptical tube along +z, from z0 to z1, seen from inside; opaque near, clear far.
std::shared_ptr<engine::Mesh> tubeMesh(float rx, float ry, float z0, float z1, int seg) {
  auto m = std::make_shared<engine::Mesh>("speedTube");
  for (int i = 0; i <= seg; ++i) {
    const float a = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(seg);
    const Vec3 d(std::cos(a), std::sin(a), 0.0f);
    const float u = static_cast<float>(i) / static_cast<float>(seg) * 3.0f;
    m->vertices.push_back({Vec3(d.x * rx, d.y * ry, z0), -d, Vec4(1, 1, 1, 1), Vec2(u, 0.0f)});
    m->vertices.push_back({Vec3(d.x * rx * 1.4f, d.y * ry * 1.4f, z1), -d, Vec4(1, 1, 1, 0), Vec2(u, 2.0f)});
  }
  for (int i = 0; i < seg; ++i) {
    const uint32_t a = static_cast<uint32_t>(i * 2);
    m->addTriangle(a, a + 1, a + 3);
    m->addTriangle(a, a + 3, a + 2);
  }
  m->recalculateBounds();
  return m;
}

}  // namespace

void SpeedStreaks::start() {
  if (auto* r = gameObject().getComponent<engine::MeshRenderer>()) material_ = r->material();
}

void SpeedStreaks::update() {
  if (!material_) return;
  // The tube's v runs away from the camera: a falling offset brings the streaks nearer.
  float v = material_->mainTextureOffset.y - scrollPerSecond * engine::Time::deltaTime();
  material_->mainTextureOffset.y = v - std::floor(v);
}

engine::GameObject* buildSpeedStreaks(engine::World& world, engine::GameObject* camera) {
  engine::GameObject* fx = world.create("FxSpeed_color", camera);
  auto* r = fx->addComponent<engine::MeshRenderer>();
  // Landscape view: the tube is wider than tall so the streaks hug all four edges.
  r->mesh = tubeMesh(2.6f, 1.5f, 0.6f, 9.0f, 24);
  auto mat = std::make_shared<engine::Material>("SpeedStreaks", Vec4(0.85f, 0.93f, 1.0f, 0.9f));
  mat->lit = false;
  mat->transparent = true;
  mat->additive = true;
  mat->doubleSided = true;
  mat->mainTexture = streakTexture();
  r->materials = {mat};
  // The renderer's own instance is made here, at load: the streaks first start mid-race,
  // where a steady frame allocates nothing.
  r->material();
  fx->addComponent<SpeedStreaks>();
  fx->setActive(false);
  return fx;
}
