#include "game/ui/hall/ui_car_controller.h"

#include <cmath>
#include <string>

#include "engine/core/json.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/art/player_cars.h"
#include "game/data/game_date.h"

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;

void UI_CarController::start() {
  registerInstance();
  turntable = gameObject().findDeep("Turntable");
  for (int i = 0; i < kCarCount; ++i) carsList[i] = gameObject().findDeep("Car" + std::to_string(i + 1));
  showOnly(GameDate::drivenCarIndex());
}

void UI_CarController::showOnly(int index) {
  if (index < 0 || index >= kCarCount) index = 0;
  for (int i = 0; i < kCarCount; ++i)
    if (carsList[i]) carsList[i]->setActive(i == index);
}

void UI_CarController::update() {
  if (!turntable) return;
  const float yaw = kTurnDegreesPerSecond * engine::Time::unscaledDeltaTime();
  auto& t = turntable->transform();
  t.setLocalRotation(glm::normalize(engine::eulerDegrees(0.0f, yaw, 0.0f) * t.localRotation()));
}

void UI_CarController::describe(engine::JsonWriter& out) const {
  int shown = -1;
  for (int i = 0; i < kCarCount; ++i)
    if (carsList[i] && carsList[i]->activeSelf()) shown = i;
  out.field("shown", shown);
}

namespace {

// A low, many-sided disc: the turntable the cars stand on.
std::shared_ptr<engine::Mesh> pedestalMesh() {
  auto top = engine::meshes::cylinder(3.4f, 0.16f, 24, Vec4(0.8f, 0.84f, 0.92f, 1.0f), "pedestalTop");
  auto rim = engine::meshes::cylinder(3.55f, 0.12f, 24, Vec4(0.2f, 0.55f, 1.0f, 1.0f), "pedestalRim");
  const engine::CombineInstance parts[] = {
      {top.get(), -1, glm::translate(engine::Mat4(1.0f), Vec3(0.0f, -0.08f, 0.0f))},
      {rim.get(), -1, glm::translate(engine::Mat4(1.0f), Vec3(0.0f, -0.16f, 0.0f))}};
  return engine::combineMeshes(parts, true, true, "pedestal");
}

// The floor of the room: a wide disc that darkens towards its edge (vertex colours).
std::shared_ptr<engine::Mesh> floorMesh() {
  auto m = std::make_shared<engine::Mesh>("showroomFloor");
  constexpr int kSeg = 32;
  constexpr float kR = 40.0f;
  const Vec4 inner(0.62f, 0.72f, 0.9f, 1.0f), outer(0.2f, 0.26f, 0.45f, 1.0f);
  m->vertices.push_back({Vec3(0.0f), Vec3(0, 1, 0), inner, engine::Vec2(0.5f)});
  for (int i = 0; i <= kSeg; ++i) {
    const float a = 2.0f * engine::kPi * static_cast<float>(i) / kSeg;
    m->vertices.push_back({Vec3(kR * std::cos(a), 0.0f, kR * std::sin(a)), Vec3(0, 1, 0), outer, engine::Vec2(0.5f)});
  }
  // Clockwise seen from above: the centre, then the rim in order of decreasing angle.
  for (uint32_t i = 1; i <= kSeg; ++i) m->addTriangle(0, i + 1, i);
  m->recalculateBounds();
  return m;
}

}  // namespace

GameObject* buildHallShowcase(engine::World& w, GameObject* parent) {
  GameObject* root = w.create("CarShowcase", parent);

  GameObject* floor = w.create("Floor", root);
  floor->transform().setLocalPosition(Vec3(0.0f, -0.2f, 0.0f));
  auto* fr = floor->addComponent<engine::MeshRenderer>();
  fr->mesh = floorMesh();
  fr->materials = {std::make_shared<engine::Material>("ShowroomFloor", Vec4(1.0f))};
  fr->materials[0]->lit = false;

  GameObject* table = w.create("Turntable", root);
  // Turned so that the car first shows its front three-quarter to the camera.
  table->transform().setLocalRotation(engine::eulerDegrees(0.0f, 210.0f, 0.0f));
  auto* pr = table->addComponent<engine::MeshRenderer>();
  pr->mesh = pedestalMesh();
  pr->materials = {std::make_shared<engine::Material>("Pedestal", Vec4(1.0f))};
  for (int i = 0; i < kPlayerCarModels; ++i) {
    GameObject* entry = w.create("Car" + std::to_string(i + 1), table);
    // The model's origin is 0.2 above its tyres; the turntable's top is at y = 0 here.
    entry->transform().setLocalPosition(Vec3(0.0f, 0.2f, 0.0f));
    if (GameObject* model = buildPlayerCar(w, i, entry)) model->name = "model";
  }

  GameObject* camObj = w.create("ShowcaseCamera", root);
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<engine::Camera>();
  cam->fieldOfView = kShowcaseFov;
  cam->backgroundColor = Vec4(0.16f, 0.22f, 0.4f, 1.0f);
  // Looks down at the car from kShowcaseElevation degrees, turned down a little further so
  // that the car lands kShowcaseCarScreenY below the top of the screen rather than in
  // the middle: the car-choice window keeps its name above and its bars below that band.
  const Vec3 carCentre(0.0f, 0.55f, 0.0f);
  const float e = kShowcaseElevation * engine::kDeg2Rad;
  const float below = std::atan(std::tan(kShowcaseFov * 0.5f * engine::kDeg2Rad) * (1.0f - 2.0f * kShowcaseCarScreenY));
  camObj->transform().setLocalPosition(carCentre + kShowcaseDistance * Vec3(0.0f, std::sin(e), -std::cos(e)));
  camObj->transform().setLocalRotation(engine::eulerDegrees(kShowcaseElevation + below * engine::kRad2Deg, 0.0f, 0.0f));

  GameObject* sun = w.create("ShowcaseLight", root);
  auto* light = sun->addComponent<engine::Light>();
  light->intensity = 0.85f;
  light->color = Vec4(1.0f, 0.97f, 0.92f, 1.0f);
  sun->transform().setLocalRotation(engine::eulerDegrees(50.0f, 35.0f, 0.0f));
  engine::RenderSettings::ambientLight = Vec4(0.5f, 0.52f, 0.6f, 1.0f);
  engine::RenderSettings::fog = false;

  root->addComponent<UI_CarController>();
  return root;
}
