// The race camera: its three framings and their saved index, the snap on reset, the
// one-frame-late lagged follow of the car's x, the glide into a new framing, the speed
// streaks and the car's reset hook.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/store/settings_store.h"
#include "game/camera/camera_mode.h"
#include "support/race_fixture.h"
#include "support/temp_store.h"

namespace {

using engine::Vec3;

constexpr float kDt = 1.0f / 60.0f;

float pitchOf(const engine::Quat& q) { return engine::toEulerDegrees(q).x; }

// A race with its car, a temporary store, and the race camera with its speed streaks.
class CameraTest : public racetest::RaceFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.open("camera"));
    RaceFixture::SetUp();
  }
  void TearDown() override {
    RaceFixture::TearDown();
    data_.close();
  }
  static engine::SettingsStore& store() { return testsupport::FreshGameData::store(); }

  // Builds the camera (with its streaks shown, so that a reset visibly hides them) and the race.
  void build() {
    GameDate::readCameraMode();
    camObj = world().create("Main Camera");
    fx = world().create("FxSpeed_color", camObj);
    cam = camObj->addComponent<CameraMode>();
    buildRace();
    ASSERT_NE(car(), nullptr);
  }
  // The car's sideways position, as steering or a crash would set it.
  void setCarX(float x) {
    Vec3 p = car()->transform().position();
    car()->transform().setPosition(Vec3(x, p.y, p.z));
  }
  Vec3 camPos() const { return camObj->transform().position(); }

  testsupport::FreshGameData data_;
  engine::GameObject* camObj = nullptr;
  engine::GameObject* fx = nullptr;
  CameraMode* cam = nullptr;
};

TEST_F(CameraTest, StartsInTheSavedFramingWithTheStreaksHidden) {
  build();
  EXPECT_EQ(CameraMode::instance, cam);
  EXPECT_EQ(cam->speed, fx);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(GameDate::CameraMode, 2);  // nothing stored yet: the default framing
  EXPECT_NEAR(glm::distance(camPos(), Vec3(0, 7, -2)), 0.0f, 1e-4f);
  EXPECT_NEAR(pitchOf(camObj->transform().rotation()), 34.0f, 1e-3f);
}

TEST_F(CameraTest, FramingButtonCyclesTwoZeroOneTwoAndSavesEachStep) {
  build();
  const int want[] = {0, 1, 2};
  for (int m : want) {
    cam->ChangeCameraMode();
    EXPECT_EQ(GameDate::CameraMode, m);
    EXPECT_EQ(store().getInt("Trivox_cameraMode", -1), m);
    EXPECT_EQ(cam->targetPos, cam->CamPosArray[m]);
  }
  // A new launch reads the last framing back.
  cam->ChangeCameraMode();
  GameDate::resetProcessState();
  EXPECT_EQ(GameDate::readCameraMode(), 0);
}

TEST_F(CameraTest, DamagedSavedFramingShowsTheDefaultAndMovesOnToZero) {
  for (int bad : {7, -1, 3}) {
    SCOPED_TRACE(bad);
    GameDate::CameraMode = bad;
    EXPECT_EQ(CameraMode::currentMode(), 2);
  }
  store().setInt("Trivox_cameraMode", 99);
  build();
  EXPECT_NEAR(glm::distance(camPos(), Vec3(0, 7, -2)), 0.0f, 1e-4f);
  cam->ChangeCameraMode();
  EXPECT_EQ(GameDate::CameraMode, 0);
  EXPECT_EQ(store().getInt("Trivox_cameraMode", -1), 0);
}

TEST_F(CameraTest, ResetSnapsToTheFramingAndClearsStreaksAndShake) {
  build();
  cam->ChangeCameraMode();  // framing 0, gliding
  setCarX(4.0f);
  cam->shakeX = 1.5f;
  cam->shakeY = 6.0f;
  cam->ShowSpeedEffect();
  frames(10);
  ASSERT_GT(glm::distance(camPos(), Vec3(0, 10, -5)), 0.1f);

  cam->resetCam();
  EXPECT_EQ(camPos(), Vec3(0, 10, -5));
  EXPECT_NEAR(pitchOf(camObj->transform().rotation()), 35.0f, 1e-3f);
  EXPECT_FLOAT_EQ(cam->carPrePosition, 0.0f);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(cam->shakeX, 0.0f);
  EXPECT_EQ(cam->shakeY, 0.0f);
}

TEST_F(CameraTest, FollowsTheCarsXOneFrameLateWithRateFive) {
  build();
  frames(2);
  ASSERT_NEAR(camPos().x, 0.0f, 1e-6f);
  setCarX(3.0f);
  eng->frame();  // the camera still aims at the x read after the previous frame
  EXPECT_NEAR(camPos().x, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(cam->carPrePosition, 3.0f);

  float expect = 0.0f;
  for (int i = 0; i < 90; ++i) {
    eng->frame();
    expect += (3.0f - expect) * 5.0f * kDt;
    ASSERT_NEAR(camPos().x, expect, 1e-4f) << "frame " << i;
  }
  EXPECT_NEAR(camPos().x, 3.0f, 3.0f * 0.001f);
  // Height and depth never follow the car.
  EXPECT_NEAR(camPos().y, 7.0f, 1e-4f);
  EXPECT_NEAR(camPos().z, -2.0f, 1e-4f);
}

TEST_F(CameraTest, NewFramingIsGlidedIntoWithoutAJump) {
  build();
  cam->ChangeCameraMode();  // 2 -> 0: from (0, 7, -2) at 34 degrees to (0, 10, -5) at 35
  eng->frame();
  const Vec3 p = camPos();
  EXPECT_NEAR(p.y, 7.0f + 3.0f * 5.0f * kDt, 1e-4f);
  EXPECT_NEAR(p.z, -2.0f - 3.0f * 5.0f * kDt, 1e-4f);
  const float pitch = pitchOf(camObj->transform().rotation());
  EXPECT_GT(pitch, 34.0f);
  EXPECT_LT(pitch, 34.2f);
  frames(240);
  EXPECT_NEAR(glm::distance(camPos(), Vec3(0, 10, -5)), 0.0f, 1e-3f);
  EXPECT_NEAR(pitchOf(camObj->transform().rotation()), 35.0f, 1e-2f);
}

TEST_F(CameraTest, ShakeYawIsAddedToTheRebuiltTarget) {
  build();
  cam->shakeY = 10.0f;
  frames(300);
  const Vec3 e = engine::toEulerDegrees(camObj->transform().rotation());
  EXPECT_NEAR(e.y, 10.0f, 0.05f);
  EXPECT_NEAR(e.x, 34.0f, 0.05f);
  cam->StopShakeCam();
  frames(300);
  EXPECT_NEAR(std::remainder(engine::toEulerDegrees(camObj->transform().rotation()).y, 360.0f), 0.0f, 0.05f);
}

TEST_F(CameraTest, CarResetAndPutBackSnapTheCameraThroughCarCamera) {
  build();
  setCarX(-5.0f);
  frames(30);
  ASSERT_LT(camPos().x, -1.0f);
  ASSERT_EQ(CarCamera::instance, static_cast<CarCamera*>(CameraMode::instance));
  car()->reset();
  EXPECT_EQ(camPos(), Vec3(0, 7, -2));

  // With the camera gone the car's call is skipped.
  world().destroy(camObj);
  eng->frame();
  EXPECT_EQ(CameraMode::instance, nullptr);
  EXPECT_EQ(CarCamera::instance, nullptr);
  car()->reset();
}

TEST_F(CameraTest, SpeedStreaksShowAndHide) {
  build();
  cam->ShowSpeedEffect();
  EXPECT_TRUE(fx->activeInHierarchy());
  cam->HideSpeedEffect();
  EXPECT_FALSE(fx->activeSelf());
}

TEST_F(CameraTest, KeyCCyclesTheFramingOncePerPress) {
  build();
  bool down = true;
  eng->inputHook = [&](engine::InputState& in) { in.setKey(static_cast<int>(engine::Key::C), down); };
  eng->frame();
  EXPECT_EQ(GameDate::CameraMode, 0);
  frames(3);  // held: no new press
  EXPECT_EQ(GameDate::CameraMode, 0);
  down = false;
  eng->frame();
  down = true;
  eng->frame();
  EXPECT_EQ(GameDate::CameraMode, 1);
}

}  // namespace
