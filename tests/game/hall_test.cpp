#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/data/game_date.h"
#include "game/host/recording_host.h"
#include "game/scenes/hall_ui.h"
#include "game/scenes/loading_scene.h"
#include "game/shared/scene_fade_in.h"
#include "game/ui/hall/ui_playing.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/hall_fixture.h"
#include "support/temp_store.h"

namespace {

using engine::GameObject;
using testsupport::HallTest;


// ------------------------------------------------------------------ start

TEST_F(HallTest, OpensOnTheMainMenuWithEveryOtherWindowHidden) {
  openHall();
  EXPECT_TRUE(shown("GameWindow_MainMenu"));
  for (const char* w : {"GameWindow_Choose", "GameWindow_Loading", "GameWindow_Set", "GameWindow_RateDialoge",
                        "GameWindow_Black", "GameWindow_Ad"})
    EXPECT_FALSE(shown(w)) << w;
  for (const char* b : {"PlayBtn", "CarBtn", "SetBtn", "RateBtn", "MoreGameBtn"})
    EXPECT_NE(engine::findButtonByName(world(), b), nullptr) << b;
  // One button of each vibration pair, as the scene built it.
  EXPECT_NE(find("VibrationBtn")->activeSelf(), find("VibrationEnableBtn")->activeSelf());
  EXPECT_EQ(lastEscape(), "True");
  EXPECT_EQ(count("CheckMusicState"), 1);
  EXPECT_FALSE(shown("GameWindow_Choose"));
  EXPECT_EQ(UI_playing::currentScene, CurrentSceneName::Main);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
  // The rate dialog's English text is the one shown.
  EXPECT_TRUE(find("E")->activeSelf());
  EXPECT_FALSE(find("C")->activeSelf());
}

TEST_F(HallTest, TimeScaleIsRestoredWhenTheHallStarts) {
  engine::Time::timeScale = 0.0f;  // left paused by the race
  openHall();
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(HallTest, ArrivingWithCurrentSceneChooseOpensTheCarChoice) {
  UI_playing::currentScene = CurrentSceneName::Choose;
  openHall();
  EXPECT_TRUE(shown("GameWindow_Choose"));
  EXPECT_FALSE(shown("GameWindow_MainMenu"));
  EXPECT_EQ(lastEscape(), "False");
  EXPECT_EQ(find("carName")->getComponent<engine::Label>()->text, "Dreamer");
  EXPECT_EQ(UI_playing::currentScene, CurrentSceneName::Choose);
  // The car-choice window's own back button leads to the main menu.
  click("BackBtn");
  EXPECT_TRUE(shown("GameWindow_MainMenu"));
  EXPECT_FALSE(shown("GameWindow_Choose"));
  EXPECT_EQ(lastEscape(), "True");
  EXPECT_EQ(UI_playing::currentScene, CurrentSceneName::Main);
}

TEST_F(HallTest, SettingsButtonsFollowTheSavedFlagsAtStart) {
  struct Case { bool music, sound, tilt; };
  for (Case c : {Case{true, true, true}, Case{false, false, false}, Case{true, false, false}}) {
    GameDate::saveMusic(c.music);
    GameDate::saveSound(c.sound);
    GameDate::saveControlMode(c.tilt);
    openHall();
    SCOPED_TRACE(testing::Message() << c.music << c.sound << c.tilt);
    EXPECT_EQ(find("MusicBtn")->activeSelf(), c.music);
    EXPECT_EQ(find("MusicEnableBtn")->activeSelf(), !c.music);
    EXPECT_EQ(find("SoundBtn")->activeSelf(), c.sound);
    EXPECT_EQ(find("SoundEnableBtn")->activeSelf(), !c.sound);
    EXPECT_EQ(find("Control_01Btn")->activeSelf(), c.tilt);
    EXPECT_EQ(find("Control_02EnableBtn")->activeSelf(), c.tilt);
    EXPECT_EQ(find("Control_01EnableBtn")->activeSelf(), !c.tilt);
    EXPECT_EQ(find("Control_02Btn")->activeSelf(), !c.tilt);
    // The selected-steering marks are marks: nothing to tap.
    EXPECT_EQ(find("Control_01Btn")->getComponent<engine::Button>(), nullptr);
    EXPECT_EQ(find("Control_02Btn")->getComponent<engine::Button>(), nullptr);
  }
}

// ------------------------------------------------------------------ windows

TEST_F(HallTest, WindowSwitchingSetsCurrentSceneTheEscapeFlagAndFades) {
  openHall();
  struct Step {
    const char* button;
    CurrentSceneName scene;
    const char* escape;
    std::vector<const char*> shownWindows;
  };
  const Step steps[] = {
      {"SetBtn", CurrentSceneName::Set, "False", {"GameWindow_Set", "GameWindow_Black"}},
      {"BackBtn", CurrentSceneName::Main, "True", {"GameWindow_MainMenu"}},
      {"CarBtn", CurrentSceneName::Choose, "False", {"GameWindow_Choose"}},
      {"BackBtn", CurrentSceneName::Main, "True", {"GameWindow_MainMenu"}},
      {"RateBtn", CurrentSceneName::RateDialoge, "False", {"GameWindow_RateDialoge", "GameWindow_Black"}},
      {"CancelBtn", CurrentSceneName::Main, "True", {"GameWindow_MainMenu"}},
  };
  const char* windows[] = {"GameWindow_MainMenu", "GameWindow_Set", "GameWindow_Black", "GameWindow_Choose",
                           "GameWindow_RateDialoge"};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    frames(5);  // the previous fade has run out
    ASSERT_FALSE(SceneFadeIn::instance->gameObject().activeSelf());
    int escapes = host.count("internalEscapseCanWork");
    click(s.button);
    EXPECT_EQ(UI_playing::currentScene, s.scene);
    EXPECT_EQ(host.count("internalEscapseCanWork"), escapes + 1);
    EXPECT_EQ(lastEscape(), s.escape);
    for (const char* w : windows) {
      bool expected = std::find_if(s.shownWindows.begin(), s.shownWindows.end(),
                                   [&](const char* x) { return std::string(x) == w; }) != s.shownWindows.end();
      EXPECT_EQ(shown(w), expected) << w;
    }
    EXPECT_TRUE(SceneFadeIn::instance->gameObject().activeSelf());
    EXPECT_EQ(SceneFadeIn::instance->alpha, 1.0f);
    EXPECT_FLOAT_EQ(SceneFadeIn::instance->decreaseValue, 0.3f);
  }
}

TEST_F(HallTest, MoreGamesAsksTheHost) {
  openHall();
  click("MoreGameBtn");
  EXPECT_EQ(host.count("internalMoreApp"), 1);
  EXPECT_EQ(UI_playing::currentScene, CurrentSceneName::Main);
}

// ------------------------------------------------------------------ settings toggles

TEST_F(HallTest, SettingsTogglesSaveAndSwapTheirButtons) {
  GameDate::saveControlMode(true);
  openHall();
  click("SetBtn");
  struct Toggle {
    const char* button;
    const char* key;
    int stored;
    std::vector<const char*> hides, shows;
    const char* hook;
  };
  // Each toggle from the state the previous one left.
  const Toggle toggles[] = {
      {"MusicBtn", "Trivox_music", 0, {"MusicBtn"}, {"MusicEnableBtn"}, "musicStop"},
      {"MusicEnableBtn", "Trivox_music", 1, {"MusicEnableBtn"}, {"MusicBtn"}, "musicPlay"},
      {"SoundBtn", "Trivox_sound", 0, {"SoundBtn"}, {"SoundEnableBtn"}, nullptr},
      {"SoundEnableBtn", "Trivox_sound", 1, {"SoundEnableBtn"}, {"SoundBtn"}, nullptr},
      {"VibrationBtn", "Trivox_vibrate", 0, {"VibrationBtn"}, {"VibrationEnableBtn"}, nullptr},
      {"VibrationEnableBtn", "Trivox_vibrate", 1, {"VibrationEnableBtn"}, {"VibrationBtn"}, nullptr},
      {"Control_02EnableBtn", "Trivox_controlmode", 0, {"Control_01Btn", "Control_02EnableBtn"},
       {"Control_01EnableBtn", "Control_02Btn"}, nullptr},
      {"Control_01EnableBtn", "Trivox_controlmode", 1, {"Control_01EnableBtn", "Control_02Btn"},
       {"Control_01Btn", "Control_02EnableBtn"}, nullptr},
  };
  for (const Toggle& t : toggles) {
    SCOPED_TRACE(t.button);
    int hookCalls = t.hook ? count(t.hook) : 0;
    click(t.button);
    EXPECT_EQ(store().getInt(t.key, -1), t.stored);
    for (const char* h : t.hides) EXPECT_FALSE(shown(h)) << h;
    for (const char* s : t.shows) EXPECT_TRUE(shown(s)) << s;
    if (t.hook) {
      EXPECT_EQ(count(t.hook), hookCalls + 1);
    }
  }
  EXPECT_TRUE(GameDate::isMusicing);
  EXPECT_TRUE(GameDate::isAccMode);
  // None of the toggles touched the window state.
  EXPECT_EQ(UI_playing::currentScene, CurrentSceneName::Set);
}

// Mended: the pair shows the stored flag (it used to open as built, ON, after a restart
// that had saved OFF), at the hall's start and whenever the window opens.
TEST_F(HallTest, VibrationPairFollowsTheStoredFlag) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    GameDate::saveVibrate(on);
    GameDate::resetProcessState();
    GameDate::init();  // a restart: the flag comes from the store
    openHall();
    EXPECT_EQ(find("VibrationBtn")->activeSelf(), on);
    EXPECT_EQ(find("VibrationEnableBtn")->activeSelf(), !on);
    click("SetBtn");
    EXPECT_EQ(shown("VibrationBtn"), on);
    EXPECT_EQ(shown("VibrationEnableBtn"), !on);
    click("BackBtn");
  }
}

// ------------------------------------------------------------------ starting the race

TEST_F(HallTest, TappingPlayTwiceStartsExactlyOneLoad) {
  openHall();
  click("PlayBtn");
  click("PlayBtn");
  EXPECT_EQ(raceLoads, 1);
  EXPECT_EQ(host.count("internalEscapseCanWork"), 3);  // start, then once per tap
  EXPECT_EQ(lastEscape(), "False");
  EXPECT_TRUE(shown("GameWindow_Loading"));
  EXPECT_TRUE(hall->sceneToload);
  EXPECT_FALSE(hall->sceneLoadOnce);
  EXPECT_EQ(UI_playing::currentScene, CurrentSceneName::Main);
  // A tap during the count still starts nothing new.
  frames(30);
  click("PlayBtn");
  EXPECT_EQ(raceLoads, 1);
  while (world().activeScene() != "Scene_Game" && engine::Time::frameCount() < 400) eng->frame();
  EXPECT_EQ(world().activeScene(), "Scene_Game");
  EXPECT_EQ(raceLoads, 1);
}

TEST_F(HallTest, TheRaceLoadCountsToNinetyNineWithTheBarAndTheSpinningMark) {
  openHall();
  GameObject* rotate = find("GameWindow_Loading")->findDeep("Rotate");
  auto* bar = find("ProgressFront")->getComponent<engine::Sprite>();
  ASSERT_NE(rotate, nullptr);
  ASSERT_NE(bar, nullptr);
  click("PlayBtn");
  int framesToSwitch = 0;
  float lastFill = -1.0f, prevDisplay = 0.0f;
  bool fillNeverFell = true;
  while (world().activeScene() != "Scene_Game" && framesToSwitch < 400) {
    eng->frame();
    ++framesToSwitch;
    if (world().activeScene() == "Scene_Game") break;
    ASSERT_EQ(hall->rotateSpeed, 3 * framesToSwitch);
    engine::Vec3 expected(0.0f, 180.0f, static_cast<float>(hall->rotateSpeed % 360));
    engine::Quat q = engine::eulerDegrees(expected);
    EXPECT_GT(std::fabs(glm::dot(q, rotate->transform().localRotation())), 0.9999f) << framesToSwitch;
    fillNeverFell = fillNeverFell && bar->fillAmount >= lastFill;
    lastFill = bar->fillAmount;
    // The bar shows the count as it stood when the frame's update ran: the count moves
    // at the end of the frame.
    EXPECT_FLOAT_EQ(bar->fillAmount, prevDisplay / 100.0f);
    prevDisplay = hall->flag_displayjindu;
  }
  EXPECT_TRUE(fillNeverFell);
  EXPECT_FLOAT_EQ(lastFill, 0.98f);
  EXPECT_FLOAT_EQ(prevDisplay, 99.0f);
  // The count goes up one per frame from 0 even though the load was at 0.9 within four
  // frames (a frame that reads the target again does not count), and the race shows
  // right after it reached 99.
  EXPECT_GE(framesToSwitch, 99);
  EXPECT_LE(framesToSwitch, 104);
  EXPECT_EQ(UI_playing::instance, nullptr);
  EXPECT_NE(world().find("RaceObject"), nullptr);
  // The long-lived fade came along.
  EXPECT_NE(SceneFadeIn::instance, nullptr);
}

TEST_F(HallTest, TheRaceLoadFollowsASlowLoadsProgress) {
  // 300 build steps: progress rises 0.3 % per frame, slower than the count.
  world().registerScene("Scene_Game", [](engine::SceneBuild& b) {
    for (int i = 0; i < 300; ++i) b.step([](engine::World&) {});
  });
  openHall();
  click("PlayBtn");
  int f = 0;
  while (world().activeScene() != "Scene_Game" && f < 1000) {
    eng->frame();
    ++f;
    if (UI_playing::instance) {
      EXPECT_LE(hall->flag_displayjindu, static_cast<float>(hall->flag_jindu));
    }
  }
  EXPECT_EQ(world().activeScene(), "Scene_Game");
  // The build ends after 300 frames with the count near 89 (progress 0.897); at 0.9 the
  // target jumps to 99 and the count needs ten more frames.
  EXPECT_GE(f, 309);
  EXPECT_LE(f, 312);
}

// ------------------------------------------------------------------ coin counter

TEST_F(HallTest, CoinCounterCountsTowardTheTotalInFixedSteps) {
  GameDate::saveGoldAmounts(3000);
  openHall();
  auto* label = find("jinbiCount")->getComponent<engine::Label>();
  EXPECT_EQ(label->text, "3000");
  calls.clear();

  // A purchase of 1000: ten frames of 100 down, then a snap that stops the sound.
  GameDate::saveGoldAmounts(2000);
  std::vector<std::string> shownValues;
  for (int i = 0; i < 11; ++i) {
    hall->UpdateGoldCount();
    shownValues.push_back(label->text);
  }
  EXPECT_EQ(shownValues.front(), "2900");
  EXPECT_EQ(shownValues[9], "2000");
  EXPECT_EQ(shownValues[10], "2000");
  EXPECT_EQ(count("play:10"), 10);
  EXPECT_EQ(count("stop:10"), 1);
  EXPECT_FALSE(hall->flagCalculateStepOnce || hall->flagGoldCountToUp || hall->flagGoldCountToDown);

  // 100 or less: one coin a frame.
  GameDate::saveGoldAmounts(2003);
  for (int i = 0; i < 3; ++i) hall->UpdateGoldCount();
  EXPECT_EQ(label->text, "2003");

  // A purchase while counting up keeps the first step; passing the new total snaps to it.
  hall->UpdateGoldCount();  // finishes the last count
  GameDate::saveGoldAmounts(12003);
  hall->UpdateGoldCount();
  EXPECT_EQ(label->text, "3003");
  GameDate::saveGoldAmounts(11003);
  for (int i = 0; i < 8; ++i) hall->UpdateGoldCount();
  EXPECT_EQ(label->text, "11003");  // 3003 + 8 x 1000 reached it
  hall->UpdateGoldCount();
  EXPECT_EQ(label->text, "11003");
  EXPECT_FALSE(hall->flagCalculateStepOnce);
}

// ------------------------------------------------------------------ rate dialog

TEST_F(HallTest, FirstRateConfirmationPaysOnceFiveSecondsLater) {
  GameDate::saveGoldAmounts(500);
  openHall();
  click("RateBtn");
  click("ConfirmBtn");
  EXPECT_EQ(host.count("internalShowApp"), 1);
  EXPECT_EQ(store().getInt("Trivox_rateAppAddGold", -1), 1);
  EXPECT_EQ(UI_playing::currentScene, CurrentSceneName::Main);
  EXPECT_FALSE(shown("GameWindow_RateDialoge"));
  frames(60 * 5 - 3);
  EXPECT_EQ(GameDate::goldAmounts, 500);
  frames(5);
  EXPECT_EQ(GameDate::goldAmounts, 10500);
  // A second confirmation opens the store page and pays nothing.
  click("RateBtn");
  click("ConfirmBtn");
  frames(60 * 6);
  EXPECT_EQ(host.count("internalShowApp"), 2);
  EXPECT_EQ(GameDate::goldAmounts, 10500);
  EXPECT_EQ(find("jinbiCount")->getComponent<engine::Label>()->text, "10500");
}

// The reward is paid once per installation: a confirmation in the race's dialog earlier
// leaves nothing for the hall's, and a debt the race left is paid when the hall starts.
TEST_F(HallTest, TheRaceAndTheHallShareOneRateReward) {
  GameDate::saveRateApp(true);  // the race's dialog was confirmed and has paid
  openHall();
  click("RateBtn");
  click("ConfirmBtn");
  frames(60 * 6);
  EXPECT_EQ(GameDate::goldAmounts, 0);
  EXPECT_EQ(host.count("internalShowApp"), 1);
  // The race's dialog stored a debt, then the process ended: the next start pays it once.
  store().setInt("Trivox_rateRewardOwed", 1);
  GameDate::resetProcessState();
  GameDate::init();
  GameDate::init();
  EXPECT_EQ(GameDate::goldAmounts, 10000);
}

// Mended: the race replacing the hall within the 5 s used to lose the reward for good
// (the flag was already stored). The owed reward is paid when its wait is cut short.
TEST_F(HallTest, LeavingForTheRaceBeforeTheRewardStillPaysItOnce) {
  openHall();
  click("RateBtn");
  click("ConfirmBtn");
  EXPECT_EQ(store().getInt("Trivox_rateRewardOwed", -1), 1);
  click("PlayBtn");
  frames(60 * 2);
  ASSERT_EQ(world().activeScene(), "Scene_Game");
  EXPECT_EQ(GameDate::goldAmounts, 10000);
  EXPECT_EQ(store().getInt("Trivox_rateAppAddGold", -1), 1);
  EXPECT_EQ(store().getInt("Trivox_rateRewardOwed", -1), 0);
  frames(60 * 5);
  EXPECT_EQ(GameDate::goldAmounts, 10000);
}

// ------------------------------------------------------------------ art

TEST_F(HallTest, EverySpriteOfTheHallIsDrawnFromTheAtlas) {
  openHall();
  auto& atlas = engine::SpriteAtlas::shared();
  int sprites = 0;
  world().forEachObject([&](const GameObject& o) {
    if (auto* s = o.getComponent<engine::Sprite>()) {
      ++sprites;
      if (!s->spriteName.empty()) {
        EXPECT_TRUE(atlas.contains(s->spriteName)) << o.path() << " " << s->spriteName;
      }
    }
  });
  EXPECT_GT(sprites, 40);
  EXPECT_TRUE(atlas.contains("100"));
}

// ------------------------------------------------------------------ pictures

// The hall drawn offscreen. Checks that the menu draws no placeholder checker and that the
// play button is green; with HIGHWAY_HALL_SHOTS=<dir> it also writes the pictures (PNG).
class HallPictureTest : public testsupport::WithGlContext<HallTest> {
 protected:
  static constexpr int W = kWidth, H = kHeight;
  void SetUp() override {
    HallTest::SetUp();
    if (!hasGl()) GTEST_SKIP() << noGlReason();
    ui = std::make_unique<engine::UiSystem>(world());
    ui->enableDrawing(true);
  }
  void TearDown() override {
    ui.reset();
    HallTest::TearDown();
  }
  // Draws the interface over a stand-in for the 3D showcase (sky over a grey road).
  void render(const char* shotName) {
    glViewport(0, 0, W, H);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, H / 2, W, H - H / 2);
    glClearColor(0.35f, 0.62f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, W, H / 2);
    glClearColor(0.3f, 0.32f, 0.36f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ui->draw(world(), W, H);
    frame = testsupport::readFrame(W, H);
    ASSERT_FALSE(frame.empty());
    testsupport::keepFrame("HIGHWAY_HALL_SHOTS", std::string(shotName) + ".png", W, H);
  }
  const uint8_t* at(int x, int y) const { return frame.fromBottom(x, y); }
  int magentaPixels() const {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += at(x, y)[0] > 200 && at(x, y)[1] < 40 && at(x, y)[2] > 200;
    return n;
  }

  std::unique_ptr<engine::UiSystem> ui;
  testsupport::Frame frame;
};

TEST_F(HallPictureTest, EveryWindowDrawsWithoutPlaceholders) {
  openHall();
  frames(5);
  // Each shot: the buttons tapped from the main menu, frames to let the fade run out, and
  // the button that leads back.
  struct Shot { const char* name; std::vector<const char*> open; int wait; const char* back; };
  const Shot shots[] = {
      {"hall_menu", {}, 0, nullptr},
      {"hall_settings", {"SetBtn"}, 5, "BackBtn"},
      {"hall_settings_off", {"SetBtn", "MusicBtn", "SoundBtn", "Control_01EnableBtn"}, 5, "BackBtn"},
      {"hall_choose", {"CarBtn"}, 5, "BackBtn"},
      {"hall_choose_locked", {"CarBtn", "RightBtn"}, 5, "BackBtn"},
      {"hall_records", {"RecordsBtn"}, 5, "BackBtn"},
      {"hall_rate", {"RateBtn"}, 5, "CancelBtn"},
      {"hall_loading", {"PlayBtn"}, 40, nullptr},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    for (const char* b : s.open) click(b);
    frames(s.wait);
    render(s.name);
    EXPECT_EQ(magentaPixels(), 0);
    if (s.open.empty()) {
      // The play button is green where no icon or text covers it.
      engine::ScreenRect r = engine::screenBounds(*find("PlayBtn"), W, H);
      const uint8_t* p = at(static_cast<int>(r.x + r.w * 0.9f), static_cast<int>(r.y + r.h * 0.3f));
      EXPECT_GT(p[1], p[0]);
      EXPECT_GT(p[1], p[2]);
    }
    if (s.back) click(s.back);
    frames(5);
  }
}

}  // namespace
