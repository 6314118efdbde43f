// The race interface on the real race canvas: the HUD readouts, items and warnings, the
// steering request, pause, the end of a run with what each way out stores, the rate
// dialog and its reward, repair, and the start overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/widgets.h"
#include "game/host/native_host.h"
#include "game/host/recording_host.h"
#include "game/native/android_manager.h"
#include "game/road/road_controller.h"
#include "game/scenes/race_ui.h"
#include "game/shared/audio_name.h"
#include "game/traffic/traffic_accessories.h"
#include "game/ui/hall/ui_playing.h"
#include "game/ui/race/hud_text.h"
#include "game/ui/race/run_ledger.h"
#include "game/ui/race/ui_blood.h"
#include "game/ui/race/ui_controller.h"
#include "game/ui/race/ui_fog.h"
#include "game/ui/race/ui_km_h.h"
#include "game/ui/race/ui_magnet.h"
#include "support/race_fixture.h"
#include "support/race_ui_fixture.h"
#include "support/temp_store.h"

namespace {

using S = GameState::State;
using engine::GameObject;

// --- readout texts ---------------------------------------------------------------------

struct DistanceCase {
  // Also used as the GoogleTest suffix, so it has to be unique and made of letters and digits.
  const char* name;
  float units;
  const char* text;
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class DistanceText : public ::testing::TestWithParam<DistanceCase> {};

// The formatter returns a length, and the text is built from exactly that many characters, so the
// test does not rely on a terminating zero in the buffer.
TEST_P(DistanceText, IsCutNeverRounded) {
  char buf[hud_text::kBufferSize];
  const int n = hud_text::formatDistance(buf, GetParam().units);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), GetParam().text);
}

// Units are thousandths of a kilometre. 999 gives 0.999, shown as 0.9 where rounding would show 1;
// 56789 gives 56.789, shown as 56.7. Whole values such as 5000 lose the point altogether.
INSTANTIATE_TEST_SUITE_P(Readout, DistanceText,
                         ::testing::Values(DistanceCase{"Units999", 999.0f, "0.9"}, DistanceCase{"Units1000", 1000.0f, "1"},
                                           DistanceCase{"Units1234", 1234.0f, "1.2"}, DistanceCase{"Units5000", 5000.0f, "5"},
                                           DistanceCase{"Units10500", 10500.0f, "10.5"},
                                           DistanceCase{"Units56789", 56789.0f, "56.7"},
                                           DistanceCase{"Units123456", 123456.0f, "123.4"},
                                           DistanceCase{"Units1999", 1999.0f, "1.9"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The readout is built without the formatter from 1 km on; it must match the general
// decimal format cut the same way (whole kilometres without a point, the seventh digit
// rounded). Every 997th float of the range, and the floats around each power of ten.
TEST(HudText, DistanceMatchesTheGeneralFormatOverTheWholeRange) {
  // An independent and slower way to the same text: seven significant digits from snprintf, then a
  // cut by length.
  auto reference = [](float units) {
    const float km = units / 1000.0f;
    char tmp[48];
    int n = std::snprintf(tmp, sizeof tmp, "%.7g", static_cast<double>(km));
    // Room for the whole digits, the point and one decimal: 1.234 keeps 3 characters, 56.789 keeps
    // 4 and 123.456 keeps 5.
    const int cut = km < 10.0f ? 3 : km < 100.0f ? 4 : 5;
    // The minimum matters for short texts: 5 km prints as one character, and cutting at 3 would
    // read past it.
    return std::string(tmp, static_cast<size_t>(std::min(n, cut)));
  };
  auto check = [&](float units) {
    char buf[hud_text::kBufferSize];
    const int n = hud_text::formatDistance(buf, units);
    return std::string(buf, static_cast<size_t>(n)) == reference(units);
  };
  int failures = 0;
  float firstBad = 0.0f;
  auto note = [&](float u) {
    // The right side runs only after a mismatch, so failures counts mismatches and firstBad keeps
    // the first of them.
    if (!check(u) && failures++ == 0) firstBad = u;
  };
  // For positive floats the bit pattern grows with the value, so adding 997 to it skips 997
  // representable floats. The step thus widens with the distance and the loop ends after a
  // manageable number of checks.
  for (float u = 900.0f; u < 1.2e9f; u = std::bit_cast<float>(std::bit_cast<uint32_t>(u) + 997)) note(u);
  for (float edge : {1000.0f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f}) {
    float u = edge;
    // Walks back 200 floats, and the next loop covers 400 from there: the 200 below the edge, the
    // edge itself and 199 above it. The length of the text changes around these values.
    for (int i = 0; i < 200; ++i) u = std::nextafter(u, 0.0f);
    for (int i = 0; i < 400; ++i, u = std::nextafter(u, 2e9f)) note(u);
  }
  EXPECT_EQ(failures, 0) << "first differing distance " << firstBad << ": " << reference(firstBad);
}

// The return value says whether the string changed, which lets a caller skip a label whose number
// stayed the same.
TEST(HudText, IntegersAndInPlaceAssignment) {
  std::string t = "0";
  // The LL suffix keeps the literal in 64 bits; the lowest 32-bit value has no positive
  // counterpart, so a formatter that negates in 32 bits would overflow.
  EXPECT_TRUE(hud_text::assignInt(t, -2147483648LL));
  EXPECT_EQ(t, "-2147483648");
  EXPECT_TRUE(hud_text::assignInt(t, 1250));
  EXPECT_EQ(t, "1250");
  EXPECT_FALSE(hud_text::assignInt(t, 1250));  // unchanged text is not written again
}

struct GaugeCase {
  const char* name;
  float ratio;
  int step;
};
void PrintTo(const GaugeCase& c, std::ostream* os) { *os << c.name; }
class SpeedGauge : public ::testing::TestWithParam<GaugeCase> {};
// Each step includes its upper bound: 0.1 is still step 1 and 0.1001 is step 2. The result stays
// within 1 to 10, so a ratio of 0 gives 1 and 1.4 gives 10.
TEST_P(SpeedGauge, StepByRatio) { EXPECT_EQ(UI_KM_H::gaugeStep(GetParam().ratio), GetParam().step); }
INSTANTIATE_TEST_SUITE_P(Readout, SpeedGauge,
                         ::testing::Values(GaugeCase{"Zero", 0.0f, 1}, GaugeCase{"ExactlyTenth", 0.1f, 1},
                                           GaugeCase{"JustAboveTenth", 0.1001f, 2}, GaugeCase{"Half", 0.5f, 5},
                                           GaugeCase{"NineTenths", 0.9f, 9}, GaugeCase{"Above", 0.95f, 10},
                                           GaugeCase{"Beyond", 1.4f, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the race scene with the interface ------------------------------------------------------

using racetest::RaceUi;

// Guards the names that the interface looks up as strings. A renamed object on the canvas would
// otherwise surface only as a missing control at run time; here the message names it.
TEST_F(RaceUi, EveryLookedUpObjectIsOnTheCanvas) {
  build();
  for (const char* n : {"Camera", "GameWindow_Pause", "GameWindow_Loading", "ProgressFront", "GameWindow_GameOver",
                        "PauseBtn", "currentKm", "curretnScore", "newBestContainer", "currentCoins", "goldAnimation",
                        "WudengContainer", "WudengBtn", "WudengEnable", "WudengDaoJuCount", "ProtectContainer",
                        "ProtectBtn", "ProtectEnable", "ProtectCold", "ProtectDaoJuCount", "ChangeCameraModeBtn",
                        "hongkuang", "SpeedUpContainer", "LuzhangCenter", "AnimationStartContainer", "leftArrowBtn",
                        "rightArrowBtn", "ControllerContainer", "GameWindow_RateDialoge", "GameWindow_Ad"})
    EXPECT_NE(obj(n), nullptr) << n;
  // Looked up inside the window, because names such as RestartBtn and MenuBtn occur in the pause
  // window and in the game-over window.
  for (const char* n : {"ResumeBtn", "RestartBtn", "MenuBtn", "SoundBtn", "SoundEnableBtn", "MusicBtn", "MusicEnableBtn",
                        "VibrateBtn", "VibrateEnableBtn"})
    EXPECT_NE(in(ui->GameWindow_Pause, n), nullptr) << n;
  for (const char* n : {"newRecord", "winCoinsCount", "driveDistance", "RestartBtn", "MenuBtn", "ShopBtn",
                        "RepaireDaoJuCount", "RepaireBtn"})
    EXPECT_NE(in(ui->GameWindow_GameOver, n), nullptr) << n;
  EXPECT_NE(ui->rotate, nullptr);
  EXPECT_NE(ui->RateDialoge_E, nullptr);
  EXPECT_NE(ui->RateDialoge_C, nullptr);
  EXPECT_NE(ui->ui_km_h, nullptr);
  EXPECT_NE(ui->ui_blood, nullptr);
  EXPECT_FALSE(CarController::steerFromKeys);
}

// The label trails the real count: five coins added at once appear one per frame, and the sixth
// frame repeats 5 since nothing is left to add.
TEST_F(RaceUi, CoinsCountUpOnePerFrameAndTheNewBestPlaysOnce) {
  // With a stored best of 0, the very first coins already beat it, which sets off the sound
  // counted below.
  GameDate::saveBestScore(0);
  build();
  toPlay();
  UIController::goldGetCount += 5;
  std::vector<std::string> shownCounts;
  const int pulsesBefore = 0;
  (void)pulsesBefore;
  for (int i = 0; i < 6; ++i) {
    frames(1);
    shownCounts.push_back(text("currentCoins"));
  }
  EXPECT_EQ(shownCounts, (std::vector<std::string>{"1", "2", "3", "4", "5", "5"}));
  EXPECT_EQ(plays(AudioName::eatDaoJu), 1);
  // More coins above the old best must not play the sound again in the same run.
  UIController::goldGetCount += 3;
  frames(5);
  EXPECT_EQ(plays(AudioName::eatDaoJu), 1);
}

TEST_F(RaceUi, SpeedometerAndLivesFollowTheCar) {
  build();
  toPlay();
  CarController::carSpeed = 30.25f;  // car 0's top gear tops out at 60: ratio 0.504
  frames(1);
  EXPECT_EQ(text("curretnSpeed"), "60");  // 60.5 to the even neighbour
  // The sprite number is the gauge step: 0.504 lies just above the bound of step 5 and so gives 6.
  EXPECT_EQ(obj("speed")->getComponent<engine::Sprite>()->spriteName, "InGame_speed_6");
  // Leaving Play drops the needle to the lowest step although carSpeed was not written here.
  game->setState(S::Crash);
  frames(1);
  EXPECT_EQ(obj("speed")->getComponent<engine::Sprite>()->spriteName, "InGame_speed_1");

  // Reads the three hearts from left to right as one word, F for a full sprite and e for another,
  // so that a failure shows the whole row.
  auto hearts = [&] {
    std::string s;
    for (const char* n : {"blood1", "blood2", "blood3"})
      s += obj(n)->getComponent<engine::Sprite>()->spriteName == UI_Blood::kFull ? 'F' : 'e';
    return s;
  };
  // Hearts empty from blood1 onward. Counts outside 0 to 3 match no row and leave all three empty,
  // 4 just like -1.
  for (auto [lives, look] : {std::pair{3, "FFF"}, std::pair{2, "eFF"}, std::pair{1, "eeF"}, std::pair{0, "eee"},
                             std::pair{4, "eee"}, std::pair{-1, "eee"}}) {
    car()->blood = lives;
    // The test writes the lives directly, so the display has to be refreshed by hand.
    ui->UpdateLife();
    EXPECT_EQ(hearts(), look) << lives;
  }
}

// A run starts with as many hearts as the car has lives, all full, from the first place:
// the ones it can never have are not shown as lost. The design's looks stay per heart.
TEST_F(RaceUi, OnlyTheCarsOwnLivesShowAsHearts) {
  build();
  toPlay();
  struct Case {
    int lives;
    const char* shown;  // which of blood1..3 show
  };
  const Case cases[] = {{1, "--3"}, {2, "-23"}, {3, "123"}, {5, "123"}};
  const float first = obj("blood1")->getComponent<engine::Widget>()->rect.anchoredPosition.x;
  const float step = obj("blood2")->getComponent<engine::Widget>()->rect.anchoredPosition.x - first;
  for (const Case& c : cases) {
    car()->originBlood = c.lives;
    car()->blood = std::min(c.lives, 3);
    ui->UpdateLife();
    std::string shown;
    int place = 0;
    for (const char* n : {"blood1", "blood2", "blood3"}) {
      GameObject* h = obj(n);
      shown += h->activeSelf() ? n[5] : '-';
      if (!h->activeSelf()) continue;
      EXPECT_EQ(h->getComponent<engine::Sprite>()->spriteName, UI_Blood::kFull) << c.lives << " " << n;
      EXPECT_FLOAT_EQ(h->getComponent<engine::Widget>()->rect.anchoredPosition.x, first + step * place++) << n;
    }
    EXPECT_EQ(shown, c.shown) << c.lives;
  }
  // A crash empties the last heart in its place.
  car()->originBlood = 1;
  car()->blood = 0;
  ui->UpdateLife();
  EXPECT_TRUE(obj("blood3")->activeSelf());
  EXPECT_EQ(obj("blood3")->getComponent<engine::Sprite>()->spriteName, UI_Blood::kEmpty);
}

// Score grows with the distance gained in each frame, weighted by a factor from the shown speed,
// so distance and speed are set first and one frame is run after.
TEST_F(RaceUi, ScoreFollowsDistanceAndShownSpeedBand) {
  build();
  EXPECT_EQ(ui->showBaseSpeedList[14], 250);
  EXPECT_EQ(ui->showTopSpeedList[5], 220);
  EXPECT_EQ(ui->showTopSpeedList[6], 230);
  toPlay();
  // At the base speed the shown speed is the band's low end: factor 1.
  CarController::carSpeed = car()->currentBaseSpeed;
  road->distance = 100.0f;
  frames(1);
  EXPECT_FLOAT_EQ(UIController::showSpeedf, 60.0f);
  // 100 units at factor 1 give 100 * 1.5 / 5 = 30.
  EXPECT_NEAR(UIController::score, 100.0f * 1.5f / 5.0f, 1e-3);
  EXPECT_EQ(text("curretnScore"), "30");
  // At the top speed the band's high end (120): factor 7, limited to 5; doubled on a strip.
  CarController::carSpeed = car()->currentTopSpeed;
  ui->onAccelerateRoadEnter();
  road->distance = 110.0f;
  frames(1);
  // Only the 10 new units count: 2 for the strip, times 10, times the limited factor 5, times 1.5
  // / 5 makes 30, for a total of 60.
  EXPECT_NEAR(UIController::score, 30.0f + 2.0f * 10.0f * 5.0f * 1.5f / 5.0f, 1e-3);

  // A gear step moves the band by the table steps; the step's end snaps it to the level.
  RoadController::currentLevel = 6;
  // False stands for a frame within the gear step, which moves the shown band by 10 per second;
  // true ends the step and takes the table values for the level.
  ui->onShiftUp(false);
  EXPECT_NEAR(ui->currentLevelShowBaseSpeed, 60.0f + engine::Time::deltaTime() * 10.0f, 1e-4);
  ui->onShiftUp(true);
  EXPECT_FLOAT_EQ(ui->currentLevelShowBaseSpeed, 170.0f);
  // The same value as showTopSpeedList[6], checked at the start of this test.
  EXPECT_FLOAT_EQ(ui->currentLevelShowTopSpeed, 230.0f);
}

TEST_F(RaceUi, ItemsShowByCountAndTheShieldFollowsItsRules) {
  // One shield and no fog light, so a single scene shows both looks of an item button: usable and
  // unavailable. The counts are stored before build().
  GameDate::saveprotectCount(1);
  GameDate::savewudengCount(0);
  build();
  EXPECT_FALSE(shown(obj("ProtectBtn")));  // hidden until the controls appear
  toPlay();
  frames(1);
  EXPECT_TRUE(shown(obj("ProtectBtn")));
  EXPECT_FALSE(shown(obj("ProtectEnable")));
  EXPECT_FALSE(shown(obj("WudengBtn")));
  EXPECT_TRUE(shown(obj("WudengEnable")));
  EXPECT_EQ(text("ProtectDaoJuCount"), "1");

  // A click spends the item at once, before the effect ends, so the stored count and the label
  // already read 0 here.
  click(obj("ProtectBtn"));
  EXPECT_TRUE(ui->duringProtect);
  EXPECT_TRUE(car()->isShieldOn);
  EXPECT_TRUE(shown(obj("UI_FuHuo")));  // the car shows the ring
  EXPECT_EQ(GameDate::readprotectCount(), 0);
  EXPECT_EQ(text("ProtectDaoJuCount"), "0");
  EXPECT_TRUE(shown(obj("ProtectEnable")));
  // Called directly, since the button itself is hidden by now. The count must stay at 0 and not go
  // below it.
  ui->protectClick();  // a second press within the 10 s
  EXPECT_EQ(GameDate::readprotectCount(), 0);
  seconds(5.0f);
  // With no shield left the gauge is not driven.
  EXPECT_FLOAT_EQ(ui->InGame_ProtectCold->fillAmount, 0.0f);
  // Together 10.1 s, just past the end of the shield.
  seconds(5.1f);
  EXPECT_FALSE(ui->duringProtect);
  EXPECT_FALSE(car()->isShieldOn);
  EXPECT_TRUE(shown(obj("ProtectEnable")));  // keeps its unavailable look

  // Not in Over, whatever the count.
  GameDate::saveprotectCount(3);
  // Goes through Crash first, as a run does. Three shields are in stock, so only the state can be
  // what refuses the press.
  game->setState(S::Crash);
  game->setState(S::Over);
  ui->protectClick();
  EXPECT_FALSE(car()->isShieldOn);
  EXPECT_EQ(GameDate::readprotectCount(), 3);
}

TEST_F(RaceUi, ShieldCooldownGaugeFillsOverNinePointSevenSeconds) {
  // Two, so that one is left after the press; the gauge is driven only while another shield
  // remains.
  GameDate::saveprotectCount(2);
  build();
  toPlay();
  ui->protectClick();
  // Half of 9.7 s.
  seconds(4.85f);
  EXPECT_NEAR(ui->InGame_ProtectCold->fillAmount, 0.5f, 0.01f);
  seconds(5.0f);
  EXPECT_FLOAT_EQ(ui->InGame_ProtectCold->fillAmount, 1.0f);
  // The gauge is full at 9.7 s, but the shield lasts 10 s. At 10.15 s both are over and the button
  // is back.
  seconds(0.3f);
  EXPECT_TRUE(shown(obj("ProtectBtn")));
  EXPECT_FALSE(ui->duringProtect);
}

// Using the light ends the fog at once: the state goes from normal to null without passing through
// the fade-out.
TEST_F(RaceUi, FogLightSpendsOneAndClearsTheFog) {
  GameDate::savewudengCount(1);
  build();
  toPlay();
  ui->showFog();
  seconds(0.5f);
  EXPECT_EQ(ui->ui_fog->fogState, UI_Fog::State_show);
  // At 1.1 s the one-second fade-in is done.
  seconds(0.6f);
  EXPECT_EQ(ui->ui_fog->fogState, UI_Fog::State_normal);
  click(obj("WudengBtn"));
  EXPECT_EQ(ui->ui_fog->fogState, UI_Fog::State_null);
  EXPECT_FALSE(shown(obj("fog")));
  EXPECT_EQ(GameDate::readwudengCount(), 0);
  EXPECT_FALSE(shown(obj("WudengBtn")));
  EXPECT_TRUE(shown(obj("WudengEnable")));
  EXPECT_EQ(plays(AudioName::driveFog), 1);
}

// The fog advances only in Play, so the two seconds of countdown must leave it in its first state.
TEST_F(RaceUi, FogFadesInStaysFifteenSecondsOfPlayAndFadesOut) {
  build();
  ui->showFog();
  seconds(2.0f);  // in the countdown it stands still
  EXPECT_EQ(ui->ui_fog->fogState, UI_Fog::State_show);
  toPlay();
  seconds(1.1f);
  ASSERT_EQ(ui->ui_fog->fogState, UI_Fog::State_normal);
  // About 0.1 s of the stay passed in the previous step, so this reaches roughly 14.9 of the 15
  // seconds.
  seconds(14.8f);
  EXPECT_EQ(ui->ui_fog->fogState, UI_Fog::State_normal);
  // Some 15.3 s into the stay, so the fade-out has begun but is not finished; the 0.6 s that
  // follow complete it.
  seconds(0.4f);
  EXPECT_EQ(ui->ui_fog->fogState, UI_Fog::State_hide);
  seconds(0.6f);
  EXPECT_EQ(ui->ui_fog->fogState, UI_Fog::State_null);
}

TEST_F(RaceUi, MagnetRunsFiveSecondsOfPlayAndEndsOnACrash) {
  build();
  toPlay();
  ui->showMagnet();
  EXPECT_TRUE(ui->magnetCanChange());
  seconds(4.9f);
  EXPECT_TRUE(ui->magnetCanChange());
  // 5.1 s in total, just over the limit.
  seconds(0.2f);
  EXPECT_FALSE(ui->magnetCanChange());
  ui->showMagnet();
  game->setState(S::Crash);
  // The crash is noticed in the next update, not inside setState, so one frame has to pass.
  frames(1);
  EXPECT_FALSE(ui->magnetCanChange());
}

TEST_F(RaceUi, WarningBlinksThreeTimesAndHides) {
  build();
  toPlay();
  ui->PlayWarning();
  EXPECT_TRUE(shown(obj("LuzhangCenter")));
  // By now all three warning sounds have played, but the sign is still in its last blink and goes
  // only after about 2.7 s.
  seconds(2.6f);
  EXPECT_EQ(plays(AudioName::warning), 3);
  EXPECT_TRUE(shown(obj("LuzhangCenter")));
  seconds(0.2f);
  EXPECT_FALSE(shown(obj("LuzhangCenter")));
}

TEST_F(RaceUi, PassSoundsByGrade) {
  build();
  ui->playPassGoldReward(0);
  ui->playPassGoldReward(1);
  ui->playPassGoldReward(2);
  // Grades above 2 use the sound of the highest grade, which is why carPass3 is expected twice.
  ui->playPassGoldReward(7);
  EXPECT_EQ(plays(AudioName::carPass1), 1);
  EXPECT_EQ(plays(AudioName::carPass2), 1);
  EXPECT_EQ(plays(AudioName::carPass3), 2);
}

TEST_F(RaceUi, ArrowsAndScreenHalvesSteerOncePerFrame) {
  build();
  toPlay();
  frames(30);  // the start overlay's clip ends
  // Steering is ignored while the overlay plays, so a clip still running would make every check
  // below fail for the wrong reason.
  ASSERT_FALSE(ui->startObjAnimation->isPlaying());
  const float x0 = car()->transform().position().x;
  // The button counts as held until it is released by name; the frames in between let the steering
  // angle build up. Negative angles are to the left.
  engine::pressByName(world(), "leftArrowBtn");
  frames(30);
  EXPECT_TRUE(ui->isLeftPress);
  EXPECT_LT(car()->steeringAngle, 0.0f);
  engine::releaseByName(world(), "leftArrowBtn");
  frames(1);
  EXPECT_FALSE(ui->isLeftPress);

  // A finger on the right half, away from every control.
  touches = {engine::Vec2(700.0f, 300.0f)};
  frames(30);
  EXPECT_TRUE(ui->isRightPress);
  EXPECT_GT(car()->steeringAngle, 0.0f);
  // The halves meet at x = 480. The touch moves over from the right half without being lifted, so
  // the right side has to let go in the same frame.
  touches = {engine::Vec2(480.0f, 300.0f)};  // exactly the middle counts as left
  frames(1);
  EXPECT_TRUE(ui->isLeftPress);
  touches.clear();
  frames(2);
  EXPECT_FALSE(ui->isLeftPress);
  EXPECT_FALSE(ui->isRightPress);
  (void)x0;
}

// Uses the same touch that steers right in arrow mode, so the stored control mode alone makes the
// difference. It is saved before build() so that the scene starts with it.
TEST_F(RaceUi, InTiltModeTheArrowsHideAndTouchesDoNotSteer) {
  GameDate::saveControlMode(true);
  build();
  toPlay();
  frames(30);
  EXPECT_FALSE(shown(obj("leftArrowBtn")));
  EXPECT_FALSE(shown(obj("rightArrowBtn")));
  touches = {engine::Vec2(700.0f, 300.0f)};
  frames(10);
  EXPECT_FALSE(ui->isRightPress);
}

TEST_F(RaceUi, NoSteeringWhileTheStartOverlayPlays) {
  build();
  // Held down from the start and never released, so the angle of exactly 0 comes from the overlay
  // and not from a missing press.
  engine::pressByName(world(), "rightArrowBtn");
  frames(30);
  EXPECT_FLOAT_EQ(car()->steeringAngle, 0.0f);
}

TEST_F(RaceUi, PauseDuringTheCountdownAndDuringACrashResumesThere) {
  // The pause window shows one of two buttons per setting; storing false selects the
  // VibrateEnableBtn side checked below.
  GameDate::saveVibrate(false);
  build();
  frames(60);
  click(obj("PauseBtn"));
  // Seven frames, 0.117 s, pass the 0.1 s delay between the request and the pause itself.
  frames(7);
  ASSERT_EQ(GameState::state, S::Pause);
  EXPECT_EQ(GameState::preState, S::Tutorial);
  EXPECT_EQ(engine::Time::timeScale, 0.0f);
  EXPECT_TRUE(shown(ui->GameWindow_Pause));
  // The vibration pair shows the stored flag.
  EXPECT_FALSE(shown(in(ui->GameWindow_Pause, "VibrateBtn")));
  EXPECT_TRUE(shown(in(ui->GameWindow_Pause, "VibrateEnableBtn")));
  const std::string digit = text("timeToDaoJiShi");
  // Two seconds of frames with the time scale at 0; the digit would have moved on if the overlay
  // used real time.
  frames(120);  // frozen: the countdown and its overlay stand still
  EXPECT_EQ(text("timeToDaoJiShi"), digit);
  EXPECT_EQ(GameState::state, S::Pause);
  clickIn(ui->GameWindow_Pause, "ResumeBtn");
  EXPECT_EQ(GameState::state, S::Tutorial);
  EXPECT_FALSE(shown(ui->GameWindow_Pause));
  toPlay();

  // Crash is short-lived, but a pause asked for during it must return there and not to Play.
  game->setState(S::Crash);
  ui->onBackKey();  // Escape works as the pause button
  frames(7);
  ASSERT_EQ(GameState::state, S::Pause);
  ui->onBackKey();  // and resumes from the window
  EXPECT_EQ(GameState::state, S::Crash);
}

// Resuming brings the engine hum back only where the car drives: the looping hum would
// otherwise run on over a wreck until its put-back.
TEST_F(RaceUi, ResumingPlaysTheEngineHumOnlyWhereTheCarDrives) {
  struct Case {
    S state;
    bool hum;
  };
  const Case cases[] = {{S::Play, true}, {S::Recover, true}, {S::Crash, false}, {S::Tutorial, false}};
  build();
  toPlay();
  for (const Case& c : cases) {
    GameState::state = c.state;
    ui->Pause_PauseBtnClick();
    frames(7);
    ASSERT_EQ(GameState::state, S::Pause) << static_cast<int>(c.state);
    const int before = plays(AudioName::speedUp);
    clickIn(ui->GameWindow_Pause, "ResumeBtn");
    EXPECT_EQ(GameState::state, c.state);
    EXPECT_EQ(plays(AudioName::speedUp) - before, c.hum ? 1 : 0) << static_cast<int>(c.state);
  }
}

// Leaving the game (the app or tab in the background, the window's focus lost, the phone
// turned the wrong way) shows as a frame or more out of focus.
struct FocusLossCase {
  const char* name;
  int framesBefore;      // frames after the build: 60 is the countdown, 400 the race
  bool pausedFirst;      // the pause window is open when the player leaves
  bool over;             // the run has ended
  S want;
  bool pauseWindow;
};

class RaceUiFocusLoss : public RaceUi, public ::testing::WithParamInterface<FocusLossCase> {};

TEST_P(RaceUiFocusLoss, LeavingPausesARunningRaceAndNothingElse) {
  const FocusLossCase& c = GetParam();
  build();
  bool focused = true;
  auto touchHook = eng->inputHook;
  eng->inputHook = [&](engine::InputState& st) {
    touchHook(st);
    st.focused = focused;
  };
  frames(c.framesBefore);
  if (c.pausedFirst) {
    click(obj("PauseBtn"));
    frames(7);
    ASSERT_EQ(GameState::state, S::Pause);
  }
  if (c.over) endRun();
  const S before = GameState::state;
  focused = false;
  frames(1);
  focused = true;
  frames(20);
  EXPECT_EQ(GameState::state, c.want);
  EXPECT_EQ(shown(ui->GameWindow_Pause), c.pauseWindow);
  if (c.want == S::Pause && !c.pausedFirst) {
    EXPECT_EQ(GameState::preState, before);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
  }
  // Coming back resumes nothing by itself; the next leaving finds the window open.
  focused = false;
  frames(30);
  EXPECT_EQ(GameState::state, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RaceUiFocusLoss,
    ::testing::Values(FocusLossCase{"InTheCountdown", 60, false, false, S::Pause, true},
                      FocusLossCase{"InTheRace", 400, false, false, S::Pause, true},
                      FocusLossCase{"WithThePauseWindowOpen", 400, true, false, S::Pause, true},
                      FocusLossCase{"AfterTheRunEnded", 400, false, true, S::Over, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Pause and hide-pause keep separate lists, each called in the order of subscription. Removing one
// id must leave the others in place, so the second round lacks only "unmute".
TEST_F(RaceUi, PauseNotificationsReachSubscribersInOrder) {
  build();
  toPlay();
  std::vector<std::string> got;
  ui->subscribePause([&] { got.push_back("mute"); });
  const int id = ui->subscribeHidePause([&] { got.push_back("unmute"); });
  ui->subscribeHidePause([&] { got.push_back("second"); });
  ui->Pause_PauseBtnClick();
  frames(7);
  ui->HidePause();
  ui->unsubscribeHidePause(id);
  ui->Pause_PauseBtnClick();
  frames(7);
  ui->HidePause();
  EXPECT_EQ(got, (std::vector<std::string>{"mute", "unmute", "second", "mute", "second"}));
}

// The car mutes its siren through the pause notices, so the check covers both the subscription and
// its end when the object is switched off.
TEST_F(RaceUi, TheAmbulanceSirenIsMutedWhilePaused) {
  build();
  toPlay();
  GameObject* ambulance = world().create("Ambulance");
  auto* siren = ambulance->addComponent<engine::AudioSource>();
  ambulance->addComponent<Car_120>();
  frames(1);
  ui->Pause_PauseBtnClick();
  frames(7);
  EXPECT_TRUE(siren->mute);
  ui->HidePause();
  EXPECT_FALSE(siren->mute);
  // Off the road it hears no more notices.
  ambulance->setActive(false);
  ui->Pause_PauseBtnClick();
  frames(7);
  EXPECT_FALSE(siren->mute);
}

TEST_F(RaceUi, ThePauseIsDroppedWhenTheRunIsOver) {
  build();
  toPlay();
  // The request is pending when the run ends, so at its due time it finds Over and must neither
  // change the state nor open the window over the game-over screen.
  ui->Pause_PauseBtnClick();
  endRun();
  frames(7);
  EXPECT_EQ(GameState::state, S::Over);
  EXPECT_FALSE(shown(ui->GameWindow_Pause));
}

TEST_F(RaceUi, RateDialogOnTheFirstAndSixthEndUntilConfirmed) {
  build();
  // The dialog comes on the first of every five ends, here 1 and 6, as long as it has not been
  // confirmed. Cancelling at 1 keeps it coming; confirming at 6 stops it.
  for (int end = 1; end <= 6; ++end) {
    toPlay();
    endRun();
    frames(10);
    const bool rate = end == 1 || end == 6;
    EXPECT_EQ(shown(ui->GameWindow_RateDialoge), rate) << end;
    EXPECT_EQ(shown(ui->GameWindow_GameOver), !rate) << end;
    EXPECT_STREQ(ui->openWindow(), rate ? "rate" : "gameover");
    if (rate) {
      EXPECT_TRUE(shown(ui->RateDialoge_E));
      EXPECT_FALSE(shown(ui->RateDialoge_C));
      // Both answers lead on to the game-over window; only the confirmed one calls the host, so
      // internalShowApp is counted once.
      clickIn(ui->GameWindow_RateDialoge, end == 1 ? "CancelBtn" : "ConfirmBtn");
      EXPECT_TRUE(shown(ui->GameWindow_GameOver));
    }
    clickIn(ui->GameWindow_GameOver, "RestartBtn");
    frames(1);
  }
  EXPECT_EQ(GameDate::adsCount, 6);
  EXPECT_EQ(host.count("internalShowApp"), 1);
  // Confirmed once: the 11th end shows the game-over window straight away.
  GameDate::saveadsCount(10);
  toPlay();
  endRun();
  frames(10);
  EXPECT_FALSE(shown(ui->GameWindow_RateDialoge));
  EXPECT_TRUE(shown(ui->GameWindow_GameOver));
}

TEST_F(RaceUi, RateRewardIsPaidAfterFiveSecondsOrWhenCutShort) {
  build();
  toPlay();
  endRun();
  frames(2);
  clickIn(ui->GameWindow_RateDialoge, "ConfirmBtn");
  // Confirming stores two flags right away: that the rating was done, and that the reward is still
  // owed. The second is what lets the reward outlive the five-second wait.
  EXPECT_TRUE(GameDate::readRateApp());
  EXPECT_TRUE(GameDate::readRateRewardOwed());
  const int before = GameDate::readGoldAmounts();
  seconds(4.9f);
  EXPECT_EQ(GameDate::readGoldAmounts(), before);
  seconds(0.2f);
  // The reward of 10000 and the clearing of the owed flag go together, so a later start cannot pay
  // it again.
  EXPECT_EQ(GameDate::readGoldAmounts(), before + 10000);
  EXPECT_FALSE(GameDate::readRateRewardOwed());
}

TEST_F(RaceUi, RateRewardSurvivesARestartWithinItsFiveSeconds) {
  build();
  toPlay();
  endRun();
  frames(2);
  clickIn(ui->GameWindow_RateDialoge, "ConfirmBtn");
  const int before = GameDate::readGoldAmounts();
  seconds(1.0f);
  // One second into the wait. The restart pays the reward immediately instead of dropping it with
  // the routine.
  clickIn(ui->GameWindow_GameOver, "RestartBtn");
  EXPECT_EQ(GameDate::readGoldAmounts(), before + 10000);
  // Runs past the moment at which the original wait would have ended, to catch a second payment.
  seconds(6.0f);
  EXPECT_EQ(GameDate::readGoldAmounts(), before + 10000);  // paid once
}

TEST_F(RaceUi, RateRewardSurvivesLeavingTheSceneWithinItsFiveSeconds) {
  build();
  toPlay();
  endRun();
  frames(2);
  clickIn(ui->GameWindow_RateDialoge, "ConfirmBtn");
  const int before = GameDate::readGoldAmounts();
  seconds(2.0f);
  // Destroying the interface also ends its waiting routine, so the payment has to be made as part
  // of the teardown.
  world().destroy(&ui->gameObject());  // the race scene goes, its routine with it
  // Gives the engine a frame to carry out the destruction before the instance pointer and the gold
  // are read.
  frames(1);
  EXPECT_EQ(UIController::instance, nullptr);
  EXPECT_EQ(GameDate::readGoldAmounts(), before + 10000);
  EXPECT_FALSE(GameDate::readRateRewardOwed());
}

TEST_F(RaceUi, RateRewardOwedFromAnEarlierProcessIsPaidAtTheNextStart) {
  // Writes the flag straight into the store, as if a process had ended during the wait. It must be
  // there before build(), because the payment happens at the start.
  engine::SettingsStore::shared().setInt(GameDate::kRateRewardOwed, 1);
  GameDate::saveGoldAmounts(5);
  build();
  EXPECT_EQ(GameDate::readGoldAmounts(), 10005);
  EXPECT_FALSE(GameDate::readRateRewardOwed());
}

TEST_F(RaceUi, GameOverCreditsTheRunAndShowsItsDistance) {
  // The next end is then number 2, which has no rate dialog, so the game-over window opens
  // directly.
  GameDate::saveadsCount(1);  // no rate dialog
  GameDate::saveBestScore(10);
  GameDate::saveGoldAmounts(100);
  build();
  toPlay();
  // Twelve coins beat the best of 10 and bring the stored 100 up to 112.
  UIController::goldGetCount = 12;
  road->distance = 2345.0f;
  frames(1);
  endRun();
  frames(10);
  ASSERT_TRUE(shown(ui->GameWindow_GameOver));
  EXPECT_EQ(text("winCoinsCount"), "12");
  // 2345 units are 2.345 km, cut to one decimal as in the readout tests.
  EXPECT_EQ(text("driveDistance"), "2.3KM");
  EXPECT_TRUE(shown(ui->GameOver_NewRecord));
  EXPECT_EQ(GameDate::readBestScore(), 12);
  EXPECT_EQ(GameDate::readGoldAmounts(), 112);
  EXPECT_EQ(plays(AudioName::gameOver), 1);
  // Its menu path stores a history entry and credits nothing more.
  clickIn(ui->GameWindow_GameOver, "MenuBtn");
  // The run was credited when the window opened. A second credit on the way out would make 124.
  EXPECT_EQ(GameDate::readGoldAmounts(), 112);
  EXPECT_EQ(GameDate::scoreHistroy.size(), 1u);
  EXPECT_EQ(UI_playing::currentScene, CurrentSceneName::Main);
  EXPECT_STREQ(ui->openWindow(), "loading");
  // The first choice fixes the target scene. A later press must neither change it nor add another
  // history entry.
  clickIn(ui->GameWindow_GameOver, "ShopBtn");  // a second way out once loading: ignored
  EXPECT_EQ(UI_playing::currentScene, CurrentSceneName::Main);
  EXPECT_EQ(GameDate::scoreHistroy.size(), 1u);
}

// Zero coins against a best of zero: a tie does not count as a new record.
TEST_F(RaceUi, ARunWithNoCoinsAndNoBestHidesTheRecord) {
  GameDate::saveadsCount(1);
  build();
  toPlay();
  endRun();
  frames(10);
  EXPECT_FALSE(shown(ui->GameOver_NewRecord));
  EXPECT_EQ(GameDate::readGoldAmounts(), 0);
}

// A repaired run keeps its coin count, so at the second end the counter still holds the 40 already
// paid. The credit therefore has to be the difference, 47 - 40 = 7.
TEST_F(RaceUi, RepairKeepsTheCreditedCoinsAndCreditsOnlyTheNewOnes) {
  GameDate::saveadsCount(1);
  GameDate::saverepairCount(1);
  build();
  toPlay();
  // Sets the total directly. The label would count up frame by frame, but the credit uses this
  // value.
  UIController::goldGetCount = 40;
  endRun();
  frames(10);
  ASSERT_EQ(GameDate::readGoldAmounts(), 40);
  clickIn(ui->GameWindow_GameOver, "RepaireBtn");
  EXPECT_EQ(GameDate::readrepairCount(), 0);
  EXPECT_EQ(text("RepaireDaoJuCount"), "0");
  EXPECT_FALSE(shown(ui->GameWindow_GameOver));
  EXPECT_EQ(GameState::state, S::Recover);
  UIController::goldGetCount += 7;
  endRun();
  frames(10);
  // The window shows the total of the whole run, although only part of it is newly credited.
  EXPECT_EQ(text("winCoinsCount"), "47");
  EXPECT_EQ(GameDate::readGoldAmounts(), 47);  // not 87
}

TEST_F(RaceUi, RepairWithNoItemShowsTheNoticeThenAsksForAVideo) {
  GameDate::saveadsCount(1);
  GameDate::saverepairCount(0);
  build();
  toPlay();
  endRun();
  frames(10);
  clickIn(ui->GameWindow_GameOver, "RepaireBtn");
  EXPECT_TRUE(shown(ui->GameWindow_Ad));
  // Marks that a watched video is to grant a repair. The answer clears it.
  EXPECT_TRUE(GameDate::whetherReAlive);
  // The notice stays for one second: at 0.9 s the host has not been asked, at 1.1 s it has, and
  // the notice is gone.
  seconds(0.9f);
  EXPECT_EQ(host.count("internalShowVedioAds"), 0);
  seconds(0.2f);
  EXPECT_FALSE(shown(ui->GameWindow_Ad));
  EXPECT_EQ(host.count("internalShowVedioAds"), 1);
  // The video was watched: the host answers the receiver, which stores the item.
  world().create("AndroidManager")->addComponent<AndroidManager>();
  frames(1);
  // The message is delivered by object name, so the receiver has to be called exactly
  // AndroidManager.
  world().sendMessage("AndroidManager", "receiveVedioAdsSuccess", "1");
  EXPECT_FALSE(GameDate::whetherReAlive);
  EXPECT_EQ(GameDate::readrepairCount(), 1);
  // The open window updates its label when the item arrives, without being opened again.
  EXPECT_EQ(text("RepaireDaoJuCount"), "1");
  EXPECT_TRUE(shown(ui->GameWindow_GameOver));
  clickIn(ui->GameWindow_GameOver, "RepaireBtn");
  EXPECT_EQ(GameState::state, S::Recover);
}

TEST_F(RaceUi, WaysOutOfThePauseWindowStoreAsTheyShould) {
  GameDate::saveBestScore(10);
  build();
  toPlay();
  UIController::goldGetCount = 12;
  ui->Pause_PauseBtnClick();
  frames(7);
  // Restarting from the pause settles the run like an end does: best score, coins and a history
  // entry are stored before the counter returns to 0.
  clickIn(ui->GameWindow_Pause, "RestartBtn");
  EXPECT_EQ(GameDate::readBestScore(), 12);
  EXPECT_EQ(GameDate::readGoldAmounts(), 12);
  EXPECT_EQ(GameDate::scoreHistroy.size(), 1u);
  EXPECT_EQ(GameState::state, S::Tutorial);
  EXPECT_EQ(UIController::goldGetCount, 0);

  toPlay();
  UIController::goldGetCount = 5;
  ui->Pause_PauseBtnClick();
  frames(7);
  // The menu path credits the five new coins, 12 + 5 = 17, but adds no history entry, so the size
  // stays at 1.
  clickIn(ui->GameWindow_Pause, "MenuBtn");
  EXPECT_EQ(GameDate::readGoldAmounts(), 17);
  EXPECT_EQ(GameDate::scoreHistroy.size(), 1u);  // no entry on this path
  EXPECT_EQ(GameState::state, S::Null);
  EXPECT_STREQ(ui->openWindow(), "loading");
  // The spinner and the bar move while the time scale is 0.
  EXPECT_EQ(engine::Time::timeScale, 0.0f);
  // The loading animation has to run on unscaled time; with scaled time these 20 frames would not
  // move the bar.
  frames(20);
  EXPECT_EQ(ui->rotateSpeed, 60);
  EXPECT_GT(ui->progressSp->fillAmount, 0.0f);
}

TEST_F(RaceUi, PauseExitAfterARepairCreditsOnlyWhatCameAfter) {
  GameDate::saveadsCount(1);
  GameDate::saverepairCount(1);
  build();
  toPlay();
  UIController::goldGetCount = 30;
  // Ends the run with 30 coins already credited; the repair then continues with the counter at 30.
  endRun();
  frames(10);
  clickIn(ui->GameWindow_GameOver, "RepaireBtn");
  toPlay();
  UIController::goldGetCount = 34;
  ui->Pause_PauseBtnClick();
  frames(7);
  clickIn(ui->GameWindow_Pause, "RestartBtn");
  // Only the four coins gained after the repair are added. Crediting the full counter again would
  // give 64.
  EXPECT_EQ(GameDate::readGoldAmounts(), 34);
}

// Adding 50 to INT_MAX - 3 would overflow a signed int, which is undefined in C++, so the credit
// has to stop at the limit.
TEST_F(RaceUi, CoinCreditSaturatesAtTheTopOfTheRange) {
  GameDate::saveadsCount(1);
  GameDate::saveGoldAmounts(INT_MAX - 3);
  build();
  toPlay();
  UIController::goldGetCount = 50;
  endRun();
  frames(10);
  EXPECT_EQ(GameDate::readGoldAmounts(), INT_MAX);
}

TEST_F(RaceUi, ARestartDuringTheCountdownReplaysTheOverlayFromThree) {
  build();
  // The overlay shows READY in the first second, 3 in the next and then 2, so at 2.2 s it reads 2.
  seconds(2.2f);
  ASSERT_EQ(text("timeToDaoJiShi"), "2");
  ui->Pause_PauseBtnClick();
  frames(7);
  clickIn(ui->GameWindow_Pause, "RestartBtn");
  // A restarted overlay must fall back to READY and not go on from the digit it showed at the
  // pause.
  frames(2);
  EXPECT_EQ(text("timeToDaoJiShi"), "READY");
  seconds(1.0f);
  EXPECT_EQ(text("timeToDaoJiShi"), "3");
  EXPECT_TRUE(shown(obj("01")));
  // The car's countdown starts over too: Play comes 4 s after the restart.
  EXPECT_EQ(GameState::state, S::Tutorial);
  const int n = framesUntil(S::Play, 400);
  // One second of the new countdown has been used above, so about 180 frames are left. A leftover
  // of the old countdown would end it sooner.
  EXPECT_NEAR(n, 3.0f * 60.0f, 3.0f);
  EXPECT_TRUE(shown(obj("Go")));
}

TEST_F(RaceUi, CountdownSoundsComeInOrder) {
  build();
  toPlay();
  std::vector<int> order;
  // Filters the full call log down to the four countdown sounds and keeps their order. A repeated
  // or missing sound changes the length of the list and fails as well.
  for (auto& c : calls)
    for (AudioName n : {AudioName::daojishi3, AudioName::daojishi2, AudioName::daojishi1, AudioName::go})
      if (c == "play:" + std::to_string(audioIndex(n))) order.push_back(audioIndex(n));
  EXPECT_EQ(order, (std::vector<int>{audioIndex(AudioName::daojishi3), audioIndex(AudioName::daojishi2),
                                     audioIndex(AudioName::daojishi1), audioIndex(AudioName::go)}));
}

// The game-over window of a run with no repair item left, the receiver in place.
class RaceUiRevive : public RaceUi {
 protected:
  // The stored end count of 1 avoids the rate dialog, and zero repair items make the repair button
  // ask for a video. The receiver exists before any answer is sent, so answers have somewhere to
  // go.
  void gameOverWithNoRepairItem() {
    GameDate::saveadsCount(1);
    GameDate::saverepairCount(0);
    build();
    buildAndroidManager(world());
    toPlay();
    endRun();
    frames(10);
  }
};

// Two presses of CONTINUE with no item used to send two requests; the host answered the
// second "busy", which cleared the pending repair, so the first video, watched to the
// end, granted nothing while "Ads Load Failed!" showed over it.
TEST_F(RaceUiRevive, ASecondRepairPressWhileAVideoIsPendingAsksForNothingAndBusyKeepsIt) {
  gameOverWithNoRepairItem();
  clickIn(ui->GameWindow_GameOver, "RepaireBtn");
  // The notice is still open at 0.5 s, so the second press falls into the wait before the request;
  // the third falls after it. Both must leave the request count at 1.
  seconds(0.5f);
  clickIn(ui->GameWindow_GameOver, "RepaireBtn");
  seconds(1.2f);
  clickIn(ui->GameWindow_GameOver, "RepaireBtn");  // while the video plays
  seconds(1.2f);
  EXPECT_EQ(host.count("internalShowVedioAds"), 1);
  // A host that was asked twice anyway answers the second "busy": the first still counts.
  NativeHost::answer("receiveAdsFailed", NativeHost::kAdsBusy);
  // The answer needs a frame to be delivered; checking at once would look at the state before it.
  frames(1);
  // The pending mark has to survive the busy answer, since it decides whether the coming success
  // grants a repair.
  EXPECT_TRUE(GameDate::whetherReAlive);
  EXPECT_EQ(host.count("internalShowDialoge"), 0) << "no failure shows over the video";
  NativeHost::answer("receiveVedioAdsSuccess", "1");
  frames(1);
  EXPECT_EQ(GameDate::readrepairCount(), 1);
  EXPECT_FALSE(GameDate::whetherReAlive);
  // Answered, the next press may ask again (here it repairs: an item is there).
  clickIn(ui->GameWindow_GameOver, "RepaireBtn");
  EXPECT_EQ(GameState::state, S::Recover);
}

// The host's answer reaches the game through the receiver, which stores the earned item
// once; the open game-over window shows it.
TEST_F(RaceUiRevive, ARepairVideoAnsweredThroughTheReceiverAddsOneItem) {
  gameOverWithNoRepairItem();
  clickIn(ui->GameWindow_GameOver, "RepaireBtn");
  seconds(1.1f);
  // An assertion, because an answer to a request that was never made would prove nothing.
  ASSERT_EQ(host.count("internalShowVedioAds"), 1);
  NativeHost::answer("receiveVedioAdsSuccess", "1");
  frames(1);
  EXPECT_EQ(GameDate::readrepairCount(), 1);
  EXPECT_EQ(text("RepaireDaoJuCount"), "1");
  EXPECT_FALSE(GameDate::whetherReAlive);
}

}  // namespace

// --- the desktop back key in the hall ------------------------------------------------------

#include "game/ui/desktop_back_key.h"

namespace {

// Runs on a bare engine without the race fixture: a canvas, two closed windows and a counter
// behind each back button are all the component needs.
TEST(DesktopBackKeyTest, EscapeClicksTheOpenWindowsBackButton) {
  auto eng = testsupport::makeEngine();
  engine::World& w = eng->world();
  GameObject* canvas = w.create("HallCanvas");
  canvas->addComponent<engine::Canvas>();
  int setBacks = 0, chooseBacks = 0;
  for (auto [name, counter] : {std::pair{"GameWindow_Set", &setBacks}, std::pair{"GameWindow_Choose", &chooseBacks}}) {
    GameObject* win = w.create(name, canvas);
    // Both start closed, so the first press below finds nothing open.
    win->setActive(false);
    auto* b = w.create("BackBtn", win)->addComponent<engine::Button>();
    // Captures the pointer by value. The loop variables end with each pass, but the two counters
    // they point to live until the end of the test.
    b->onClick.push_back([counter] { ++*counter; });
  }
  canvas->addComponent<DesktopBackKey>();
  bool escape = false;
  // Feeds the current value of escape into each frame's input, so the test controls the key by
  // changing one variable.
  eng->inputHook = [&](engine::InputState& in) { in.setKey(static_cast<int>(engine::Key::Escape), escape); };
  // One frame with the key down and one with it up, so that each call is a separate press and not
  // a continued hold.
  auto press = [&] {
    escape = true;
    eng->frame();
    escape = false;
    eng->frame();
  };
  press();  // the main menu: nothing to go back from
  EXPECT_EQ(setBacks + chooseBacks, 0);
  // The second argument makes the search include inactive objects; the windows are closed and
  // would not be found otherwise.
  w.find("GameWindow_Choose", true)->setActive(true);
  press();
  EXPECT_EQ(chooseBacks, 1);
  // Closes the first window before the other opens, so exactly one back button can be meant, and
  // chooseBacks staying at 1 shows that a closed window gets no click.
  w.find("GameWindow_Choose", true)->setActive(false);
  w.find("GameWindow_Set", true)->setActive(true);
  press();
  EXPECT_EQ(setBacks, 1);
  EXPECT_EQ(chooseBacks, 1);
}

}  // namespace
