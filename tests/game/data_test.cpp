#include "game/data/game_date.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "engine/store/save_health.h"
#include "engine/store/settings_store.h"
#include "game/host/recording_host.h"
#include "support/temp_store.h"

namespace {

// A fresh process on a temporary store file, with a recording host.
class GameDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.open("data"));
    NativeHost::setCurrent(&host_);
  }
  void TearDown() override {
    NativeHost::setCurrent(nullptr);
    data_.close();
  }
  static engine::SettingsStore& store() { return testsupport::FreshGameData::store(); }
  // A later launch: the fields start over, the store file stays.
  void relaunch() {
    GameDate::resetProcessState();
    host_.clear();
    GameDate::init();
  }

  testsupport::FreshGameData data_;
  RecordingHost host_;
};

TEST_F(GameDateTest, FirstLaunchGrantsStartingItemsAndLoadsDefaults) {
  GameDate::init();
  EXPECT_EQ(GameDate::wudengCount, 4);
  EXPECT_EQ(GameDate::protectCount, 4);
  EXPECT_EQ(GameDate::repairCount, 3);
  EXPECT_EQ(GameDate::goldAmounts, 0);
  EXPECT_EQ(GameDate::bestScore, 0);
  EXPECT_EQ(GameDate::adsCount, 0);
  EXPECT_EQ(store().getInt("Trivox_firstLoading", -1), 1);
  EXPECT_FALSE(GameDate::firstLoading);
  EXPECT_EQ(host_.count("internalGoogleGetInstallReferrer"), 1);
  EXPECT_FALSE(GameDate::carLocks[0]);
  for (int i = 1; i < GameDate::CarCount; ++i) EXPECT_TRUE(GameDate::carLocks[i]) << "car " << i;
  EXPECT_EQ(store().getInt("Trivox_lock0", -1), 0);
  EXPECT_TRUE(GameDate::isMusicing);
  EXPECT_TRUE(GameDate::isSounding);
  EXPECT_TRUE(GameDate::isVibrate);
  EXPECT_FALSE(GameDate::isAccMode);
  EXPECT_EQ(GameDate::CameraMode, 2);
  EXPECT_EQ(GameDate::EquippedCar, 0);
  EXPECT_FALSE(GameDate::WhetherHasRateApp);
  EXPECT_TRUE(GameDate::scoreHistroy.empty());
  EXPECT_FALSE(GameDate::readHistroyScoreOnce);
  EXPECT_EQ(GameDate::WatchAdsCountRequireCurrentCar, GameDate::sceneAdsCountNeed);
  EXPECT_FALSE(GameDate::firstStart);
  EXPECT_TRUE(GameDate::showEnglishVersion);
}

// Whatever the first-launch flag holds (a damaged or foreign value, NULL, a blob, or no
// row at all), a save that holds the game's values has been played: start-up loads them
// and writes no starting grant over the player's coins and items.
TEST_F(GameDateTest, ASaveWithValuesIsNeverAFirstLaunchWhateverItsFlagHolds) {
  struct Case { const char* flag; bool firstLaunch; };
  const Case cases[] = {
      {"1", false}, {"'1'", false}, {"1.0", false}, {"7", false}, {"0", false}, {"'0'", false},
      {"NULL", false}, {"x'01'", false}, {"'yes'", false}, {"1.5", false}, {"gone", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    ASSERT_TRUE(store().deleteAll());
    store().setInt("Trivox_gold", 5000);
    store().setInt("Trivox_wudengCount", 1);
    store().setInt("Trivox_protectCount", 0);
    store().setInt("Trivox_repairCount", 9);
    if (std::string(c.flag) != "gone") store().setInt("Trivox_firstLoading", 0);
    // The flag's own type, as another tool or a damaged page would leave it.
    if (std::string(c.flag) != "gone" && std::string(c.flag) != "0") {
      ASSERT_TRUE(testsupport::execSql(store().path(), std::string("UPDATE prefs SET value = ") + c.flag + " WHERE key = 'Trivox_firstLoading'"));
    }
    relaunch();
    EXPECT_EQ(host_.count("internalGoogleGetInstallReferrer"), c.firstLaunch ? 1 : 0);
    EXPECT_EQ(GameDate::goldAmounts, 5000);
    EXPECT_EQ(GameDate::wudengCount, 1);
    EXPECT_EQ(GameDate::protectCount, 0);
    EXPECT_EQ(GameDate::repairCount, 9);
    EXPECT_EQ(store().getInt("Trivox_gold"), 5000);
  }
  // Only an empty store (or one holding the flag alone, at 0) is the first launch.
  for (bool flagAlone : {false, true}) {
    SCOPED_TRACE(flagAlone ? "the flag alone" : "empty");
    ASSERT_TRUE(store().deleteAll());
    if (flagAlone) store().setInt("Trivox_firstLoading", 0);
    relaunch();
    EXPECT_EQ(host_.count("internalGoogleGetInstallReferrer"), 1);
    EXPECT_EQ(GameDate::repairCount, 3);
  }
}

// A negative count (edited or damaged) reads 0 and is told once, in one line.
TEST_F(GameDateTest, NegativeStoredCountsReadZeroAndAreToldOnce) {
  GameDate::init();
  store().setInt("Trivox_gold", -5000);
  store().setInt("Trivox_repairCount", -3);
  store().setInt("Trivox_adsCount", -1);
  store().setInt(GameDate::watchAdsKey(2), -4);
  std::vector<std::string> told;
  engine::SaveHealth::setNoticeListener([&](const std::string& s) { told.push_back(s); });
  relaunch();
  EXPECT_EQ(GameDate::goldAmounts, 0);
  EXPECT_EQ(GameDate::repairCount, 0);
  EXPECT_EQ(GameDate::adsCount, 0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("Trivox_gold -5000"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("Trivox_repairCount -3"), std::string::npos) << told[0];
  // Read on demand later, a negative video count is told then, and once.
  EXPECT_EQ(GameDate::readWatchAdsCountHasDoneCurrentCar(2), 0);
  EXPECT_EQ(GameDate::readWatchAdsCountHasDoneCurrentCar(2), 0);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[1].find(GameDate::watchAdsKey(2) + " -4"), std::string::npos) << told[1];
  GameDate::readrepairCount();
  EXPECT_EQ(told.size(), 2u) << "each key is told once";
  // The next change writes a count from 0, never from the negative one.
  EXPECT_TRUE(GameDate::buyItem(GameDate::Item::Repair, 0));
  EXPECT_EQ(store().getInt("Trivox_repairCount"), 1);
  engine::SaveHealth::setNoticeListener(nullptr);
}

TEST_F(GameDateTest, SecondLaunchLoadsStoredValuesAndGrantsNothing) {
  GameDate::init();
  GameDate::savewudengCount(1);
  GameDate::saveprotectCount(0);
  GameDate::saverepairCount(7);
  GameDate::saveGoldAmounts(4321);
  GameDate::saveBestScore(250);
  GameDate::saveEquippedCar(3);
  GameDate::unlockCar(3);
  GameDate::saveCarLocks();
  GameDate::saveMusic(false);
  GameDate::saveControlMode(true);
  GameDate::saveCameraMode(1);
  GameDate::saveRateApp(true);
  GameDate::saveadsCount(12);
  GameDate::saveHistoryScore(300, "Meteor");

  relaunch();
  EXPECT_EQ(host_.count("internalGoogleGetInstallReferrer"), 0);
  EXPECT_EQ(GameDate::wudengCount, 1);
  EXPECT_EQ(GameDate::protectCount, 0);
  EXPECT_EQ(GameDate::repairCount, 7);
  EXPECT_EQ(GameDate::goldAmounts, 4321);
  EXPECT_EQ(GameDate::bestScore, 250);
  EXPECT_EQ(GameDate::EquippedCar, 3);
  EXPECT_FALSE(GameDate::carLocks[3]);
  EXPECT_TRUE(GameDate::carLocks[2]);
  EXPECT_FALSE(GameDate::isMusicing);
  EXPECT_TRUE(GameDate::isSounding);
  EXPECT_TRUE(GameDate::isAccMode);
  EXPECT_EQ(GameDate::CameraMode, 1);
  EXPECT_TRUE(GameDate::WhetherHasRateApp);
  EXPECT_EQ(GameDate::adsCount, 12);
  EXPECT_EQ(GameDate::scoreHistroy, (std::vector<Paiming>{{300, "Meteor"}}));
}

TEST_F(GameDateTest, HistoryIsReadOncePerProcess) {
  GameDate::init();
  GameDate::saveHistoryScore(100, "A");
  store().setString("Trivox_scoreHistroy", "5,Z;");
  GameDate::init();  // the loading scene again in the same process
  EXPECT_EQ(GameDate::scoreHistroy, (std::vector<Paiming>{{100, "A"}}));
}

TEST_F(GameDateTest, CarZeroIsUnlockedAtEveryStart) {
  store().setInt("Trivox_firstLoading", 1);
  store().setInt("Trivox_lock0", 1);
  GameDate::init();
  EXPECT_FALSE(GameDate::carLocks[0]);
  EXPECT_EQ(store().getInt("Trivox_lock0", -1), 0);
}

// A flag reads true only when the store holds exactly 1.
TEST_F(GameDateTest, FlagsAreTrueOnlyForOne) {
  struct Flag { const char* key; std::function<bool()> read; };
  const Flag flags[] = {
      {"Trivox_music", [] { return GameDate::readMusic(); }},
      {"Trivox_sound", [] { return GameDate::readSound(); }},
      {"Trivox_vibrate", [] { return GameDate::readVibrate(); }},
      {"Trivox_controlmode", [] { return GameDate::readControlMode(); }},
      {"Trivox_rateAppAddGold", [] { return GameDate::readRateApp(); }},
      {"Trivox_lock5", [] { return GameDate::readCarLocks()[5]; }},
  };
  for (const auto& f : flags) {
    for (int64_t stored : {1LL, 0LL, 2LL, -1LL, 4294967297LL}) {
      store().setInt(f.key, stored);
      EXPECT_EQ(f.read(), stored == 1) << f.key << " = " << stored;
    }
  }
}

// Each save assigns its field, returns it and reaches the store at once under its key.
TEST_F(GameDateTest, SavesWriteThroughUnderTheirKeys) {
  struct Save { const char* key; std::function<int64_t()> save; int64_t stored; };
  const Save saves[] = {
      {"Trivox_carEquipped", [] { return GameDate::saveEquippedCar(6); }, 6},
      {"Trivox_gold", [] { return GameDate::saveGoldAmounts(-20); }, -20},
      {"Trivox_bestScore", [] { return GameDate::saveBestScore(1500); }, 1500},
      {"Trivox_music", [] { return GameDate::saveMusic(false) ? 1 : 0; }, 0},
      {"Trivox_sound", [] { return GameDate::saveSound(true) ? 1 : 0; }, 1},
      {"Trivox_vibrate", [] { return GameDate::saveVibrate(false) ? 1 : 0; }, 0},
      {"Trivox_controlmode", [] { return GameDate::saveControlMode(true) ? 1 : 0; }, 1},
      {"Trivox_cameraMode", [] { return GameDate::saveCameraMode(0); }, 0},
      {"Trivox_wudengCount", [] { return GameDate::savewudengCount(9); }, 9},
      {"Trivox_protectCount", [] { return GameDate::saveprotectCount(8); }, 8},
      {"Trivox_repairCount", [] { return GameDate::saverepairCount(2); }, 2},
      {"Trivox_rateAppAddGold", [] { return GameDate::saveRateApp(true) ? 1 : 0; }, 1},
      {"Trivox_adsCount", [] { return GameDate::saveadsCount(33); }, 33},
  };
  for (const auto& s : saves) {
    const int64_t returned = s.save();
    EXPECT_EQ(store().getInt(s.key, 12345), s.stored) << s.key;
    EXPECT_EQ(returned, s.stored) << s.key;
  }
  // The first-loading flag is inverted in the store.
  EXPECT_TRUE(GameDate::saveFirstLoading(true));
  EXPECT_EQ(store().getInt("Trivox_firstLoading", -1), 0);
  EXPECT_FALSE(GameDate::saveFirstLoading(false));
  EXPECT_EQ(store().getInt("Trivox_firstLoading", -1), 1);
  EXPECT_FALSE(GameDate::readFirstLoading());

  // Durable: a new connection to the file sees the values.
  const std::string path = store().path();
  store().close();
  ASSERT_TRUE(store().open(path));
  EXPECT_EQ(GameDate::readBestScore(), 1500);
}

TEST_F(GameDateTest, CarLocksAndVideoCounts) {
  GameDate::readCarLocks();
  GameDate::unlockCar(4);
  GameDate::unlockCar(-1);  // skipped
  GameDate::unlockCar(8);
  EXPECT_EQ(store().getInt("Trivox_lock4", -1), 0);
  GameDate::saveCarLocks();
  for (int i = 0; i < GameDate::CarCount; ++i)
    EXPECT_EQ(store().getInt(GameDate::lockKey(i), -1), i == 4 ? 0 : 1) << i;

  store().setInt("Trivox_watchadscounthasdonecurrentcar_3", 7);
  EXPECT_EQ(GameDate::readWatchAdsCountHasDoneCurrentCar(3), 7);
  GameDate::saveWatchAdsCountHasDoneCurrentCar(3);
  GameDate::saveWatchAdsCountHasDoneCurrentCar(3);
  EXPECT_EQ(store().getInt("Trivox_watchadscounthasdonecurrentcar_3", -1), 9);
  EXPECT_EQ(GameDate::watchAdsCountHasDoneCurrentCar, 9);
  // The single field follows whichever car was read last.
  EXPECT_EQ(GameDate::readWatchAdsCountHasDoneCurrentCar(1), 0);
  EXPECT_EQ(GameDate::watchAdsCountHasDoneCurrentCar, 0);
  GameDate::saveWatchAdsCountHasDoneCurrentCar(12);
  EXPECT_FALSE(store().hasKey("Trivox_watchadscounthasdonecurrentcar_12"));
}

// Mended: saving used to add 1 to whatever car's count was read last, so car 2's count
// could land under car 3's key. Each car's own stored count is the one that grows.
TEST_F(GameDateTest, SavingAVideoCountAddsToThatCarsOwnCount) {
  store().setInt("Trivox_watchadscounthasdonecurrentcar_2", 8);
  store().setInt("Trivox_watchadscounthasdonecurrentcar_3", 1);
  EXPECT_EQ(GameDate::readWatchAdsCountHasDoneCurrentCar(2), 8);
  GameDate::saveWatchAdsCountHasDoneCurrentCar(3);
  EXPECT_EQ(store().getInt("Trivox_watchadscounthasdonecurrentcar_3", -1), 2);
  EXPECT_EQ(store().getInt("Trivox_watchadscounthasdonecurrentcar_2", -1), 8);
  EXPECT_EQ(GameDate::watchAdsCountHasDoneCurrentCar, 2);
}

TEST_F(GameDateTest, VideoUnlockCountsToTheNumberNeededThenUnlocksAndEquips) {
  GameDate::init();
  store().setInt("Trivox_watchadscounthasdonecurrentcar_1", 3);
  auto r = GameDate::addUnlockVideo(1);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(r.needed, 5);
  EXPECT_FALSE(r.unlocked);
  EXPECT_TRUE(GameDate::carLocks[1]);
  r = GameDate::addUnlockVideo(1);
  EXPECT_TRUE(r.unlocked);
  EXPECT_FALSE(GameDate::carLocks[1]);
  EXPECT_EQ(store().getInt("Trivox_lock1", -1), 0);
  EXPECT_EQ(store().getInt("Trivox_carEquipped", -1), 1);
  // A car already unlocked is not unlocked (or equipped) again.
  GameDate::saveEquippedCar(0);
  EXPECT_FALSE(GameDate::addUnlockVideo(1).unlocked);
  EXPECT_EQ(GameDate::EquippedCar, 0);
  EXPECT_EQ(GameDate::addUnlockVideo(-1).count, 0);
  EXPECT_EQ(GameDate::addUnlockVideo(8).count, 0);
}

TEST_F(GameDateTest, SpendingIsGuardedAndEarningSaturates) {
  GameDate::init();
  struct Case { int coins, price; bool ok; int after; };
  const Case cases[] = {{999, 1000, false, 999}, {1000, 1000, true, 0}, {5000, 4999, true, 1}, {10, -5, false, 10}};
  for (const Case& c : cases) {
    GameDate::saveGoldAmounts(c.coins);
    EXPECT_EQ(GameDate::spendGold(c.price), c.ok) << c.coins << " " << c.price;
    EXPECT_EQ(store().getInt("Trivox_gold", -1), c.after);
  }
  GameDate::saveGoldAmounts(std::numeric_limits<int>::max() - 5);
  EXPECT_EQ(GameDate::addGold(10000), std::numeric_limits<int>::max());
  GameDate::saverepairCount(std::numeric_limits<int>::max());
  EXPECT_EQ(GameDate::addRepairFromVideo(), std::numeric_limits<int>::max());
  // Coins short: neither the item nor the coins change.
  GameDate::saveGoldAmounts(1499);
  EXPECT_FALSE(GameDate::buyItem(GameDate::Item::Protect, 1500));
  EXPECT_EQ(GameDate::protectCount, 4);
  EXPECT_TRUE(GameDate::buyItem(GameDate::Item::Fog, 1000));
  EXPECT_EQ(store().getInt("Trivox_wudengCount", -1), 5);
  EXPECT_EQ(GameDate::goldAmounts, 499);
  // The coin unlock needs a locked car and the whole price.
  GameDate::saveGoldAmounts(20000);
  EXPECT_FALSE(GameDate::unlockCarWithCoins(0, 0));  // never locked
  EXPECT_TRUE(GameDate::unlockCarWithCoins(4, 20000));
  EXPECT_FALSE(GameDate::unlockCarWithCoins(4, 0));  // already unlocked
  EXPECT_EQ(GameDate::goldAmounts, 0);
  EXPECT_EQ(GameDate::EquippedCar, 4);
}

// The reward is paid once per installation, whichever rate dialog is confirmed first, and
// an owed reward survives the end of the process.
TEST_F(GameDateTest, RateRewardIsOwedOnceAndPaidOnce) {
  GameDate::init();
  ASSERT_TRUE(GameDate::grantRateReward());
  EXPECT_FALSE(GameDate::grantRateReward());  // the second confirmation earns nothing
  EXPECT_EQ(store().getInt("Trivox_rateAppAddGold", -1), 1);
  EXPECT_EQ(store().getInt("Trivox_rateRewardOwed", -1), 1);
  EXPECT_EQ(GameDate::goldAmounts, 0);
  // The process ends before the delay: the next start pays.
  relaunch();
  EXPECT_EQ(GameDate::goldAmounts, 10000);
  EXPECT_EQ(store().getInt("Trivox_rateRewardOwed", -1), 0);
  EXPECT_FALSE(GameDate::payRateReward());
  relaunch();
  EXPECT_EQ(GameDate::goldAmounts, 10000);
  EXPECT_FALSE(GameDate::grantRateReward());
}

TEST_F(GameDateTest, DrivenCarIndexIsTheStoredCarOrCarZero) {
  for (auto [stored, driven] : {std::pair{3, 3}, {7, 7}, {0, 0}, {8, 0}, {9, 0}, {-1, 0}}) {
    GameDate::saveEquippedCar(stored);
    EXPECT_EQ(GameDate::drivenCarIndex(), driven) << stored;
  }
  EXPECT_EQ(store().getInt("Trivox_carEquipped", -1), -1);  // the store keeps what it holds
}

TEST_F(GameDateTest, HistoryKeepsTenHighestFirstWithTheExchangeOrder) {
  GameDate::saveHistoryScore(900, "A");
  GameDate::saveHistoryScore(700, "B");
  GameDate::saveHistoryScore(800, "C");
  EXPECT_EQ(GameDate::scoreHistroy, (std::vector<Paiming>{{900, "A"}, {800, "C"}, {700, "B"}}));

  GameDate::scoreHistroy = {{900, "old"}, {700, "old"}};
  GameDate::saveHistoryScore(700, "new");
  EXPECT_EQ(GameDate::scoreHistroy, (std::vector<Paiming>{{900, "old"}, {700, "old"}, {700, "new"}}));

  GameDate::scoreHistroy = {{2, "A"}, {2, "B"}, {0, "C"}};
  GameDate::saveHistoryScore(3, "D");
  EXPECT_EQ(GameDate::scoreHistroy, (std::vector<Paiming>{{3, "D"}, {2, "B"}, {2, "A"}, {0, "C"}}));

  GameDate::scoreHistroy.clear();
  for (int s = 100; s >= 10; s -= 10) GameDate::saveHistoryScore(s, "x");
  GameDate::saveHistoryScore(5, "lowest");
  ASSERT_EQ(GameDate::scoreHistroy.size(), 10u);
  EXPECT_EQ(GameDate::scoreHistroy.back(), (Paiming{10, "x"}));
  GameDate::saveHistoryScore(55, "mid");
  ASSERT_EQ(GameDate::scoreHistroy.size(), 10u);
  EXPECT_EQ(GameDate::scoreHistroy[5], (Paiming{55, "mid"}));
  EXPECT_EQ(GameDate::scoreHistroy.back(), (Paiming{20, "x"}));
}

TEST_F(GameDateTest, HistoryTextFormAndRoundTrip) {
  GameDate::saveHistoryScore(800, "Dreamer");
  GameDate::saveHistoryScore(1520, "Meteor");
  EXPECT_EQ(store().getString("Trivox_scoreHistroy"), "1520,Meteor;800,Dreamer;");

  // A race before any car was shown in the car-choice window has no car name.
  GameDate::saveHistoryScore(500, GameDate::EquippedCarName);
  EXPECT_EQ(store().getString("Trivox_scoreHistroy"), "1520,Meteor;800,Dreamer;500,;");

  GameDate::scoreHistroy.clear();
  GameDate::readHistoryScore();
  EXPECT_EQ(GameDate::scoreHistroy, (std::vector<Paiming>{{1520, "Meteor"}, {800, "Dreamer"}, {500, ""}}));
}

// Texts our own saves never write: every valid piece survives, nothing else is invented.
TEST_F(GameDateTest, MalformedHistoryKeepsTheValidEntries) {
  struct Case { std::string text; std::vector<Paiming> want; };
  const Case cases[] = {
      {"", {}},
      {"garbage", {}},
      {"900", {}},
      {"900,A", {{900, "A"}}},
      {"x,A", {}},
      {",A;", {}},
      {";;;", {}},
      {"900,A;oops;800,B;", {{900, "A"}, {800, "B"}}},
      {"900,A;x12,B;700,C;", {{900, "A"}, {700, "C"}}},
      {"900,A;800,B", {{900, "A"}, {800, "B"}}},
      {"12a,A;3,B;", {{3, "B"}}},
      {" 5,A;6 ,B;+7,C;", {}},
      {"99999999999,A;5,B;", {{5, "B"}}},
      {"-5,A;", {{-5, "A"}}},
      {"900,A,B;", {{900, "A"}}},
      {"900,;", {{900, ""}}},
      {"700,C;900,A;", {{900, "A"}, {700, "C"}}},
      {std::string("1,A;\xff\xfe\0\x01;2,B;", 13), {{2, "B"}, {1, "A"}}},
      {"1,a;2,b;3,c;4,d;5,e;6,f;7,g;8,h;9,i;10,j;11,k;12,l;",
       {{12, "l"}, {11, "k"}, {10, "j"}, {9, "i"}, {8, "h"}, {7, "g"}, {6, "f"}, {5, "e"}, {4, "d"}, {3, "c"}}},
  };
  for (const auto& c : cases) {
    store().setString("Trivox_scoreHistroy", c.text);
    GameDate::readHistoryScore();
    EXPECT_EQ(GameDate::scoreHistroy, c.want) << "text: " << c.text;
  }

  // A damaged history does not stop the game: init runs and the next save writes a sound text.
  store().setString("Trivox_scoreHistroy", "900,A;junk;");
  relaunch();
  GameDate::saveHistoryScore(950, "B");
  EXPECT_EQ(store().getString("Trivox_scoreHistroy"), "950,B;900,A;");

  // A stored number where the text belongs reads as an empty history.
  store().setInt("Trivox_scoreHistroy", 77);
  GameDate::readHistoryScore();
  EXPECT_TRUE(GameDate::scoreHistroy.empty());
}

TEST(ScoreHistory, ReadingALongDamagedTextKeepsTheExchangeOrderOfTheTopTen) {
  // Settling only the first ten places must give what the full exchange sort gives, ties
  // included; a damaged text of millions of entries then reads in linear time.
  std::string text;
  std::vector<Paiming> all;
  uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    const int score = static_cast<int>((x >> 16) % 40);  // many equal scores
    std::string name = "c";
    name += std::to_string(i);
    text += std::to_string(score) + "," + name + ";";
    all.push_back({score, name});
  }
  GameDate::sortHistory(all);
  all.resize(GameDate::HistoryMax);
  EXPECT_EQ(GameDate::parseHistory(text), all);
}

TEST_F(GameDateTest, OutOfRangeStoredIntegersSaturate) {
  store().setInt("Trivox_gold", 1LL << 40);
  store().setInt("Trivox_bestScore", -(1LL << 40));
  EXPECT_EQ(GameDate::readGoldAmounts(), INT32_MAX);
  EXPECT_EQ(GameDate::readBestScore(), 0) << "a count is never negative";
}

TEST_F(GameDateTest, VibrationReachesTheHostOnlyWhileOn) {
  GameDate::init();
  ASSERT_TRUE(GameDate::isVibrate);  // on until the player switches it off
  GameDate::internalVibrate();
  EXPECT_EQ(host_.count("internalVibrate"), 1);

  GameDate::saveVibrate(false);
  GameDate::internalVibrate();
  EXPECT_EQ(host_.count("internalVibrate"), 1);

  // The setting is restored at the next start.
  relaunch();
  EXPECT_FALSE(GameDate::isVibrate);
  GameDate::internalVibrate();
  EXPECT_EQ(host_.count("internalVibrate"), 0);

  GameDate::saveVibrate(true);
  relaunch();
  GameDate::internalVibrate();
  EXPECT_EQ(host_.count("internalVibrate"), 1);
}

TEST_F(GameDateTest, HostOperationsReachTheHostMethodOfTheSameName) {
  GameDate::internalShowVedioAds();
  GameDate::internalShowApp();
  GameDate::internalMoreApp();
  GameDate::internalShowDialoge("Ads Load Failed! Try again later!");
  GameDate::internalEscapseCanWork("True");
  GameDate::internalUpdateLeaderBoard({0, 1234});
  GameDate::internalGoogleGetInstallReferrer();
  const std::vector<HostCall> want = {
      {"internalShowVedioAds", ""},
      {"internalShowApp", ""},
      {"internalMoreApp", ""},
      {"internalShowDialoge", "Ads Load Failed! Try again later!"},
      {"internalEscapseCanWork", "True"},
      {"internalUpdateLeaderBoard", "0,1234"},
      {"internalGoogleGetInstallReferrer", ""},
  };
  EXPECT_EQ(host_.calls(), want);

  // With no host installed the calls are skipped.
  NativeHost::setCurrent(nullptr);
  GameDate::saveVibrate(true);
  GameDate::internalVibrate();
  GameDate::internalShowVedioAds();
  EXPECT_EQ(host_.calls().size(), want.size());
}

}  // namespace
