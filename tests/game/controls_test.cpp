// The control settings: tilt sensitivity and the calibrated level as the car feels them,
// lane-tap steering from every lane at every speed and from every kind of input, the
// countdown after a pause, the left-handed race layout, the settings window's rows, and
// that every value is saved, read back, carried in a run's recording, and at its default
// changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/ui/font.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_input.h"
#include "game/data/control_settings.h"
#include "game/replay/run_recording.h"
#include "game/scenes/loading_panel.h"
#include "game/scenes/race_ui.h"
#include "game/shared/lane.h"
#include "game/ui/hall/control_settings_panel.h"
#include "game/ui/race/ui_controller.h"
#include "support/hall_fixture.h"
#include "support/race_fixture.h"
#include "support/race_ui_fixture.h"
#include "support/temp_store.h"
#include "support/text_width.h"

using engine::GameObject;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using engine::Vec3;
using S = GameState::State;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kDegree = 3.14159265358979f / 180.0f;

// A device reading rolled `deg` degrees to the right from flat in the player's hands.
Vec3 rolled(float deg) { return Vec3(std::sin(deg * kDegree), 0.0f, -std::cos(deg * kDegree)); }

// The race with its car controller and a stand-in interface; the car steered by the
// controller as in a run, from whatever the test puts in the input.
class ControlsRace : public racetest::RaceFixture {
 protected:
  testsupport::FreshGameData data;
  void SetUp() override {
    ASSERT_TRUE(data.open("controls"));
    RaceFixture::SetUp();
    // Presses are edges of one frame: they go in after the frame's input is begun.
    eng->inputHook = [this](engine::InputState& in) {
      if (nextInput) nextInput(in);
      nextInput = nullptr;
    };
  }
  std::function<void(engine::InputState&)> nextInput;
  void TearDown() override {
    RaceFixture::TearDown();
    data.close();
  }
  void drive(SteeringMode mode) {
    GameDate::isAccMode = mode == SteeringMode::Tilt;
    ControlSettings::laneTaps = mode == SteeringMode::LaneTaps;
    buildRace(false);
    ASSERT_LT(framesUntil(S::Play), 2000);
  }
  float x() { return car()->transform().position().x; }
  // The car's x over `n` frames of holding `g`.
  std::vector<float> holdTilt(Vec3 g, int n) {
    std::vector<float> xs;
    eng->input().acceleration = g;
    for (int i = 0; i < n; ++i) {
      eng->frame();
      xs.push_back(x());
    }
    return xs;
  }
};

}  // namespace

// ------------------------------------------------------------------ tilt sensitivity

// Each step scales the tilt: a step's input gives, frame for frame, the car the middle
// (the plain mapping) gives an input scaled by the step's factor. Halves and the factor
// itself are exact in binary, so the two runs must agree to the bit.
struct SensitivityCase {
  const char* name;
  int step;
  float tilt;          // held with the step
  float plainTilt;     // held at the middle step for the same car
};
void PrintTo(const SensitivityCase& c, std::ostream* os) { *os << c.name; }

class TiltSensitivity : public ControlsRace, public ::testing::WithParamInterface<SensitivityCase> {};

TEST_P(TiltSensitivity, AStepMovesTheCarAsTheScaledTiltDoesAtTheMiddleStep) {
  const SensitivityCase& c = GetParam();
  ControlSettings::tiltSensitivity = ControlSettings::kDefaultSensitivity;
  drive(SteeringMode::Tilt);
  const Vec3 start = car()->transform().position();
  const std::vector<float> plain = holdTilt(Vec3(c.plainTilt, 0.0f, -0.8f), 90);

  // The same stretch of road again, from the same pose.
  car()->reset();
  car()->transform().setPosition(start);
  CarController::carSpeed = 0.0f;
  ControlSettings::tiltSensitivity = c.step;
  const std::vector<float> scaled = holdTilt(Vec3(c.tilt, 0.0f, -0.8f), 90);
  ASSERT_EQ(scaled.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(scaled[i], plain[i]) << "frame " << i;
  EXPECT_NE(plain.back(), start.x);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, TiltSensitivity,
    ::testing::Values(SensitivityCase{"LowestHalvesAFullTilt", 0, 1.0f, 0.5f},
                      SensitivityCase{"SecondTakesSevenTenths", 1, -1.0f, -0.7f},
                      SensitivityCase{"MiddleIsThePlainMapping", 2, 0.6f, 0.6f},
                      SensitivityCase{"FourthTakesOnePointFour", 3, 0.5f, 0.7f},
                      SensitivityCase{"HighestReachesFullLockAtHalfATilt", 4, -0.5f, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsRace, TheStepsOrderHowFarAPartTiltTakesTheCar) {
  ControlSettings::tiltSensitivity = 0;
  drive(SteeringMode::Tilt);
  const Vec3 start = car()->transform().position();
  float last = 0.0f;
  for (int step = 0; step < ControlSettings::kSensitivitySteps; ++step) {
    car()->reset();
    car()->transform().setPosition(start);
    ControlSettings::tiltSensitivity = step;
    const float moved = holdTilt(Vec3(0.3f, 0.0f, -0.95f), 40).back() - start.x;
    EXPECT_GT(moved, last) << "step " << step;
    last = moved;
  }
}

TEST_F(ControlsRace, KeysStandingInForTiltTakeTheSensitivityButNoLevel) {
  ControlSettings::tiltSensitivity = 0;
  ControlSettings::tiltNeutral = 2000;  // a held roll has no meaning for a key
  drive(SteeringMode::Tilt);
  eng->input().acceleration = rolled(20.0f);
  nextInput = [](engine::InputState& in) { in.setKey(static_cast<int>(Key::Left), true); };
  frames(10);
  EXPECT_FLOAT_EQ(car()->tiltTarget(), -0.5f);
}

// ------------------------------------------------------------------ the calibrated level

struct LevelCase {
  const char* name;
  float levelDeg;  // the pose stored as level
  float heldDeg;   // the pose then held
  float wantTarget;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class TiltLevel : public ControlsRace, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(TiltLevel, TiltIsMeasuredFromTheStoredLevel) {
  const LevelCase& c = GetParam();
  ControlSettings::calibrate(rolled(c.levelDeg));
  drive(SteeringMode::Tilt);
  const float x0 = x();
  holdTilt(rolled(c.heldDeg), 30);
  // The ring's mean of 1/80 steps: the sine of the roll from the level, truncated.
  EXPECT_NEAR(car()->tiltTarget(), c.wantTarget, 1.0f / 80.0f + 1e-6f);
  if (c.wantTarget == 0.0f) {
    EXPECT_FLOAT_EQ(x(), x0);
  } else {
    EXPECT_EQ(x() > x0, c.wantTarget > 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, TiltLevel,
    ::testing::Values(LevelCase{"HeldAtTheLevelDrivesStraight", 25.0f, 25.0f, 0.0f},
                      LevelCase{"FlatAfterALevelToTheRightSteersLeft", 25.0f, 0.0f, -0.4226f},
                      LevelCase{"FurtherRightSteersRight", 25.0f, 55.0f, 0.5f},
                      LevelCase{"ALevelToTheLeft", -30.0f, 0.0f, 0.5f},
                      LevelCase{"FlatLevelIsThePlainMapping", 0.0f, 30.0f, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlLevel, TheStoredLevelIsTheSidewaysRollAndStaysInItsRange) {
  testsupport::FreshGameData data;
  ASSERT_TRUE(data.open("level"));
  EXPECT_EQ(ControlSettings::calibrate(rolled(12.53f)), 1253);
  EXPECT_EQ(data.store().getInt(ControlSettings::kTiltNeutral, 0), 1253);
  EXPECT_EQ(ControlSettings::calibrate(rolled(-80.0f)), -ControlSettings::kMaxNeutral);
  // A broken or empty reading stores level.
  EXPECT_EQ(ControlSettings::calibrate(Vec3(NAN, 0.0f, -1.0f)), 0);
  EXPECT_EQ(ControlSettings::calibrate(Vec3(0.0f)), 0);
  data.close();
}

TEST(ControlLevel, AtTheDefaultsADeviceReadingPassesUnchanged) {
  ControlSettings::resetProcessState();
  for (Vec3 g : {Vec3(0.3f, 0.1f, -0.9f), Vec3(-1.7f, 0.0f, 0.0f), Vec3(1e-7f, 2.0f, -3.0f), Vec3(NAN, 0.0f, 1.0f)}) {
    const Vec3 out = ControlSettings::adjustDeviceTilt(g);
    EXPECT_EQ(std::memcmp(&out, &g, sizeof g), 0);
  }
  EXPECT_EQ(ControlSettings::adjustStandInTilt(-1.0f), -1.0f);
}

// ------------------------------------------------------------------ lane taps: the slide

struct LaneCase {
  int from;
  int dir;
  float speed;
};
void PrintTo(const LaneCase& c, std::ostream* os) {
  *os << "lane " << c.from << (c.dir < 0 ? " left" : " right") << " at " << c.speed;
}

class LaneSlide : public ControlsRace, public ::testing::WithParamInterface<LaneCase> {
 protected:
  void SetUp() override {
    ControlsRace::SetUp();
    GameState::state = S::Play;
    car_ = racetest::buildCar(world(), nullptr, "Car0(Clone)", CarTuning{})->getComponent<Car>();
    eng->frame();
  }
  Car* car_ = nullptr;
};

TEST_P(LaneSlide, ATapEndsExactlyOnTheNextLaneCentreAndNeverPastTheOuterLanes) {
  const LaneCase& c = GetParam();
  car_->transform().setPosition(Vec3(Lane::convertToXpos(c.from), 0.2f, 6.0f));
  const int want = std::clamp(c.from + c.dir, 0, 4);
  car_->laneTaps(c.dir);
  float lo = 1e9f, hi = -1e9f;
  int frames = 0;
  for (; frames < 60; ++frames) {
    CarController::carSpeed = c.speed;
    car_->steeringLanes();
    const float px = car_->transform().position().x;
    lo = std::min(lo, px);
    hi = std::max(hi, px);
    if (!car_->laneTween.moving) break;
  }
  EXPECT_EQ(car_->transform().position().x, Lane::convertToXpos(want));
  EXPECT_EQ(car_->laneTween.lane, want);
  // A short slide, and only between the two lanes' centres.
  EXPECT_LE(frames + 1, static_cast<int>(LaneTween::kSeconds / kDt) + 1);
  EXPECT_GE(lo, std::min(Lane::convertToXpos(c.from), Lane::convertToXpos(want)));
  EXPECT_LE(hi, std::max(Lane::convertToXpos(c.from), Lane::convertToXpos(want)));
  // Straight again at the end, with the wheels and body at rest.
  EXPECT_EQ(car_->steeringAngle, 0.0f);
  // Staying put after that: nothing more without another tap.
  for (int i = 0; i < 30; ++i) car_->steeringLanes();
  EXPECT_EQ(car_->transform().position().x, Lane::convertToXpos(want));
}

std::vector<LaneCase> everyLaneAndSpeed() {
  std::vector<LaneCase> cases;
  for (int from = 0; from < 5; ++from)
    for (int dir : {-1, 1})
      for (float speed : {0.0f, 20.0f, 45.0f, 85.0f}) cases.push_back({from, dir, speed});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Controls, LaneSlide, ::testing::ValuesIn(everyLaneAndSpeed()), [](const auto& info) {
  const LaneCase& c = info.param;
  return "Lane" + std::to_string(c.from) + (c.dir < 0 ? "Left" : "Right") + "At" + std::to_string(static_cast<int>(c.speed));
});

TEST(LaneTweenTaps, QuickTapsAddUpAndTheRailStopsThem) {
  LaneTween t;
  float x = 0.0f, share = 0.0f;
  // Three right taps in a row from the centre: two lanes, the third meets the rail.
  t.tap(1, x);
  x = t.step(0.05f, x, share);
  EXPECT_GT(share, 0.0f);
  t.tap(1, x);
  t.tap(1, x);
  EXPECT_EQ(t.lane, Lane::Right2);
  for (int i = 0; i < 20; ++i) x = t.step(kDt, x, share);
  EXPECT_EQ(x, Lane::convertToXpos(Lane::Right2));
  // Back the other way mid-slide: the slide turns round from where it is.
  t.tap(-1, x);
  x = t.step(0.1f, x, share);
  EXPECT_LT(share, 0.0f);
  t.tap(1, x);
  for (int i = 0; i < 20; ++i) x = t.step(kDt, x, share);
  EXPECT_EQ(x, Lane::convertToXpos(Lane::Right2));
}

TEST(LaneTweenTaps, AnOffCentreCarSettlesOnItsLaneWhenTappedIntoTheRail) {
  LaneTween t;
  float share = 0.0f;
  float x = 8.4f;  // pushed past the outer lane's centre
  t.tap(1, x);
  for (int i = 0; i < 20; ++i) x = t.step(kDt, x, share);
  EXPECT_EQ(x, Lane::convertToXpos(Lane::Right2));
}

// ------------------------------------------------------------------ lane taps: the inputs

// Through the car controller (no interface: keys, d-pad and stick).
struct PressCase {
  const char* name;
  std::function<void(engine::InputState&, bool down)> press;
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class LaneKeys : public ControlsRace, public ::testing::WithParamInterface<PressCase> {};

TEST_P(LaneKeys, EachPressIsOneLaneAndHoldingDoesNothingMore) {
  drive(SteeringMode::LaneTaps);
  EXPECT_EQ(x(), Lane::convertToXpos(Lane::Center));
  auto press = [this](bool down) {
    nextInput = [down](engine::InputState& in) { GetParam().press(in, down); };
  };
  // Held for two seconds: one lane.
  press(true);
  frames(120);
  EXPECT_EQ(x(), Lane::convertToXpos(Lane::Left2));
  press(false);
  frames(2);
  // Again and again: stops at the outer lane.
  for (int i = 0; i < 4; ++i) {
    press(true);
    frames(2);
    press(false);
    frames(30);
  }
  EXPECT_EQ(x(), Lane::convertToXpos(Lane::Left1));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, LaneKeys,
    ::testing::Values(PressCase{"LeftArrowKey", [](engine::InputState& in, bool d) { in.setKey(static_cast<int>(Key::Left), d); }},
                      PressCase{"AKey", [](engine::InputState& in, bool d) { in.setKey(static_cast<int>(Key::A), d); }},
                      PressCase{"Dpad",
                                [](engine::InputState& in, bool d) {
                                  in.padConnected = true;
                                  const size_t b = static_cast<size_t>(PadButton::DpadLeft);
                                  if (d && !in.padButtons.test(b)) in.padPressed.set(b);
                                  in.padButtons.set(b, d);
                                }},
                      PressCase{"Stick",
                                [](engine::InputState& in, bool d) {
                                  in.padConnected = true;
                                  in.padAxes[static_cast<size_t>(PadAxis::LeftX)] = d ? -0.9f : 0.0f;
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlsRace, LaneTapsWaitForPlayAndTheDesignModesNeverSlide) {
  ControlSettings::laneTaps = true;
  GameDate::isAccMode = false;
  buildRace(false);
  // During the countdown a tap is dropped, not kept for later.
  nextInput = [](engine::InputState& in) { in.setKey(static_cast<int>(Key::Right), true); };
  frames(2);
  nextInput = [](engine::InputState& in) { in.setKey(static_cast<int>(Key::Right), false); };
  ASSERT_LT(framesUntil(S::Play), 2000);
  frames(30);
  EXPECT_EQ(x(), 0.0f);
  // Tilt, once chosen, wins over a stale lane flag.
  GameDate::isAccMode = true;
  EXPECT_EQ(ControlSettings::steeringMode(), SteeringMode::Tilt);
}

// Through the race interface: the arrows, the screen halves and the keys merged.
class LaneInterface : public racetest::RaceUi {
 protected:
  void SetUp() override {
    RaceUi::SetUp();
    GameDate::isAccMode = false;
    ControlSettings::laneTaps = true;
    build();
    auto touchHook = eng->inputHook;
    eng->inputHook = [this, touchHook](engine::InputState& in) {
      touchHook(in);
      if (nextInput) nextInput(in);
      nextInput = nullptr;
    };
    toPlay();
    frames(120);  // the controls have faded in
  }
  std::function<void(engine::InputState&)> nextInput;
  float x() { return car()->transform().position().x; }
  engine::Button* button(const char* name) { return obj(name)->getComponent<engine::Button>(); }
};

TEST_F(LaneInterface, AnArrowPressAFingerOnAHalfAndAKeyEachMoveOneLane) {
  const auto& in = eng->input();
  button("leftArrowBtn")->firePress();
  frames(60);
  EXPECT_EQ(x(), Lane::convertToXpos(Lane::Left2));
  button("leftArrowBtn")->fireRelease();

  // A finger down on the right half, off the controls, kept there.
  touches = {engine::Vec2(static_cast<float>(in.screenWidth) * 0.75f, static_cast<float>(in.screenHeight) * 0.6f)};
  frames(60);
  EXPECT_EQ(x(), Lane::convertToXpos(Lane::Center));
  touches.clear();
  frames(2);
  touches = {engine::Vec2(static_cast<float>(in.screenWidth) * 0.75f, static_cast<float>(in.screenHeight) * 0.6f)};
  frames(2);
  touches.clear();
  frames(30);
  EXPECT_EQ(x(), Lane::convertToXpos(Lane::Right1));

  nextInput = [](engine::InputState& in) { in.setKey(static_cast<int>(Key::D), true); };
  frames(30);
  nextInput = [](engine::InputState& in) { in.setKey(static_cast<int>(Key::D), false); };
  frames(2);
  EXPECT_EQ(x(), Lane::convertToXpos(Lane::Right2));
  // Both press flags of the arrows and the halves are left alone: nothing steers by holding.
  button("rightArrowBtn")->firePress();
  frames(60);
  EXPECT_EQ(x(), Lane::convertToXpos(Lane::Right2));
}

TEST_F(LaneInterface, ACrashPutsTheCarBackInTheMiddleLaneWithNoSlideLeft) {
  button("leftArrowBtn")->firePress();
  frames(3);  // mid-slide
  ASSERT_TRUE(car()->laneTween.moving);
  car()->recover();
  EXPECT_FALSE(car()->laneTween.moving);
  EXPECT_EQ(car()->laneTween.lane, Lane::Center);
}

// ------------------------------------------------------------------ the countdown after a pause

class ResumeCount : public racetest::RaceUi {
 protected:
  void SetUp() override {
    RaceUi::SetUp();
    build();
    toPlay();
    frames(120);
  }
  void pause() {
    ui->Pause_PauseBtnClick();
    frames(10);
    ASSERT_EQ(GameState::state, S::Pause);
    ASSERT_TRUE(shown(obj("GameWindow_Pause")));
  }
};

TEST_F(ResumeCount, OffResumesAtOnce) {
  pause();
  ui->Pause_ResumeBtnClick();
  EXPECT_EQ(GameState::state, S::Play);
  EXPECT_FALSE(ui->resumeCounting());
}

TEST_F(ResumeCount, OnCountsThreeTwoOneOverTheStillRaceThenDrives) {
  ControlSettings::resumeCountdown = true;
  pause();
  const double still = engine::Time::scaledTime;
  const int beeps3 = plays(AudioName::daojishi3);
  ui->Pause_ResumeBtnClick();
  EXPECT_FALSE(shown(obj("GameWindow_Pause")));
  EXPECT_TRUE(shown(obj("AnimationStartContainer")));
  std::vector<std::string> digits;
  int frames = 0;
  while (GameState::state == S::Pause && frames < 400) {
    const std::string d = text("timeToDaoJiShi");
    if (digits.empty() || digits.back() != d) digits.push_back(d);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    this->frames(1);
    ++frames;
  }
  EXPECT_EQ(digits, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_NEAR(frames, 180, 2);  // a second a digit, as at the start
  EXPECT_EQ(GameState::state, S::Play);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  EXPECT_FALSE(shown(obj("AnimationStartContainer")));
  EXPECT_EQ(plays(AudioName::daojishi3), beeps3 + 1);
  EXPECT_NEAR(engine::Time::scaledTime, still, 0.05);  // the race stood still meanwhile
}

TEST_F(ResumeCount, TheBackKeyOrThePauseButtonDuringTheCountGoBackToThePause) {
  ControlSettings::resumeCountdown = true;
  pause();
  ui->Pause_ResumeBtnClick();
  seconds(1.5f);
  ui->onBackKey();
  EXPECT_TRUE(shown(obj("GameWindow_Pause")));
  EXPECT_FALSE(ui->resumeCounting());
  seconds(5.0f);
  EXPECT_EQ(GameState::state, S::Pause);

  ui->Pause_ResumeBtnClick();
  seconds(0.5f);
  ui->Pause_PauseBtnClick();
  EXPECT_TRUE(shown(obj("GameWindow_Pause")));
  seconds(5.0f);
  EXPECT_EQ(GameState::state, S::Pause);
  // A second resume starts the count from "3" again.
  ui->Pause_ResumeBtnClick();
  EXPECT_EQ(text("timeToDaoJiShi"), "3");
}

TEST_F(ResumeCount, APauseDuringTheStartsOwnCountResumesAtOnce) {
  ControlSettings::resumeCountdown = true;
  game->retry();  // the start's count is on screen again
  frames(30);
  ASSERT_TRUE(ui->startObjAnimation->isPlaying());
  ui->Pause_PauseBtnClick();
  frames(10);
  ASSERT_EQ(GameState::state, S::Pause);
  ui->Pause_ResumeBtnClick();
  EXPECT_NE(GameState::state, S::Pause);
}

// ------------------------------------------------------------------ the left-handed layout

namespace {

struct Rect {
  float x, y, w, h;
};
// Canvas units: a 720-high screen as wide as the canvas.
Rect rectOn(const GameObject& o, int width) {
  const engine::ScreenRect r = engine::screenBounds(o, width, 720);
  return {r.x, r.y, r.w, r.h};
}

class LeftHanded : public racetest::RaceFixture, public ::testing::WithParamInterface<int> {
 protected:
  // Every object of the race canvas with its rectangle, built with the setting as given.
  std::vector<std::pair<std::string, Rect>> layout(bool leftHanded) {
    ControlSettings::leftHanded = leftHanded;
    engine::World& w = world();
    GameObject* root = scenes::buildRaceCanvas(w);
    std::vector<std::pair<std::string, Rect>> out;
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
      if (o.getComponent<engine::Widget>()) out.emplace_back(o.path(), rectOn(o, GetParam()));
      for (GameObject* c : o.children()) visit(*c);
    };
    visit(*root);
    w.destroy(root);
    eng->frame();
    return out;
  }
};

}  // namespace

TEST_P(LeftHanded, TheBottomCornersAndThePauseGroupAreMirroredAndNothingElseMoves) {
  const float width = static_cast<float>(GetParam());
  const auto right = layout(false), left = layout(true);
  ASSERT_EQ(right.size(), left.size());
  auto at = [](const std::vector<std::pair<std::string, Rect>>& l, const std::string& tail) {
    for (const auto& [path, r] : l)
      if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) return r;
    ADD_FAILURE() << tail;
    return Rect{};
  };
  // The items: each the mirror image of itself, which is where the other one was.
  for (auto [a, b] : {std::pair{"WudengContainer", "ProtectContainer"}, std::pair{"ProtectContainer", "WudengContainer"}}) {
    const Rect l = at(left, std::string("/") + a), r = at(right, std::string("/") + a), other = at(right, std::string("/") + b);
    EXPECT_NEAR(l.x, width - (r.x + r.w), 0.01f) << a;
    EXPECT_NEAR(l.y, r.y, 0.01f) << a;
    EXPECT_NEAR(l.w, r.w, 0.01f) << a;
    EXPECT_NEAR(l.x, other.x, 0.01f) << a;
  }
  // The arrows: a mirrored pair, each keeping the side it points to.
  const Rect la = at(right, "/leftArrowBtn"), ra = at(right, "/rightArrowBtn");
  EXPECT_NEAR(la.x, width - (ra.x + ra.w), 0.01f);
  // Pause and camera: the group's span mirrored onto itself, along the way they are laid
  // out (stacked or side by side).
  const Rect p0 = at(right, "/PauseBtn"), c0 = at(right, "/ChangeCameraModeBtn");
  const Rect p1 = at(left, "/PauseBtn"), c1 = at(left, "/ChangeCameraModeBtn");
  const bool sideBySide = p0.x + p0.w <= c0.x || c0.x + c0.w <= p0.x;
  auto lo = [&](const Rect& r) { return sideBySide ? r.x : r.y; };
  auto len = [&](const Rect& r) { return sideBySide ? r.w : r.h; };
  const float from = std::min(lo(p0), lo(c0)), to = std::max(lo(p0) + len(p0), lo(c0) + len(c0));
  EXPECT_NEAR(lo(p1), from + to - (lo(p0) + len(p0)), 0.01f);
  EXPECT_NEAR(lo(c1), from + to - (lo(c0) + len(c0)), 0.01f);
  EXPECT_NE(lo(p1), lo(p0));
  // Both stay inside the box the group held, so what it kept free (the road ahead above
  // all) stays free: the items above land on each other's places.
  const float bx0 = std::min(p0.x, c0.x), bx1 = std::max(p0.x + p0.w, c0.x + c0.w);
  const float by0 = std::min(p0.y, c0.y), by1 = std::max(p0.y + p0.h, c0.y + c0.h);
  for (const Rect& r : {p1, c1}) {
    EXPECT_GE(r.x, bx0 - 0.01f);
    EXPECT_LE(r.x + r.w, bx1 + 0.01f);
    EXPECT_GE(r.y, by0 - 0.01f);
    EXPECT_LE(r.y + r.h, by1 + 0.01f);
  }
  EXPECT_NEAR(sideBySide ? p1.y : p1.x, sideBySide ? p0.y : p0.x, 0.01f);
  // Everything else, where it was (the moved groups' children move with them).
  int same = 0;
  for (size_t i = 0; i < right.size(); ++i) {
    const std::string& path = right[i].first;
    ASSERT_EQ(path, left[i].first);
    bool moved = false;
    for (const char* g : {"/WudengContainer", "/ProtectContainer", "/PauseBtn", "/ChangeCameraModeBtn"})
      moved = moved || path.find(g) != std::string::npos;
    if (moved) continue;
    const Rect a = right[i].second, b = left[i].second;
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h) << path;
    ++same;
  }
  EXPECT_GT(same, 100);
}

INSTANTIATE_TEST_SUITE_P(Controls, LeftHanded, ::testing::Values(960, 1280, 1680),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

// ------------------------------------------------------------------ saved, and in recordings

TEST(ControlSettingsSave, EachValueIsStoredAtOnceAndReadBackInItsRange) {
  testsupport::FreshGameData data;
  ASSERT_TRUE(data.open("controlsave"));
  auto& store = data.store();
  ControlSettings::saveTiltSensitivity(4);
  ControlSettings::saveTiltNeutral(-1234);
  ControlSettings::saveLaneTaps(true);
  ControlSettings::saveLeftHanded(true);
  ControlSettings::saveResumeCountdown(true);
  EXPECT_EQ(store.getInt(ControlSettings::kTiltSensitivity, -1), 4);
  EXPECT_EQ(store.getInt(ControlSettings::kLaneTaps, -1), 1);
  ControlSettings::resetProcessState();
  GameDate::init();
  EXPECT_EQ(ControlSettings::values(), (ControlSettings::Values{4, -1234, true, true, true}));

  // Damaged or edited values: the nearest in range; a flag is on only at 1.
  store.setInt(ControlSettings::kTiltSensitivity, 99);
  store.setInt(ControlSettings::kTiltNeutral, -999999);
  store.setInt(ControlSettings::kLaneTaps, 2);
  store.setString(ControlSettings::kLeftHanded, "yes");
  store.setInt(ControlSettings::kResumeCountdown, 0);
  ControlSettings::load();
  EXPECT_EQ(ControlSettings::values(),
            (ControlSettings::Values{ControlSettings::kSensitivitySteps - 1, -ControlSettings::kMaxNeutral, false, false, false}));
  data.close();
}

TEST(ControlSettingsSave, AFreshSaveHoldsNoneOfThemAndReadsTheDefaults) {
  testsupport::FreshGameData data;
  ASSERT_TRUE(data.open("controlfresh"));
  GameDate::init();
  EXPECT_EQ(ControlSettings::values(), ControlSettings::Values{});
  for (std::string_view k : {ControlSettings::kTiltSensitivity, ControlSettings::kTiltNeutral, ControlSettings::kLaneTaps,
                             ControlSettings::kLeftHanded, ControlSettings::kResumeCountdown})
    EXPECT_EQ(data.store().getInt(k, -7), -7) << k;
  data.close();
}

struct CodecCase {
  const char* name;
  std::string text;
  bool ok;
};
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }
class ControlsCodec : public ::testing::TestWithParam<CodecCase> {};

TEST_P(ControlsCodec, OnlyTheGamesOwnTextDecodes) {
  ControlSettings::Values v{1, 2, true, false, true};
  EXPECT_EQ(ControlSettings::decode(GetParam().text, v), GetParam().ok);
  if (!GetParam().ok) {
    EXPECT_EQ(v, (ControlSettings::Values{1, 2, true, false, true}));
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlsCodec,
                         ::testing::Values(CodecCase{"Empty", "", true}, CodecCase{"Written", "controls1 0 -6000 1 1 0", true},
                                           CodecCase{"StepOutOfRange", "controls1 5 0 0 0 0", false},
                                           CodecCase{"LevelOutOfRange", "controls1 2 6001 0 0 0", false},
                                           CodecCase{"FlagNotABit", "controls1 2 0 2 0 0", false},
                                           CodecCase{"Trailing", "controls1 2 0 0 0 0 x", false},
                                           CodecCase{"TooFew", "controls1 2 0 0 0", false},
                                           CodecCase{"OtherVersion", "controls2 2 0 0 0 0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControlSettingsSave, ARunRecordingCarriesThemAndWritesNothingForTheDefaults) {
  replay::RunRecording run;
  run.frameCount = 1;
  run.stream.push_back(static_cast<char>(replay::Item::End));
  const std::string plain = replay::encode(run);
  run.start.saved.controls = ControlSettings::Values{0, 1500, true, true, false};
  const std::string fitted = replay::encode(run);
  EXPECT_GT(fitted.size(), plain.size());
  std::string why;
  auto back = replay::decode(fitted, replay::kVersion, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->start.saved.controls, run.start.saved.controls);
  auto none = replay::decode(plain, replay::kVersion, why);
  ASSERT_TRUE(none) << why;
  EXPECT_EQ(none->start.saved.controls, ControlSettings::Values{});
}

// ------------------------------------------------------------------ the settings window's rows

class ControlRows : public testsupport::HallTest {
 protected:
  void openSettings() {
    openHall();
    frames(2);
    click("SetBtn");
    frames(2);
  }
};

TEST_F(ControlRows, EveryRowIsAScriptClickThatSavesAndShowsTheNewValue) {
  openSettings();
  EXPECT_TRUE(shown("LeftHandEnableBtn"));
  click("LeftHandEnableBtn");
  EXPECT_TRUE(ControlSettings::leftHanded);
  EXPECT_TRUE(shown("LeftHandBtn"));
  EXPECT_EQ(store().getInt(ControlSettings::kLeftHanded, 0), 1);
  click("ResumeCountEnableBtn");
  EXPECT_EQ(store().getInt(ControlSettings::kResumeCountdown, 0), 1);
  click("ResumeCountBtn");
  EXPECT_EQ(store().getInt(ControlSettings::kResumeCountdown, 1), 0);

  // Lane taps from tilt choose button steering too; tilt, chosen again, ends them.
  click("Control_01EnableBtn");
  ASSERT_TRUE(GameDate::isAccMode);
  click("LaneTapsEnableBtn");
  EXPECT_FALSE(GameDate::isAccMode);
  EXPECT_EQ(ControlSettings::steeringMode(), SteeringMode::LaneTaps);
  EXPECT_TRUE(shown("Control_02Btn"));
  EXPECT_EQ(find("Tip")->getComponent<engine::Label>()->text, ControlSettingsPanel::kLaneTapsTip);
  click("Control_01EnableBtn");
  EXPECT_EQ(ControlSettings::steeringMode(), SteeringMode::Tilt);
  EXPECT_EQ(store().getInt(ControlSettings::kLaneTaps, 1), 0);
  EXPECT_TRUE(shown("LaneTapsEnableBtn"));
  EXPECT_EQ(find("Tip")->getComponent<engine::Label>()->text, scenes::kLoadingTip);

  // The second page: sensitivity down to 1 and up to 5, and the level.
  click("PageBtn");
  frames(1);
  for (int i = 0; i < 4; ++i) click("TiltLessBtn");
  EXPECT_EQ(ControlSettings::tiltSensitivity, 0);
  EXPECT_EQ(find("TiltSensitivity")->getComponent<engine::Label>()->text, "1");
  for (int i = 0; i < 6; ++i) click("TiltMoreBtn");
  EXPECT_EQ(store().getInt(ControlSettings::kTiltSensitivity, 0), 4);
  EXPECT_EQ(find("TiltSensitivity")->getComponent<engine::Label>()->text, "5");
  eng->input().acceleration = rolled(-15.0f);
  click("TiltCalibrateBtn");
  EXPECT_EQ(store().getInt(ControlSettings::kTiltNeutral, 0), -1500);
  EXPECT_EQ(find("TiltNeutral")->getComponent<engine::Label>()->text, "NOW: 15\u00B0 LEFT");
}

TEST_F(ControlRows, TheWindowKeepsThePhoneRulesOnEveryPage) {
  openSettings();
  GameObject* panel = find("GameWindow_Set")->findDeep("Panel");
  ASSERT_NE(panel, nullptr);
  engine::Font font;
  ASSERT_TRUE(font.load(HIGHWAY_FONT_DIR "/DejaVuSans-Bold.ttf"));
  int pages = 0, buttons = 0;
  for (GameObject* page : panel->children()) {
    if (page->name.rfind("Page", 0) != 0 || page->name == "PageBtn") continue;
    ++pages;
    // The buttons of the page and of the band, as they show together.
    std::vector<std::pair<const GameObject*, Rect>> targets;
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
      auto* label = o.getComponent<engine::Label>();
      if (label && !label->text.empty()) {
        EXPECT_GE(label->fontSize, 24.0f) << o.path();
        // The text itself fits its rectangle (captions beside buttons).
        if (!o.getComponent<engine::Button>() && !o.parent()->getComponent<engine::Button>()) {
          EXPECT_LE(testsupport::textWidth(font, *label), rectOn(o, 960).w + 0.5f) << o.path() << " \"" << label->text << "\"";
        }
      }
      if (o.getComponent<engine::Button>()) targets.emplace_back(&o, rectOn(o, 960));
      for (GameObject* c : o.children()) visit(*c);
    };
    visit(*page);
    for (const char* band : {"BackBtn", "PageBtn"}) targets.emplace_back(panel->child(band), rectOn(*panel->child(band), 960));
    for (size_t i = 0; i < targets.size(); ++i) {
      const Rect a = targets[i].second;
      EXPECT_GE(a.w, 84.0f - 0.01f) << targets[i].first->path();
      EXPECT_GE(a.h, 84.0f - 0.01f) << targets[i].first->path();
      EXPECT_GE(a.x, 72.0f - 0.01f) << targets[i].first->path();
      EXPECT_LE(a.x + a.w, 960.0f - 72.0f + 0.01f) << targets[i].first->path();
      for (size_t j = i + 1; j < targets.size(); ++j) {
        const Rect b = targets[j].second;
        // An on/off pair shares its place: one of the two shows at a time.
        if (a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h) continue;
        const float gapX = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
        const float gapY = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
        EXPECT_GE(std::max(gapX, gapY), 14.0f - 0.01f) << targets[i].first->path() << " and " << targets[j].first->path();
      }
      ++buttons;
    }
  }
  EXPECT_EQ(pages, 2);
  EXPECT_GT(buttons, 20);
}
