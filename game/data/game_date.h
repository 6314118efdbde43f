#pragma once
// Every value the game keeps between runs, the calls to the native host and the flags
// that remember which rewarded video is pending. Counts read from the store are never
// negative (a negative one reads 0, and the player is told once). A static class: each stored value lives
// in a static field; its read operation loads the field from the settings store and
// returns it, its save operation assigns the field and writes the store at once, so the
// store always matches the fields. Keys all begin with "Trivox_". Flags are stored as 1
// and 0 and read true only when 1.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/control_settings.h"

// One score-history entry.
struct Paiming {
  int Score = 0;
  std::string CarName;
  bool operator==(const Paiming&) const = default;
};

class GameDate {
 public:
  GameDate() = delete;

  // --- constants ---
  static constexpr int CarCount = 8;
  static constexpr int HistoryMax = 10;
  // Rewarded videos that unlock each car, by car index.
  static constexpr std::array<int, CarCount> sceneAdsCountNeed{0, 5, 10, 15, 20, 30, 40, 50};

  // --- stored values ---
  static inline int EquippedCar = 0;                        // "Trivox_carEquipped"
  static inline std::array<bool, CarCount> carLocks{};      // "Trivox_lock<i>", true = locked
  static inline int goldAmounts = 0;                        // "Trivox_gold"
  static inline int bestScore = 0;                          // "Trivox_bestScore"
  static inline bool isMusicing = true;                     // "Trivox_music"
  static inline bool isSounding = true;                     // "Trivox_sound"
  static inline bool isVibrate = false;                     // "Trivox_vibrate"
  static inline bool isAccMode = true;                      // "Trivox_controlmode": true = tilt, false = buttons
  static inline int CameraMode = 0;                         // "Trivox_cameraMode"
  static inline int wudengCount = 0;                        // "Trivox_wudengCount": fog lights
  static inline int protectCount = 0;                       // "Trivox_protectCount": shields
  static inline int repairCount = 0;                        // "Trivox_repairCount": repairs
  static inline bool firstLoading = false;                  // "Trivox_firstLoading", inverted
  static inline int watchAdsCountHasDoneCurrentCar = 0;     // "Trivox_watchadscounthasdonecurrentcar_<i>", last car touched
  static inline bool WhetherHasRateApp = false;             // "Trivox_rateAppAddGold"
  static inline int adsCount = 0;                           // "Trivox_adsCount": game-over screens shown
  static inline std::vector<Paiming> scoreHistroy;          // "Trivox_scoreHistroy", highest first, at most 10
  static inline std::array<int, CarCount> WatchAdsCountRequireCurrentCar{};

  // --- run-time values ---
  static inline bool androidPlatform = false;
  static inline bool iosPlatform = false;
  static constexpr bool showEnglishVersion = true;
  static constexpr bool firstStart = false;  // every race takes its not-first-start path
  static inline bool readHistroyScoreOnce = true;
  static inline std::string EquippedCarName;  // empty until the car-choice window shows a car
  // Pending rewarded video: which reward the video callbacks give.
  static inline bool whetherShowDialogeIfLoadFailed = false;
  static inline bool whetherAddFreeUnlockCount = false;
  static inline bool whetherReAlive = false;
  // The car a pending unlock video counts for, remembered when the video is asked for, so
  // that the reward reaches that car even when the window that asked is gone; -1: none.
  static inline int pendingVideoCar = -1;
  // init has run: the fields hold what the save holds.
  static inline bool loaded = false;
  // The rate reward has been granted (the flag is stored) but its coins are not yet paid.
  static inline bool rateRewardOwed = false;               // "Trivox_rateRewardOwed"

  // --- keys ---
  static constexpr std::string_view kKeyPrefix = "Trivox_";
  static constexpr std::string_view kEquippedCar = "Trivox_carEquipped";
  static constexpr std::string_view kLockPrefix = "Trivox_lock";
  static constexpr std::string_view kGold = "Trivox_gold";
  static constexpr std::string_view kBestScore = "Trivox_bestScore";
  static constexpr std::string_view kMusic = "Trivox_music";
  static constexpr std::string_view kSound = "Trivox_sound";
  static constexpr std::string_view kVibrate = "Trivox_vibrate";
  static constexpr std::string_view kControlMode = "Trivox_controlmode";
  static constexpr std::string_view kCameraMode = "Trivox_cameraMode";
  static constexpr std::string_view kWudengCount = "Trivox_wudengCount";
  static constexpr std::string_view kProtectCount = "Trivox_protectCount";
  static constexpr std::string_view kRepairCount = "Trivox_repairCount";
  static constexpr std::string_view kFirstLoading = "Trivox_firstLoading";
  static constexpr std::string_view kWatchAdsPrefix = "Trivox_watchadscounthasdonecurrentcar_";
  static constexpr std::string_view kRateApp = "Trivox_rateAppAddGold";
  static constexpr std::string_view kAdsCount = "Trivox_adsCount";
  static constexpr std::string_view kScoreHistory = "Trivox_scoreHistroy";
  static constexpr std::string_view kRateRewardOwed = "Trivox_rateRewardOwed";
  static std::string lockKey(int index);
  static std::string watchAdsKey(int index);

  // --- start-up ---
  // Loads everything; on the very first launch grants the starting items first.
  static void init();
  // The fields as they are when the process starts, before init (tests start here).
  static void resetProcessState();

  // --- reads and saves: each returns the field's (new) value ---
  static int readEquippedCar();
  static int saveEquippedCar(int newCar);
  static const std::array<bool, CarCount>& readCarLocks();
  static void unlockCar(int index);  // index outside 0..7 is skipped
  static void saveCarLocks();
  static int readGoldAmounts();
  static int saveGoldAmounts(int newAmounts);
  static int readBestScore();
  static int saveBestScore(int newBestScore);
  static bool readMusic();
  static bool saveMusic(bool newMusic);
  static bool readSound();
  static bool saveSound(bool newSound);
  // Vibration is on unless the player switched it off.
  static bool readVibrate();
  static bool saveVibrate(bool newValue);
  static bool readControlMode();
  static bool saveControlMode(bool newControlWay);
  static int readCameraMode();
  static int saveCameraMode(int newValue);
  static int readwudengCount();
  static int savewudengCount(int newCount);
  static int readprotectCount();
  static int saveprotectCount(int newCount);
  static int readrepairCount();
  static int saverepairCount(int newCount);
  static bool readFirstLoading();
  static bool saveFirstLoading(bool newValue);  // writes 0 for true, 1 for false
  // Per-car video counts; the single field follows the car read or written last.
  // An index outside 0..7 reads 0 and saves nothing.
  static int readWatchAdsCountHasDoneCurrentCar(int index);
  // Car `index`'s own stored count + 1, written under its key (and left in the field). It
  // reads that car's count first, so one car's count can never land under another's key.
  static void saveWatchAdsCountHasDoneCurrentCar(int index);
  static bool readRateApp();
  static bool saveRateApp(bool newValue);
  static int readadsCount();
  static int saveadsCount(int newCount);
  static void readWatchAdsCountRequireCurrentCar();
  static bool isAndroidPlatform();
  static bool isIOSPlatform();

  // --- score history ---
  // Rebuilds the list from the store. A text that does not follow the format keeps every
  // piece that is a valid entry and skips the rest; the list is then ordered and capped
  // as saveHistoryScore leaves it.
  static void readHistoryScore();
  // Adds one entry, orders the list (highest first), keeps 10 and stores the text.
  // `coins`, the run's coin count when the race knows it, goes to an online board's
  // keeper with the run's recording.
  static void saveHistoryScore(int score, std::string_view carName, int coins = -1);
  // "1520,Meteor;800,Dreamer;" form, and its reading.
  static std::string historyText(const std::vector<Paiming>& list);
  static std::vector<Paiming> parseHistory(std::string_view text);
  // The exchange sort the history uses; it decides the order of equal scores. Each pass
  // settles one place from the front, so ordering only the first `places` gives them
  // exactly as a full sort would, in time linear in the list (a damaged text can hold
  // millions of entries).
  static void sortHistory(std::vector<Paiming>& list, size_t places = SIZE_MAX);

  // --- native host: each calls the host's method of the same name (skipped when no host) ---
  static void internalShowVedioAds();
  static void internalShowApp();
  static void internalMoreApp();
  static void internalShowDialoge(std::string_view message);
  // Reaches the host only while vibration is on.
  static void internalVibrate();
  static void internalEscapseCanWork(std::string_view flag);
  static void internalUpdateLeaderBoard(const std::vector<int>& boardAndScore);
  static void internalGoogleGetInstallReferrer();

  // --- the car the race drives ---
  // EquippedCar when it names one of the eight cars, else car 0 (a damaged store): the
  // race, its sounds and the hall all show and drive this one; the store keeps its value.
  static int drivenCarIndex();

  // --- guarded changes of the saved counters (the hall, the race and the receiver) ---
  // Coins saturate at the int range; they never wrap.
  static int addGold(int amount);
  // Takes `price` coins when there are at least that many; false (nothing changes) else.
  static bool spendGold(int price);
  // Car `index` becomes unlocked and the driven car: unlockCar, saveCarLocks, saveEquippedCar.
  static void unlockAndEquip(int index);
  // The coin unlock: false (nothing changes) when the car is not locked or coins are short.
  static bool unlockCarWithCoins(int index, int price);
  // One rewarded video watched to the end for car `index`: its count + 1; at the number
  // needed a locked car is unlocked and becomes the driven car.
  struct VideoCount {
    int count = 0;
    int needed = 0;
    bool unlocked = false;  // this video unlocked the car
  };
  static VideoCount addUnlockVideo(int index);
  // The three items the hall sells, one per purchase.
  enum class Item { Fog, Protect, Repair };
  static int itemCount(Item item);
  // False (nothing changes) when coins are short; else the count + 1, then the coins.
  static bool buyItem(Item item, int price);

  // --- the rate reward: once per installation, whichever rate dialog is confirmed first ---
  static constexpr int kRateReward = 10000;
  // The first confirmation: stores the rate flag and that the reward is owed. True when
  // this confirmation earned it (the caller pays it after its delay); false afterwards.
  static bool grantRateReward();
  // Pays an owed reward (10000 coins) once; false when nothing is owed. Called when the
  // delay has passed, when the routine waiting for it is cancelled, and at every start.
  static bool payRateReward();
  static bool readRateRewardOwed();
  static bool saveRateRewardOwed(bool owed);

  // --- pending video ---
  // The car-choice window's video: counts toward unlocking car `car`.
  static void requestUnlockVideo(int car);
  // The repair offer at the wreck: the video earns one repair item.
  static void requestRepairVideo();
  // The repair item a video earned: repairCount + 1 (saturating); returns the new count.
  static int addRepairFromVideo();
  static void clearPendingVideoFlags();

  // --- every value a run reads or changes, as one copy (a replay starts from it and
  // gives the player's own back afterwards) ---
  struct Snapshot {
    int EquippedCar = 0;
    std::array<bool, CarCount> carLocks{};
    int goldAmounts = 0, bestScore = 0;
    bool isMusicing = true, isSounding = true, isVibrate = false, isAccMode = true;
    int CameraMode = 0, wudengCount = 0, protectCount = 0, repairCount = 0;
    int watchAdsCountHasDoneCurrentCar = 0;
    bool WhetherHasRateApp = false;
    int adsCount = 0;
    std::vector<Paiming> scoreHistroy;
    std::string EquippedCarName;
    bool whetherShowDialogeIfLoadFailed = false, whetherAddFreeUnlockCount = false, whetherReAlive = false;
    int pendingVideoCar = -1;
    bool rateRewardOwed = false;
    ControlSettings::Values controls;
    bool operator==(const Snapshot&) const = default;
  };
  static Snapshot snapshot();
  static void restore(const Snapshot& s);
  // restore, and every stored value of the copy written to the store too (a replay's
  // scratch store then reads back what the run read).
  static void restoreAndStore(const Snapshot& s);
};
