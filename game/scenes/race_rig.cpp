#include "game/scenes/race_rig.h"

#include <cstdint>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/road_meshes.h"
#include "game/camera/camera_mode.h"
#include "game/camera/speed_streaks.h"

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

using art::road::kLaneWidth;
using art::road::kPavedHalfWidth;

constexpr float kGroundWidth = 24.0f;   // the five 3.9-wide lanes and a shoulder each side
constexpr float kGroundLength = 400.0f; // past the far end of the traffic (250)
constexpr float kTileLength = 8.0f;     // one dash and gap of the lane lines

// One tile of the stand-in road across its whole width: asphalt, white edge lines,
// dashed lane lines at the four lane borders.
std::shared_ptr<engine::Texture> groundTexture() {
  constexpr int kW = 192, kH = 32;
  std::vector<uint8_t> px(kW * kH * 4);
  auto xToPixel = [](float x) { return static_cast<int>((x / kGroundWidth + 0.5f) * kW); };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float wx = (static_cast<float>(x) + 0.5f) / kW * kGroundWidth - kGroundWidth * 0.5f;
      uint8_t r = 70, g = 74, b = 80;  // asphalt
      if (std::abs(wx) > kPavedHalfWidth) { r = 110; g = 112; b = 108; }  // shoulders
      for (float edge : {-kPavedHalfWidth, kPavedHalfWidth})
        if (x == xToPixel(edge)) r = g = b = 235;
      if (y < kH / 2)
        for (int border = 1; border <= 4; ++border)
          if (x == xToPixel((static_cast<float>(border) - 2.5f) * kLaneWidth)) r = g = b = 235;
      uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
      p[0] = r; p[1] = g; p[2] = b; p[3] = 255;
    }
  auto t = std::make_shared<engine::Texture>(kW, kH, std::move(px), "StandInRoad");
  t->filter = engine::Texture::Filter::Point;
  return t;
}

}  // namespace

RaceRig buildRaceRig(engine::World& w, bool withStandInGround) {
  RaceRig rig;

  rig.camera = w.create("Main Camera");
  rig.camera->tag = "MainCamera";
  auto* cam = rig.camera->addComponent<engine::Camera>();
  // A 60-degree vertical angle at the window's landscape aspect: the road, both rails and
  // the sea beside it in view.
  cam->fieldOfView = 60.0f;
  cam->nearClipPlane = 0.3f;
  cam->farClipPlane = 400.0f;
  cam->backgroundColor = Vec4(0.55f, 0.8f, 0.98f, 1.0f);  // clear coastal sky
  rig.camera->addComponent<engine::Animation>();  // CameraMode's shake player; clips come with the scene
  buildSpeedStreaks(w, rig.camera);
  auto* mode = rig.camera->addComponent<CameraMode>();
  // The saved framing's resting pose, where CameraMode also puts it when it starts.
  rig.camera->transform().setPosition(mode->CamPosArray[CameraMode::currentMode()]);
  rig.camera->transform().setRotation(mode->CamRotArray[CameraMode::currentMode()]);

  rig.light = w.create("Directional Light");
  auto* light = rig.light->addComponent<engine::Light>();
  light->color = Vec4(1.0f, 0.96f, 0.88f, 1.0f);
  light->intensity = 0.8f;
  rig.light->transform().setRotation(engine::eulerDegrees(50.0f, -30.0f, 0.0f));
  engine::RenderSettings::ambientLight = kRaceAmbientLight;
  engine::RenderSettings::fog = false;

  // The physics ground at the road's top: a thrown car lands on it. Without a physics
  // service (some tests) there is nothing to land on and nothing to add.
  if (auto* physics = engine::BulletPhysics::current()) physics->addGround(0.0f);
  if (!withStandInGround) return rig;
  rig.ground = w.create("Ground");
  rig.ground->transform().setPosition(Vec3(0.0f, -0.02f, kGroundLength * 0.5f - 30.0f));
  auto* r = rig.ground->addComponent<engine::MeshRenderer>();
  r->mesh = engine::meshes::plane(kGroundWidth, kGroundLength, Vec4(1.0f), Vec2(1.0f, kGroundLength / kTileLength), "ground");
  auto mat = std::make_shared<engine::Material>("Ground", Vec4(1.0f));
  mat->mainTexture = groundTexture();
  r->materials = {mat};
  return rig;
}
