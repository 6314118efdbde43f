// The hall's car-choice window: browsing, the three looks, unlocking with coins and with
// videos, the items shop, and the video rewards that reach the player when the window
// that asked is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/hall/car_table.h"
#include "game/ui/count_text.h"
#include "game/ui/price_flash.h"
#include "game/ui/race/ui_controller.h"
#include "support/hall_fixture.h"

namespace {

using engine::GameObject;

class HallChooseTest : public testsupport::HallTest {
 protected:
  // The hall opened on the car-choice window, as on the way back from a race's shop button.
  void openGarage() {
    withShowcase = true;
    UI_playing::currentScene = CurrentSceneName::Choose;
    openHall();
  }
  // Which of the looks' objects are shown, as one word each.
  std::string look() {
    std::string s;
    for (const char* o : {"DriveBtn", "Drived", "UnlockNormalBtn", "UnlockFreeBtn", "Lock"})
      if (shown(o)) s += std::string(s.empty() ? "" : " ") + o;
    return s;
  }
  int shownModel() {
    auto* showcase = UI_CarController::instance;
    int shownIndex = -1;
    for (int i = 0; i < UI_CarController::kCarCount; ++i)
      if (showcase && showcase->carsList[i] && showcase->carsList[i]->activeSelf()) shownIndex = shownIndex == -1 ? i : -2;
    return shownIndex;
  }
  std::string videoLabel() { return find("UnlockFreeBtn")->findDeep("carPrice")->getComponent<engine::Label>()->text; }
  float bar(const char* name) { return find(name)->getComponent<engine::Sprite>()->fillAmount; }
};

TEST_F(HallChooseTest, OpensOnTheDrivenCarWithItsBarsItemsAndDescriptions) {
  GameDate::saveEquippedCar(0);
  openGarage();
  EXPECT_EQ(text("carName"), "Dreamer");
  EXPECT_EQ(look(), "Drived");
  EXPECT_EQ(shownModel(), 0);
  EXPECT_FLOAT_EQ(bar("lifeBar"), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(bar("carBar"), 0.2f);
  EXPECT_FLOAT_EQ(bar("biaoBar"), 0.2f);
  // The first launch's items, not placeholders.
  EXPECT_EQ(text("wudengCount"), "4");
  EXPECT_EQ(text("protectCount"), "4");
  EXPECT_EQ(text("repaireCount"), "3");
  EXPECT_EQ(text("jieshao01"), "Clear up one fog.");
  EXPECT_EQ(text("jieshao02"), "Protect the car from\ncrash for 10 seconds.");
  EXPECT_EQ(text("jieshao03"), "Repair your car and\nlet you go on.");
  EXPECT_EQ(GameDate::EquippedCarName, "Dreamer");
}

TEST_F(HallChooseTest, BrowsingWrapsAroundAndShowsEachCarsNamePriceAndVideos) {
  store().setInt("Trivox_watchadscounthasdonecurrentcar_3", 3);
  openGarage();
  struct Step { int index; const char* name; const char* price; const char* videos; float life, power, speed; };
  const Step right[] = {
      {1, "Wildfire", "5000", "0/5", 1.0f / 3.0f, 0.2f, 0.3f},  {2, "Firebird", "10000", "0/10", 1.0f / 3.0f, 0.4f, 0.2f},
      {3, "Meteor", "15000", "3/15", 2.0f / 3.0f, 0.3f, 0.4f},  {4, "Slayer", "20000", "0/20", 2.0f / 3.0f, 0.6f, 0.5f},
      {5, "Nebula", "50000", "0/30", 2.0f / 3.0f, 0.8f, 0.7f},  {6, "Lightning", "100000", "0/40", 1.0f, 0.8f, 0.9f},
      {7, "Poison", "150000", "0/50", 1.0f, 1.0f, 1.0f},
  };
  for (const Step& s : right) {
    SCOPED_TRACE(s.name);
    click("RightBtn");
    EXPECT_EQ(hall->currentCarIndex, s.index);
    EXPECT_EQ(text("carName"), s.name);
    EXPECT_EQ(text("carPrice"), s.price);  // the window-wide lookup: the coin price
    EXPECT_EQ(videoLabel(), s.videos);
    EXPECT_EQ(look(), "UnlockNormalBtn UnlockFreeBtn Lock");
    EXPECT_EQ(shownModel(), s.index);
    EXPECT_FLOAT_EQ(bar("lifeBar"), s.life);
    EXPECT_FLOAT_EQ(bar("carBar"), s.power);
    EXPECT_FLOAT_EQ(bar("biaoBar"), s.speed);
  }
  click("RightBtn");  // 7 -> 0
  EXPECT_EQ(hall->currentCarIndex, 0);
  EXPECT_EQ(look(), "Drived");
  click("LeftBtn");  // 0 -> 7
  EXPECT_EQ(hall->currentCarIndex, 7);
  EXPECT_EQ(text("carName"), "Poison");
  // Leaving on a locked car keeps the driven car and remembers the name last shown.
  click("BackBtn");
  EXPECT_EQ(GameDate::EquippedCar, 0);
  EXPECT_EQ(GameDate::EquippedCarName, "Poison");
}

TEST_F(HallChooseTest, DriveButtonSwitchesTheDrivenCarBetweenUnlockedCars) {
  GameDate::unlockAndEquip(2);  // cars 0 and 2 unlocked, 2 driven
  openGarage();
  EXPECT_EQ(hall->currentCarIndex, 2);
  EXPECT_EQ(look(), "Drived");
  click("LeftBtn");
  click("LeftBtn");
  EXPECT_EQ(look(), "DriveBtn");
  click("DriveBtn");
  EXPECT_EQ(look(), "Drived");
  EXPECT_EQ(store().getInt("Trivox_carEquipped", -1), 0);
  click("RightBtn");
  click("RightBtn");
  EXPECT_EQ(look(), "DriveBtn");  // car 2: unlocked, no longer driven
}

TEST_F(HallChooseTest, UnlockingWithCoinsNeedsTheWholePrice) {
  struct Case { int coins; bool unlocks; };
  for (Case c : {Case{4999, false}, Case{5000, true}}) {
    SCOPED_TRACE(c.coins);
    GameDate::saveGoldAmounts(c.coins);
    openGarage();
    click("RightBtn");
    calls.clear();
    host.clear();
    click("UnlockNormalBtn");
    EXPECT_EQ(count("play:3"), c.unlocks ? 0 : 1);  // buyCanNotBuy
    EXPECT_EQ(count("play:2"), c.unlocks ? 1 : 0);  // buyCar
    EXPECT_EQ(GameDate::carLocks[1], !c.unlocks);
    EXPECT_EQ(store().getInt("Trivox_lock1", 1), c.unlocks ? 0 : 1);
    EXPECT_EQ(GameDate::EquippedCar, c.unlocks ? 1 : 0);
    EXPECT_EQ(GameDate::goldAmounts, c.unlocks ? 0 : 4999);
    EXPECT_EQ(host.count("internalShowDialoge"), c.unlocks ? 1 : 0);
    if (c.unlocks) {
      EXPECT_EQ(host.last("internalShowDialoge")->arg, "You have unlocked the car successfully!");
      EXPECT_EQ(look(), "Drived");
      // The counter counts down to 0 in ten steps of 500.
      frames(1);
      EXPECT_EQ(text("jinbiCount"), "4500");
      frames(10);
      EXPECT_EQ(text("jinbiCount"), "0");
    } else {
      EXPECT_EQ(look(), "UnlockNormalBtn UnlockFreeBtn Lock");
    }
  }
}

TEST_F(HallChooseTest, TheFifthVideoForCarOneUnlocksAndEquipsItTheFourthShowsFourOfFive) {
  openGarage();
  click("RightBtn");
  for (int video = 1; video <= 5; ++video) {
    SCOPED_TRACE(video);
    host.clear();
    click("UnlockFreeBtn");
    EXPECT_TRUE(shown("GameWindow_Ad"));
    EXPECT_TRUE(GameDate::whetherAddFreeUnlockCount);
    EXPECT_TRUE(GameDate::whetherShowDialogeIfLoadFailed);
    frames(58);
    EXPECT_EQ(host.count("internalShowVedioAds"), 0);
    frames(4);  // one second of scaled time: the notice goes and the video is asked for
    EXPECT_FALSE(shown("GameWindow_Ad"));
    EXPECT_EQ(host.count("internalShowVedioAds"), 1);
    answer("receiveVedioAdsSuccess", "1");
    EXPECT_EQ(videoLabel(), std::to_string(video) + "/5");
    EXPECT_EQ(store().getInt("Trivox_watchadscounthasdonecurrentcar_1", -1), video);
    EXPECT_FALSE(GameDate::whetherAddFreeUnlockCount || GameDate::whetherShowDialogeIfLoadFailed);
    if (video == 4) {
      EXPECT_TRUE(GameDate::carLocks[1]);
      EXPECT_EQ(look(), "UnlockNormalBtn UnlockFreeBtn Lock");
    }
  }
  EXPECT_FALSE(GameDate::carLocks[1]);
  EXPECT_EQ(GameDate::EquippedCar, 1);
  EXPECT_EQ(look(), "Drived");
  EXPECT_EQ(host.last("internalShowDialoge")->arg, "You have unlocked the car successfully!");
  EXPECT_EQ(count("play:2"), 1);
}

TEST_F(HallChooseTest, ClosedOrFailedVideosGrantNothingAndOnlyAFailureIsReported) {
  openGarage();
  click("RightBtn");
  struct Case { const char* answer; int dialogs; };
  for (Case c : {Case{"didVedioAdsClosed", 0}, Case{"receiveAdsFailed", 1}, Case{"receiveAdsSuccess", 0}}) {
    SCOPED_TRACE(c.answer);
    host.clear();
    click("UnlockFreeBtn");
    frames(62);
    answer(c.answer, "x");
    EXPECT_EQ(host.count("internalShowDialoge"), c.dialogs);
    if (c.dialogs) {
      EXPECT_EQ(host.last("internalShowDialoge")->arg, "Ads Load Failed! Try again later!");
    }
    EXPECT_EQ(videoLabel(), "0/5");
    EXPECT_FALSE(GameDate::whetherAddFreeUnlockCount || GameDate::whetherShowDialogeIfLoadFailed);
  }
  // No video pending: a failure shows no dialog.
  host.clear();
  answer("receiveAdsFailed", "late");
  EXPECT_EQ(host.count("internalShowDialoge"), 0);
}

TEST_F(HallChooseTest, ItemsAreBoughtOnePerTapWhileTheCoinsLast) {
  struct Item { const char* button; const char* label; int price; int before; };
  const Item items[] = {{"BuyBtnFog", "wudengCount", 1000, 4}, {"BuyBtnProtect", "protectCount", 1500, 4},
                        {"BuyBtnRepair", "repaireCount", 2000, 3}};
  for (const Item& it : items) {
    SCOPED_TRACE(it.button);
    for (int short_ : {1, 0}) {
      GameDate::resetProcessState();
      GameDate::init();
      GameDate::saveGoldAmounts(it.price - short_);
      openGarage();
      calls.clear();
      click(it.button);
      const bool bought = short_ == 0;
      EXPECT_EQ(text(it.label), std::to_string(it.before + (bought ? 1 : 0)));
      EXPECT_EQ(GameDate::goldAmounts, bought ? 0 : it.price - 1);
      EXPECT_EQ(count("play:1"), bought ? 1 : 0);  // buy
      EXPECT_EQ(count("play:3"), bought ? 0 : 1);  // buyCanNotBuy
    }
  }
  EXPECT_EQ(store().getInt("Trivox_wudengCount", -1), 5);
  EXPECT_EQ(store().getInt("Trivox_protectCount", -1), 5);
  EXPECT_EQ(store().getInt("Trivox_repairCount", -1), 4);
}

TEST_F(HallChooseTest, APurchaseDuringACountKeepsTheEarlierStep) {
  GameDate::saveGoldAmounts(10000);
  openGarage();
  click("BuyBtnFog");  // 10000 -> 9000: steps of 100
  frames(3);
  EXPECT_EQ(text("jinbiCount"), "9700");
  click("BuyBtnFog");  // -> 8000, still in steps of 100
  frames(1);
  EXPECT_EQ(text("jinbiCount"), "9600");
  frames(16);
  EXPECT_EQ(text("jinbiCount"), "8000");
}

// Mended: a video watched to the end after its window was gone used to grant nothing.
TEST_F(HallChooseTest, AnUnlockVideoThatEndsAfterTheHallIsGoneStillCountsForItsCar) {
  store().setInt("Trivox_watchadscounthasdonecurrentcar_1", 4);
  openGarage();
  click("RightBtn");
  click("UnlockFreeBtn");
  frames(62);
  ASSERT_EQ(host.count("internalShowVedioAds"), 1);
  // The race replaces the hall while the video plays.
  world().loadSceneNow("Scene_Game");
  eng->frame();
  ASSERT_EQ(UI_playing::instance, nullptr);
  host.clear();
  answer("receiveVedioAdsSuccess", "1");
  EXPECT_EQ(store().getInt("Trivox_watchadscounthasdonecurrentcar_1", -1), 5);
  EXPECT_FALSE(GameDate::carLocks[1]);
  EXPECT_EQ(store().getInt("Trivox_lock1", -1), 0);
  EXPECT_EQ(GameDate::EquippedCar, 1);
  EXPECT_EQ(host.last("internalShowDialoge")->arg, "You have unlocked the car successfully!");
  EXPECT_EQ(count("play:2"), 1);  // the unlock sound, from the receiver
  EXPECT_FALSE(GameDate::whetherAddFreeUnlockCount);
}

// Mended: the repair a video earned was lost when the race interface was gone.
TEST_F(HallChooseTest, ARepairVideoThatEndsWithNoRaceInterfaceStillAddsTheItem) {
  openHall();
  GameDate::requestRepairVideo();
  ASSERT_EQ(UIController::instance, nullptr);  // no race interface
  answer("receiveVedioAdsSuccess", "1");
  EXPECT_EQ(GameDate::repairCount, 4);
  EXPECT_EQ(store().getInt("Trivox_repairCount", -1), 4);
  EXPECT_FALSE(GameDate::whetherReAlive);
}

TEST_F(HallChooseTest, BothPendingRewardsAreGivenTheHallsFirst) {
  store().setInt("Trivox_watchadscounthasdonecurrentcar_1", 4);
  openGarage();
  click("RightBtn");
  GameDate::requestUnlockVideo(1);
  GameDate::requestRepairVideo();
  answer("receiveVedioAdsSuccess", "1");
  EXPECT_FALSE(GameDate::carLocks[1]);
  EXPECT_EQ(GameDate::repairCount, 4);
  EXPECT_EQ(GameDate::EquippedCar, 1);
  EXPECT_FALSE(GameDate::whetherAddFreeUnlockCount || GameDate::whetherReAlive);
}

// Mended: a stored car index outside the eight cars used to show no car; the hall shows
// car 0, the one the race drives then.
TEST_F(HallChooseTest, ADamagedDrivenCarIndexShowsTheCarTheRaceDrives) {
  for (int stored : {9, -1}) {
    SCOPED_TRACE(stored);
    GameDate::saveEquippedCar(stored);
    openGarage();
    EXPECT_EQ(hall->currentCarIndex, 0);
    EXPECT_EQ(shownModel(), 0);
    EXPECT_EQ(text("carName"), "Dreamer");
    // Car 0 is the one in use (it showed DRIVE, as if another car were driven).
    EXPECT_EQ(look(), "Drived");
    EXPECT_EQ(store().getInt("Trivox_carEquipped", -1), stored);
  }
}

// Above 2^24 a float holds only every other whole number: the counter stopped on a
// rounded number (16777217 showed 16777216). It ends on the stored total; the chip shows
// that total shortened (16.7M), so the count itself is what must be exact.
TEST_F(HallChooseTest, TheCoinCounterEndsOnTheStoredTotalAboveTwoToTheTwentyFour) {
  GameDate::saveGoldAmounts(16777217);
  openGarage();
  EXPECT_EQ(hall->preToTalGoldCount, 16777217);
  EXPECT_EQ(text("jinbiCount"), count_text::compact(16777217));
  for (int total : {19999001, 16777219, 2147483647, 16777217}) {
    SCOPED_TRACE(total);
    GameDate::saveGoldAmounts(total);
    frames(40);
    EXPECT_EQ(hall->preToTalGoldCount, total);
    EXPECT_EQ(text("jinbiCount"), count_text::compact(total));
  }
}

TEST_F(HallChooseTest, RecordsWindowListsTheStoredRunsAndTheBest) {
  GameDate::saveHistoryScore(1520, "Meteor");
  GameDate::saveHistoryScore(800, "Dreamer");
  GameDate::saveHistoryScore(300, "");
  GameDate::saveBestScore(1520);
  openHall();
  click("RecordsBtn");
  EXPECT_TRUE(shown("GameWindow_Records"));
  EXPECT_FALSE(shown("GameWindow_MainMenu"));
  EXPECT_EQ(lastEscape(), "False");
  GameObject* win = find("GameWindow_Records");
  auto cell = [&](int row, const char* name) {
    return win->findDeep("Record" + std::to_string(row))->findDeep(name)->getComponent<engine::Label>()->text;
  };
  EXPECT_EQ(cell(0, "Score"), "1520");
  EXPECT_EQ(cell(0, "CarName"), "Meteor");
  EXPECT_EQ(cell(1, "CarName"), "Dreamer");
  EXPECT_EQ(cell(2, "Score"), "300");
  // No name on record and no recording to tell the car: no name, not a bare dash.
  EXPECT_EQ(cell(2, "CarName"), "");
  // Only the stored runs have rows.
  EXPECT_FALSE(win->findDeep("Record3")->activeSelf());
  EXPECT_FALSE(win->findDeep("Record9")->activeSelf());
  EXPECT_EQ(text("BestCount"), "1520");
  EXPECT_FALSE(shown("NoRecords"));
  click("BackBtn");
  EXPECT_TRUE(shown("GameWindow_MainMenu"));
  EXPECT_EQ(lastEscape(), "True");
}

}  // namespace

namespace {

TEST(CountText, LargeCountsShrinkToOneDecimalAndASuffixNeverRoundedUp) {
  struct Case { int64_t n; const char* shown; };
  const Case cases[] = {{0, "0"},           {999999, "999999"},     {1000000, "1.0M"},     {1234567, "1.2M"},
                        {1999999, "1.9M"},  {12345678, "12.3M"},    {999999999, "999M"},   {2147483647, "2.1B"},
                        {-1234567, "-1.2M"}, {INT64_MAX, "9223372T"}};
  for (const Case& c : cases) EXPECT_EQ(count_text::compact(c.n), c.shown) << c.n;
}

}  // namespace

TEST_F(HallChooseTest, ALargeBalanceStaysInsideTheCoinChips) {
  GameDate::saveGoldAmounts(2147483647);
  openGarage();
  frames(1);
  EXPECT_EQ(text("jinbiCount"), "2.1B");
  EXPECT_EQ(text("menuJinbiCount"), "2.1B");  // the main menu shows the balance too
}

TEST_F(HallChooseTest, AnUnaffordablePriceFlashesRedForAMoment) {
  GameDate::saveGoldAmounts(10);
  openGarage();
  click("RightBtn");
  auto color = [&](const char* button) {
    return find(button)->findDeep(std::string_view(button) == "UnlockNormalBtn" ? "carPrice" : "Text")->getComponent<engine::Label>()->color;
  };
  const engine::Vec4 normal = color("UnlockNormalBtn");
  for (const char* b : {"UnlockNormalBtn", "BuyBtnProtect"}) {
    SCOPED_TRACE(b);
    click(b);
    EXPECT_EQ(count("play:3"), std::string_view(b) == "UnlockNormalBtn" ? 1 : 2);  // the refusal's sound as before
    frames(1);
    EXPECT_EQ(color(b), PriceFlash::kRed);
    frames(static_cast<int>(PriceFlash::kSeconds * 60.0f) + 2);
    EXPECT_EQ(color(b), normal);
  }
  EXPECT_EQ(color("BuyBtnFog"), normal);  // only the price tapped
}
