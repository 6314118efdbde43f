/*
 * Builds a small road scene in code and registers it as Scene_Demo. A Dropper routine takes boxes
 * from a spawn pool, each box's Mover carries it towards the camera, and the Gate's trigger counts
 * it on a label and plays a chime. The components reach one another through raw pointers that the
 * build step fills in once the objects exist. Sizes, lane spacing, speed and spawn interval are
 * plain numbers that depend on one another across the classes and the build step.
 */
#include "app/demo_scene.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/pool.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"

namespace app {

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Scales the yaw step by frame time, so the speed does not depend on the frame rate: at 90 degrees
// per second a full turn takes 4 s.
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90.0f;
  void update() override {
    auto e = transform().localEulerAngles();
    e.y += degreesPerSecond * engine::Time::deltaTime();
    transform().setLocalEulerAngles(e);
  }
  const char* typeName() const override { return "Spinner"; }
};

// Boxes roll down the lanes towards the camera; each one passing the gate's trigger
// counts on the label and chimes.
class Mover : public engine::Component {
 public:
  void update() override { transform().translate(Vec3(0, 0, -20.0f * engine::Time::deltaTime())); }
  const char* typeName() const override { return "Mover"; }
};

class Gate : public engine::Component {
 public:
  engine::Label* label = nullptr;
  engine::AudioSource* chime = nullptr;
  int passed = 0;
  void onTriggerEnter(engine::GameObject& other) override {
    // The tag set by the pool's factory is what makes an object count; anything else entering the
    // trigger is ignored.
    if (other.tag != "Box") return;
    ++passed;
    if (label) label->text = "PASSED " + std::to_string(passed);
    if (chime) chime->play();
  }
  const char* typeName() const override { return "Gate"; }
};

// Every half second sends one pooled box down a lane and returns the farthest behind.
class Dropper : public engine::Component {
 public:
  engine::SpawnPool* pool = nullptr;
  void start() override { startRoutine(run(), "drop"); }
  const char* typeName() const override { return "Dropper"; }

 private:
  engine::Routine run() {
    for (;;) {
      co_await engine::wait_seconds(0.5);
      // Lanes are 3.9 wide and centred on x = 0, so a draw of -2 gives x = -7.8, the middle of the
      // leftmost lane.
      float x = static_cast<float>(engine::Random::shared().range(-2, 3)) * 3.9f;
      pool->spawn("Box", Vec3(x, 0.75f, 60.0f));
      // The ninth box pushes out the first, which is then 4 s old: at 20 units per second it has
      // gone from z = 60 to about -20, well behind the camera at z = -2. A slower Mover or a
      // shorter wait needs a higher limit, or boxes vanish in view.
      if (pool->spawnedCount() > 8) pool->despawn(pool->spawned(0).front());
    }
  }
};

std::shared_ptr<engine::Material> material(const char* name, Vec4 c) { return std::make_shared<engine::Material>(name, c); }

// The size goes into the mesh and not into the transform's scale, so a collider on the same object
// has to be given the size separately.
engine::GameObject* box(engine::World& w, const char* name, engine::GameObject* parent, Vec3 pos, Vec3 size, Vec4 colour) {
  auto* o = w.create(name, parent);
  o->transform().setLocalPosition(pos);
  auto* r = o->addComponent<engine::MeshRenderer>();
  r->mesh = engine::meshes::box(size);
  r->materials = {material(name, colour)};
  return o;
}

}  // namespace

void registerDemoScene(engine::World& world) {
  world.registerScene("Scene_Demo", [](engine::SceneBuild& b) {
    b.step([](engine::World& w) {
      engine::RenderSettings::ambientLight = Vec4(0.55f, 0.55f, 0.6f, 1.0f);
      auto* cam = w.create("Main Camera");
      cam->tag = "MainCamera";
      cam->transform().setPosition(Vec3(0, 7, -2));
      cam->transform().setEulerAngles(Vec3(34, 0, 0));
      cam->addComponent<engine::Camera>();
      auto* sun = w.create("Sun");
      sun->transform().setEulerAngles(Vec3(50, -30, 0));
      sun->addComponent<engine::Light>()->intensity = 0.5f;

      box(w, "Road", nullptr, Vec3(0, -0.05f, 50), Vec3(19.5f, 0.1f, 120), Vec4(0.25f, 0.26f, 0.3f, 1));
      // Four lines at x = -5.85, -1.95, 1.95 and 5.85 separate the five lanes. Their tops lie at y
      // = 0.02, just above the road surface at y = 0, so the two do not flicker.
      for (int i = -1; i <= 2; ++i)
        for (int k = 0; k < 12; ++k)
          box(w, "Marking", nullptr, Vec3(-5.85f + 3.9f * (i + 1), 0.01f, 5.0f + 10.0f * k), Vec3(0.15f, 0.02f, 3), Vec4(1, 1, 0.95f, 1));
      auto* spinner = box(w, "Spinner", nullptr, Vec3(0, 1.2f, 12), Vec3(1.5f), Vec4(1.0f, 0.45f, 0.1f, 1));
      spinner->addComponent<Spinner>();

      auto* gate = w.create("Gate");
      gate->transform().setPosition(Vec3(0, 1, 6));
      auto* trigger = gate->addComponent<engine::BoxCollider>();
      // Wider than the 19.5 road, so a box in an outer lane is caught too. Box and trigger
      // together are 5 deep, which at 20 units per second gives an overlap of about 0.25 s.
      trigger->setSize(Vec3(20, 2, 1));
      trigger->setTrigger(true);
      auto* gateLogic = gate->addComponent<Gate>();

      auto* chime = w.create("Chime", gate)->addComponent<engine::AudioSource>();
      auto buf = engine::synth::tone(engine::synth::Wave::Sine, 0.25f, 1320.0f, 1320.0f, 0.4f);
      // Shape the buffer before the next line, which moves it into the clip.
      engine::synth::envelope(buf, engine::synth::Adsr{0.005f, 0.05f, 0.3f, 0.15f}, 0.05f);
      chime->setClip(engine::synth::toClip("chime", std::move(buf)));

      auto* poolObj = w.create("DemoPool");
      auto* pool = poolObj->addComponent<engine::SpawnPool>();
      pool->poolName = "DemoPool";
      pool->addEntry("Box", [](engine::World& world, engine::GameObject& parent) {
        auto* o = box(world, "Box", &parent, Vec3(0), Vec3(1.8f, 1.5f, 4.0f), Vec4(0.15f, 0.55f, 0.95f, 1));
        o->tag = "Box";
        o->addComponent<Mover>();
        o->addComponent<engine::BoxCollider>()->setSize(Vec3(1.8f, 1.5f, 4.0f));
        auto* rb = o->addComponent<engine::Rigidbody>();
        // Mover sets the position itself, so the body must not be driven by forces as well.
        rb->setKinematic(true);
        return o;
      }, 10);
      pool->prepare();
      // Dropper uses this pointer without a null check, first after its half-second wait.
      w.create("Dropper")->addComponent<Dropper>()->pool = pool;

      auto* canvasObj = w.create("Canvas");
      canvasObj->addComponent<engine::Canvas>();
      auto* title = w.create("Title", canvasObj);
      title->addComponent<engine::Widget>()->place(Vec2(0.5f, 1.0f), Vec2(0, -120), Vec2(680, 120));
      auto* tl = title->addComponent<engine::Label>();
      tl->text = "HIGHWAY";
      tl->fontSize = 110;
      tl->outline = true;
      auto* counter = w.create("Counter", canvasObj);
      counter->addComponent<engine::Widget>()->place(Vec2(0.5f, 0.0f), Vec2(0, 120), Vec2(600, 80));
      auto* cl = counter->addComponent<engine::Label>();
      // Gate writes the label only when a box passes, so the starting text is set here in the same
      // form.
      cl->text = "PASSED 0";
      cl->fontSize = 56;
      cl->shadow = true;
      gateLogic->label = cl;
      gateLogic->chime = chime;
      auto* badge = w.create("Badge", canvasObj);
      badge->addComponent<engine::Widget>()->place(Vec2(1.0f, 1.0f), Vec2(-90, -260), Vec2(120, 120));
      auto* bs = badge->addComponent<engine::Sprite>();
      bs->spriteName = "demo_badge_unregistered";  // shows the atlas's placeholder
      bs->fillMethod = engine::FillMethod::Radial360;
      bs->fillAmount = 0.75f;
      // Said on screen, so that nobody takes the checker for a fault.
      auto* caption = w.create("BadgeCaption", canvasObj);
      caption->addComponent<engine::Widget>()->place(Vec2(1.0f, 1.0f), Vec2(-170, -375), Vec2(300, 80));
      auto* cap = caption->addComponent<engine::Label>();
      cap->text = "MISSING SPRITE\nPLACEHOLDER";
      cap->fontSize = 30;
      cap->hAlign = engine::HAlign::Right;
      cap->outline = true;
    });
  });
}

}  // namespace app
