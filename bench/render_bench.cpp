// Drawing cost of a race-sized scene: 500 objects (road pieces, lane markings, rails,
// lamps, cars of several models, rocks), drawn from the race camera at 960x540 into an
// offscreen OpenGL context (llvmpipe here). Reports frames per second and draw calls.
// Try LP_NUM_THREADS=2 to stand in for a two-core phone.
// RENDER_BENCH_SCREENSHOT=file.png writes one frame of the scene to look at.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/platform/engine.h"
#include "engine/platform/gl_context.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

std::shared_ptr<Material> mat(const char* name, Vec4 c, bool lit = true) {
  auto m = std::make_shared<Material>(name, c);
  m->lit = lit;
  return m;
}

// A car: body, cabin and four wheels merged into one mesh with three sub-meshes.
std::shared_ptr<Mesh> carMesh(float length) {
  auto body = meshes::box(Vec3(1.8f, 0.6f, length));
  auto cabin = meshes::wedge(Vec3(1.6f, 0.5f, length * 0.45f));
  auto wheel = meshes::wheel(0.35f, 0.25f, 8);
  std::vector<CombineInstance> parts = {{body.get(), -1, glm::translate(Mat4(1), Vec3(0, 0.6f, 0))},
                                        {cabin.get(), -1, glm::translate(Mat4(1), Vec3(0, 1.15f, -0.1f * length))}};
  for (float x : {-0.9f, 0.9f})
    for (float z : {-0.32f * length, 0.32f * length})
      parts.push_back({wheel.get(), -1, glm::translate(Mat4(1), Vec3(x, 0.35f, z))});
  // Merge the wheels into one part so the car has body, glass and tyre sub-meshes.
  auto wheels = combineMeshes(std::span(parts).subspan(2), true, true, "wheels");
  CombineInstance three[] = {parts[0], parts[1], {wheels.get()}};
  return combineMeshes(three, false, true, "car");
}

void buildScene(World& world, int objects) {
  RenderSettings::reset();
  RenderSettings::ambientLight = Vec4(0.55f, 0.55f, 0.6f, 1);
  RenderSettings::fog = true;
  RenderSettings::fogColor = Vec4(0.75f, 0.85f, 0.95f, 1);
  RenderSettings::fogStartDistance = 60;
  RenderSettings::fogEndDistance = 240;

  GameObject* camObj = world.create("Main Camera");
  camObj->tag = "MainCamera";
  auto* cam = camObj->addComponent<Camera>();
  cam->backgroundColor = Vec4(0.55f, 0.8f, 0.98f, 1);
  cam->farClipPlane = 300;
  camObj->transform().setPosition(Vec3(0, 7, -2));
  camObj->transform().setEulerAngles(Vec3(34, 0, 0));

  GameObject* sun = world.create("Directional Light");
  sun->addComponent<Light>()->intensity = 0.6f;
  sun->transform().setEulerAngles(Vec3(50, -30, 0));

  auto asphalt = mat("asphalt", Vec4(0.32f, 0.33f, 0.36f, 1));
  auto paint = mat("paint", Vec4(0.95f, 0.95f, 0.9f, 1));
  auto rail = mat("rail", Vec4(0.8f, 0.8f, 0.85f, 1));
  auto sea = mat("sea", Vec4(0.1f, 0.55f, 0.8f, 1));
  auto sand = mat("sand", Vec4(0.93f, 0.85f, 0.6f, 1));
  auto lamp = mat("lamp", Vec4(1, 0.95f, 0.7f, 1), false);
  lamp->emission = Vec3(0.3f, 0.25f, 0.1f);
  auto glass = mat("glass", Vec4(0.2f, 0.3f, 0.4f, 1));
  auto tyre = mat("tyre", Vec4(0.1f, 0.1f, 0.1f, 1));
  std::shared_ptr<Material> paints[] = {mat("red", Vec4(0.9f, 0.2f, 0.2f, 1)), mat("yellow", Vec4(0.95f, 0.8f, 0.2f, 1)),
                                        mat("blue", Vec4(0.2f, 0.4f, 0.9f, 1)), mat("white", Vec4(0.95f, 0.95f, 0.95f, 1)),
                                        mat("green", Vec4(0.3f, 0.8f, 0.4f, 1))};
  auto roadPiece = meshes::plane(20, 20, Vec4(1));
  auto sidePiece = meshes::plane(40, 20, Vec4(1));
  auto marking = meshes::box(Vec3(0.2f, 0.02f, 3));
  auto railMesh = meshes::box(Vec3(0.2f, 0.5f, 10));
  auto post = meshes::cylinder(0.12f, 5, 6);
  auto rock = meshes::sphere(1.2f, 4, 6);
  std::shared_ptr<Mesh> cars[] = {carMesh(4.0f), carMesh(4.6f), carMesh(6.5f)};

  int made = 0;
  auto add = [&](const char* name, const std::shared_ptr<Mesh>& m, std::vector<std::shared_ptr<Material>> mats, Vec3 pos) {
    if (made >= objects) return;
    GameObject* o = world.create(name);
    o->transform().setPosition(pos);
    auto* r = o->addComponent<MeshRenderer>();
    r->mesh = m;
    r->materials = std::move(mats);
    ++made;
  };
  // Road pieces and the sea and sand beside them, out to 260 ahead.
  for (int i = 0; i < 14; ++i) {
    float z = i * 20.0f;
    add("Road", roadPiece, {asphalt}, Vec3(0, 0, z));
    add("Sea", sidePiece, {sea}, Vec3(-30, -0.5f, z));
    add("Beach", sidePiece, {sand}, Vec3(30, -0.2f, z));
  }
  // Lane markings between the five lanes, rails on both sides, lamps.
  for (int i = 0; i < 60; ++i)
    for (float x : {-5.85f, -1.95f, 1.95f, 5.85f}) add("Marking", marking, {paint}, Vec3(x, 0.01f, i * 4.5f));
  for (int i = 0; i < 26; ++i)
    for (float x : {-10.0f, 10.0f}) add("Rail", railMesh, {rail}, Vec3(x, 0.6f, i * 10.0f));
  for (int i = 0; i < 20; ++i)
    for (float x : {-10.5f, 10.5f}) {
      add("LampPost", post, {rail}, Vec3(x, 2.5f, i * 13.0f));
      add("Lamp", marking, {lamp}, Vec3(x, 5.0f, i * 13.0f));
    }
  // Traffic and rocks fill the rest.
  const float lanes[] = {-7.8f, -3.9f, 0.0f, 3.9f, 7.8f};
  for (int i = 0; made < objects; ++i) {
    if (i % 7 == 6) {
      add("Rock", rock, {sand}, Vec3(18 + (i % 5) * 3.0f, 0.3f, (i * 37 % 250) * 1.0f));
      continue;
    }
    add("Car", cars[i % 3], {paints[i % 5], glass, tyre}, Vec3(lanes[i % 5], 0, 10 + (i * 53 % 240) * 1.0f));
  }

  GameObject* smoke = world.create("Nitro");
  smoke->transform().setPosition(Vec3(0, 0.5f, 4));
  smoke->transform().setEulerAngles(Vec3(0, 180, 0));
  auto* ps = smoke->addComponent<ParticleSystem>();
  ps->rateOverTime = 60;
  ps->startSize = 0.6f;
  ps->startColor = Vec4(0.4f, 0.7f, 1.0f, 1);
}

void BM_DrawScene(benchmark::State& state, bool gl) {
  const int objects = static_cast<int>(state.range(0));
  std::unique_ptr<GlContext> ctx;
  if (gl) {
    std::string why;
    ctx = GlContext::create(960, 540, &why);
    if (!ctx) {
      state.SkipWithError(("no OpenGL context: " + why).c_str());
      return;
    }
  }
  {
    Engine eng(std::make_unique<HeadlessPlatform>(60, 960, 540));
    std::string why;
    if (gl) {
      auto r = GlRenderer::create(&why);
      if (!r) {
        state.SkipWithError(why.c_str());
        return;
      }
      eng.setRenderer(std::move(r));
    } else {
      eng.setRenderer(std::make_unique<NullRenderer>());
    }
    buildScene(eng.world(), objects);
    for (int i = 0; i < 30; ++i) eng.frame();  // uploads and the particles' steady state
    if (gl) glFinish();
    if (gl) {
      if (const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT")) {
        eng.frame();
        saveScreenshot(shot, 960, 540, &why);
      }
    }
    for (auto _ : state) {
      eng.frame();
      // Wait for the frame to be done: llvmpipe draws on threads of its own.
      if (gl) glFinish();
      if (ctx) ctx->swap();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = eng.renderer()->drawCallsLastFrame();
    state.counters["objects"] = objects;
  }
  RenderSettings::reset();
}

void BM_DrawSceneGl(benchmark::State& s) { BM_DrawScene(s, true); }
void BM_BuildQueueNull(benchmark::State& s) { BM_DrawScene(s, false); }

}  // namespace

BENCHMARK(BM_DrawSceneGl)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildQueueNull)->Arg(500)->Unit(benchmark::kMicrosecond);
