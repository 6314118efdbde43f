// The shield's animated materials: scroll and pulse per physics step, flip per frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "game/art/shield_materials.h"
#include "support/engine_fixture.h"

namespace {

struct ShieldMaterials : ::testing::Test {
  std::unique_ptr<engine::Engine> eng = testsupport::makeEngine();
  std::shared_ptr<engine::Material> mat = std::make_shared<engine::Material>("Shield");
  engine::GameObject* withRenderer(const char* name) {
    auto* o = eng->world().create(name);
    o->addComponent<engine::MeshRenderer>()->materials = {mat};
    return o;
  }
  void TearDown() override { engine::Time::resetAll(); }
};

TEST_F(ShieldMaterials, CarRepairScrollsAndPulsesItsGrey) {
  auto* repair = withRenderer("protect_shell")->addComponent<CarRepair>();
  eng->frame();
  // 0.1 a physics step up to the top, where it turns round.
  for (int i = 0; i < 10; ++i) repair->fixedUpdate();
  EXPECT_NEAR(repair->matA, 1.0f, 1e-5);
  EXPECT_TRUE(repair->flagDown);
  EXPECT_NEAR(mat->mainTextureOffset.y, -0.5f, 1e-5);
  repair->fixedUpdate();
  EXPECT_NEAR(repair->matA, 0.9f, 1e-5);
  EXPECT_NEAR(mat->color.r, 41.0f / 255.0f, 1e-6);
  EXPECT_NEAR(mat->color.a, 1.0f, 1e-5);  // the colour stored one step before
}

TEST_F(ShieldMaterials, ShowTimeProtectFlipsEveryTwelveHundredths) {
  auto* flash = withRenderer("protect_flash")->addComponent<ShowTimeProtect>();
  auto a = std::make_shared<engine::Texture>(1, 1, std::vector<uint8_t>(4, 255), "a");
  auto b = std::make_shared<engine::Texture>(1, 1, std::vector<uint8_t>(4, 0), "b");
  flash->protect_texs = {a, b};
  eng->frame();
  int flips = 0;
  auto last = mat->mainTexture;
  for (int i = 0; i < 60; ++i) {
    eng->frame();
    if (mat->mainTexture != last) ++flips, last = mat->mainTexture;
  }
  // The wait runs down to below 0 and the flip takes the next frame: nine frames a flip
  // at 60 frames per second, six or seven in a second.
  EXPECT_GE(flips, 6);
  EXPECT_LE(flips, 7);
}

}  // namespace
