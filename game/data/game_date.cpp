/*
 * Keeps the game's lasting state in static fields and in step with a shared key-value settings
 * store. At start-up init fills the fields, deciding first whether this is a first launch; later
 * purchases, unlocks and rewards compute their new values mostly from the fields and store them
 * through the save methods, so init has to run before them. A finished run goes through
 * saveHistoryScore, which ranks it and hands the list, the recording and the renumbering of older
 * entries to the store in one call. Snapshots copy the state out and back, and thin wrappers pass
 * requests to the native host when there is one.
 */
#include "game/data/game_date.h"

#include <algorithm>
#include <limits>

#include "engine/platform/engine.h"
#include "engine/store/save_health.h"
#include "engine/store/settings_store.h"
#include "game/data/run_archive.h"
#include "game/data/run_keeper.h"
#include "game/host/callback_args.h"
#include "game/host/native_host.h"
#include "game/shared/coin_total.h"

namespace {

engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

// Stored integers are 32-bit; a wider value (only a damaged store holds one) saturates.
int readInt(std::string_view key, int def) {
  const int64_t v = store().getInt(key, def);
  // The clamp comes before the cast because a plain narrowing would keep only the low bits: a
  // stored 5000000000 reads as 2147483647, not as an unrelated number.
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
// `def` decides only what an absent key means: with 1 it reads true, with 0 false. A stored 2 or
// -1 reads false whatever the default.
bool readFlag(std::string_view key, int def) { return store().getInt(key, def) == 1; }

// Counts (coins, items, games, videos) are never negative: a damaged or edited store that
// holds one reads 0 and the player is told once, in one line for all that init finds.
bool g_collectNotes = false;
// Notes still waiting to be shown; flushNegativeNotes empties this list.
std::vector<std::string> g_negativeNotes;
// Keys already reported. It outlives the flush, so a key that is read again and again is reported
// once until resetProcessState clears it.
std::vector<std::string> g_negativeTold;
// Joins the waiting notes into one notice, for example "Trivox_gold -5, Trivox_adsCount -2"
// between the brackets. With nothing waiting it stays silent, so init can call it unconditionally.
void flushNegativeNotes() {
  if (g_negativeNotes.empty()) return;
  std::string line = "the save held negative counts (";
  for (size_t i = 0; i < g_negativeNotes.size(); ++i) line += (i ? ", " : "") + g_negativeNotes[i];
  engine::SaveHealth::notice(line + "); they count as 0");
  g_negativeNotes.clear();
}
// A stored -5 is returned as 0, but the store itself is not corrected here: it keeps -5 until the
// matching save method writes a new value.
int readCount(std::string_view key) {
  const int v = readInt(key, 0);
  if (v >= 0) return v;
  if (std::find(g_negativeTold.begin(), g_negativeTold.end(), key) == g_negativeTold.end()) {
    g_negativeTold.emplace_back(key);
    g_negativeNotes.push_back(std::string(key) + " " + std::to_string(v));
    // While init runs the note waits for init's own flush; at other times nobody would flush it
    // later, so it goes out at once.
    if (!g_collectNotes) flushNegativeNotes();
  }
  return 0;
}
void writeInt(std::string_view key, int v) { store().setInt(key, v); }
void writeFlag(std::string_view key, bool v) { store().setInt(key, v ? 1 : 0); }

// Guards the indexes that callers pass in before they reach the per-car arrays or become part of a
// key; 0 to 7 pass.
bool validCar(int index) { return index >= 0 && index < GameDate::CarCount; }

}  // namespace

// The index is appended in decimal, so car 3 has the key "Trivox_lock3". There is no range check
// here; callers check the index or loop over the valid ones.
std::string GameDate::lockKey(int index) { return std::string(kLockPrefix) + std::to_string(index); }
std::string GameDate::watchAdsKey(int index) { return std::string(kWatchAdsPrefix) + std::to_string(index); }

// Changes memory only, never the store. Setting readHistroyScoreOnce again matters: without it the
// next init would leave the score list empty instead of reading it.
void GameDate::resetProcessState() {
  EquippedCar = 0;
  carLocks.fill(false);
  goldAmounts = bestScore = 0;
  isMusicing = isSounding = true;
  isVibrate = false;
  isAccMode = true;
  CameraMode = wudengCount = protectCount = repairCount = 0;
  firstLoading = false;
  watchAdsCountHasDoneCurrentCar = 0;
  WhetherHasRateApp = false;
  adsCount = 0;
  scoreHistroy.clear();
  WatchAdsCountRequireCurrentCar.fill(0);
  androidPlatform = iosPlatform = false;
  readHistroyScoreOnce = true;
  EquippedCarName.clear();
  rateRewardOwed = false;
  loaded = false;
  g_negativeNotes.clear();
  g_negativeTold.clear();
  clearPendingVideoFlags();
  ControlSettings::resetProcessState();
}

// The order of the steps matters. The first-launch check precedes the writes, because a stored
// game value makes a save count as played, and the reads that follow pick up the starting items
// just written.
void GameDate::init() {
  g_collectNotes = true;
  isAndroidPlatform();
  isIOSPlatform();
  // A second init in the same process skips this and keeps the list already in memory.
  if (readHistroyScoreOnce) {
    readHistoryScore();
    readHistroyScoreOnce = false;
  }
  readFirstLoading();
  if (firstLoading) {
    internalGoogleGetInstallReferrer();
    savewudengCount(4);
    saveprotectCount(4);
    saverepairCount(3);
    saveGoldAmounts(0);
    saveFirstLoading(false);
  }
  readadsCount();
  readEquippedCar();
  readWatchAdsCountRequireCurrentCar();
  readGoldAmounts();
  readBestScore();
  readMusic();
  readSound();
  // The vibration setting is restored too, so that switching it off survives a restart.
  readVibrate();
  readControlMode();
  readCameraMode();
  readwudengCount();
  readprotectCount();
  readrepairCount();
  // Has to precede readCarLocks: an absent lock key reads as locked, so on a new save car 0 would
  // otherwise start locked and leave the player without a car.
  unlockCar(0);
  readCarLocks();
  readRateApp();
  // A rate reward whose wait was cut short by the end of the last process is paid now.
  readRateRewardOwed();
  // Has to follow readGoldAmounts, since the payment adds to the goldAmounts field and stores the
  // sum. Run earlier, it would add to 0 and overwrite the player's coins.
  payRateReward();
  ControlSettings::load();
  g_collectNotes = false;
  flushNegativeNotes();
  loaded = true;
}

// --- reads and saves ---

int GameDate::readEquippedCar() { return EquippedCar = readInt(kEquippedCar, 0); }
int GameDate::saveEquippedCar(int v) { writeInt(kEquippedCar, EquippedCar = v); return EquippedCar; }

const std::array<bool, GameDate::CarCount>& GameDate::readCarLocks() {
  // The default of 1 means that a car without a stored lock is locked.
  for (int i = 0; i < CarCount; ++i) carLocks[i] = readFlag(lockKey(i), 1);
  return carLocks;
}

void GameDate::unlockCar(int index) {
  if (!validCar(index)) return;
  carLocks[index] = false;
  writeFlag(lockKey(index), false);
}

void GameDate::saveCarLocks() {
  for (int i = 0; i < CarCount; ++i) writeFlag(lockKey(i), carLocks[i]);
}

int GameDate::readGoldAmounts() { return goldAmounts = readCount(kGold); }
// The assignment inside the argument gives the field and the store the same value. Nothing is
// clamped here, so callers pass a value already checked or saturated; the other save methods
// follow the same pattern.
int GameDate::saveGoldAmounts(int v) { writeInt(kGold, goldAmounts = v); return goldAmounts; }
int GameDate::readBestScore() { return bestScore = readCount(kBestScore); }
int GameDate::saveBestScore(int v) { writeInt(kBestScore, bestScore = v); return bestScore; }
bool GameDate::readMusic() { return isMusicing = readFlag(kMusic, 1); }
bool GameDate::saveMusic(bool v) { writeFlag(kMusic, isMusicing = v); return isMusicing; }
bool GameDate::readSound() { return isSounding = readFlag(kSound, 1); }
bool GameDate::saveSound(bool v) { writeFlag(kSound, isSounding = v); return isSounding; }
bool GameDate::readVibrate() { return isVibrate = readFlag(kVibrate, 1); }
bool GameDate::saveVibrate(bool v) { writeFlag(kVibrate, isVibrate = v); return isVibrate; }
// An absent key selects buttons, although the field says tilt until this read has run.
bool GameDate::readControlMode() { return isAccMode = readFlag(kControlMode, 0); }
bool GameDate::saveControlMode(bool v) { writeFlag(kControlMode, isAccMode = v); return isAccMode; }
// An absent key gives 2, while the field holds 0 until this read has run.
int GameDate::readCameraMode() { return CameraMode = readInt(kCameraMode, 2); }
int GameDate::saveCameraMode(int v) { writeInt(kCameraMode, CameraMode = v); return CameraMode; }
int GameDate::readwudengCount() { return wudengCount = readCount(kWudengCount); }
int GameDate::savewudengCount(int v) { writeInt(kWudengCount, wudengCount = v); return wudengCount; }
int GameDate::readprotectCount() { return protectCount = readCount(kProtectCount); }
int GameDate::saveprotectCount(int v) { writeInt(kProtectCount, protectCount = v); return protectCount; }
int GameDate::readrepairCount() { return repairCount = readCount(kRepairCount); }
int GameDate::saverepairCount(int v) { writeInt(kRepairCount, repairCount = v); return repairCount; }

// Inverted on purpose: an absent key (0) is the first launch; init then stores 1. A save
// that holds any other of the game's values has been played, whatever its flag holds
// (damaged, NULL, a blob, lost): taking it for a first launch would write the starting
// coins and items over the player's own.
bool GameDate::readFirstLoading() {
  firstLoading = readInt(kFirstLoading, 0) == 0 && !store().hasOtherKey(kKeyPrefix, kFirstLoading);
  return firstLoading;
}
bool GameDate::saveFirstLoading(bool v) {
  firstLoading = v;
  writeInt(kFirstLoading, v ? 0 : 1);
  return firstLoading;
}

int GameDate::readWatchAdsCountHasDoneCurrentCar(int index) {
  if (!validCar(index)) return 0;
  // For a valid car the shared field is overwritten as well, so reading one car's count replaces
  // the count of the car touched before.
  return watchAdsCountHasDoneCurrentCar = readCount(watchAdsKey(index));
}

void GameDate::saveWatchAdsCountHasDoneCurrentCar(int index) {
  if (!validCar(index)) return;
  watchAdsCountHasDoneCurrentCar = coins::addSaturating(readCount(watchAdsKey(index)), 1);
  writeInt(watchAdsKey(index), watchAdsCountHasDoneCurrentCar);
}

bool GameDate::readRateApp() { return WhetherHasRateApp = readFlag(kRateApp, 0); }
bool GameDate::saveRateApp(bool v) { writeFlag(kRateApp, WhetherHasRateApp = v); return WhetherHasRateApp; }
int GameDate::readadsCount() { return adsCount = readCount(kAdsCount); }
int GameDate::saveadsCount(int v) { writeInt(kAdsCount, adsCount = v); return adsCount; }

// Copies the constant table into the field that addUnlockVideo compares against. Until this has
// run every requirement is 0, and a locked car would open at its first video.
void GameDate::readWatchAdsCountRequireCurrentCar() {
  for (int i = 0; i < CarCount; ++i) WatchAdsCountRequireCurrentCar[i] = sceneAdsCountNeed[i];
}

bool GameDate::isAndroidPlatform() {
  auto* eng = engine::Engine::current();
  // Without a current engine the platform is unknown and the flag becomes false.
  return androidPlatform = eng && eng->input().platform == engine::PlatformKind::Android;
}

bool GameDate::isIOSPlatform() {
  auto* eng = engine::Engine::current();
  return iosPlatform = eng && eng->input().platform == engine::PlatformKind::IPhone;
}

// --- score history ---

void GameDate::sortHistory(std::vector<Paiming>& list, size_t places) {
  const size_t n = list.size();
  // Writing the bound as i + 1 < n keeps an empty list out of the loop, where n - 1 would wrap
  // round to a huge unsigned number. Equal scores are not swapped with each other but can still
  // trade places: A 5, B 5, C 9 becomes C, B, A, because C is exchanged with A over B's head.
  for (size_t i = 0; i + 1 < n && i < places; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (list[i].Score < list[j].Score) std::swap(list[i], list[j]);
}

// parseHistory reads this text back unchanged only if the names hold neither ',' nor ';', since
// nothing is escaped. An empty list gives an empty text.
std::string GameDate::historyText(const std::vector<Paiming>& list) {
  std::string text;
  for (const auto& e : list) {
    text += std::to_string(e.Score);
    text += ',';
    text += e.CarName;
    text += ';';
  }
  return text;
}

std::vector<Paiming> GameDate::parseHistory(std::string_view text) {
  std::vector<Paiming> list;
  // Every ";"-separated piece that is "<decimal score>,<name>" is an entry; anything else
  // (a piece without ",", a score that is not an integer, a missing final ";") costs
  // only that piece, never the entries around it.
  size_t pos = 0;
  // For "1520,Meteor;800,Dreamer;" the pieces end at 11 and 23, then pos is 24, the length of the
  // text. That last pass sees an empty piece without a comma, skips it and moves pos to 25, which
  // ends the loop.
  while (pos <= text.size()) {
    size_t semi = text.find(';', pos);
    if (semi == std::string_view::npos) semi = text.size();
    std::string_view piece = text.substr(pos, semi - pos);
    // Moves on before the checks below, so that a `continue` on a bad piece cannot repeat the same
    // piece for ever.
    pos = semi + 1;
    const size_t comma = piece.find(',');
    if (comma == std::string_view::npos) continue;
    auto score = callback_args::parseInt(piece.substr(0, comma));
    if (!score) continue;
    std::string_view name = piece.substr(comma + 1);
    // The name ends at a second comma if there is one: "900,Meteor,x" gives the name Meteor.
    name = name.substr(0, name.find(','));
    list.push_back({*score, std::string(name)});
  }
  // A valid text is already in this order; a damaged one gets it back, so entry 0 is the best.
  sortHistory(list, HistoryMax);
  if (list.size() > static_cast<size_t>(HistoryMax)) list.resize(HistoryMax);
  return list;
}

void GameDate::readHistoryScore() {
  scoreHistroy = parseHistory(store().getString(kScoreHistory, ""));
}

void GameDate::saveHistoryScore(int score, std::string_view carName, int coins) {
  // The new entry goes to the end, at index n - 1. The code below recognises it by that index, and
  // n is at least 1 from here on.
  scoreHistroy.push_back({score, std::string(carName)});
  // The same exchange sort on a list of places, so that every entry's new place is known
  // (equal scores may swap): the recordings follow their entries in the same write.
  const size_t n = scoreHistroy.size();
  // order[k] will hold the old index of the entry that belongs at place k; the entries themselves
  // stay put until the sort is done.
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (scoreHistroy[order[i]].Score < scoreHistroy[order[j]].Score) std::swap(order[i], order[j]);
  std::vector<Paiming> sorted;
  sorted.reserve(n);
  // One slot for each entry that was there before; the new one is tracked in `place` instead.
  std::vector<int> moves(n - 1, -1);  // old place -> new place; -1: out of the ten
  int place = -1;
  // With 900, 500, 300 in the list and a new 600, order ends as 0, 3, 1, 2. That gives place 1 for
  // the new run and moves of 0, 2, 3: the 900 stays, the 500 and the 300 each go down one.
  for (size_t k = 0; k < n; ++k) {
    const int to = k < static_cast<size_t>(HistoryMax) ? static_cast<int>(k) : -1;
    if (order[k] == n - 1) place = to;
    else moves[order[k]] = to;
    // Moving the entry out is fine because order holds each old index exactly once, so no entry is
    // read again afterwards.
    sorted.push_back(std::move(scoreHistroy[order[k]]));
  }
  scoreHistroy = std::move(sorted);
  if (scoreHistroy.size() > static_cast<size_t>(HistoryMax)) scoreHistroy.resize(HistoryMax);

  // Asked for even when the entry is not among the ten: the run is over either way.
  std::string recording = RunArchive::current ? RunArchive::current->takeFinishedRun(score, carName) : std::string();
  // An online board may keep the run whatever its place among the ten (it may hold the
  // best coin count with a low score).
  std::vector<engine::SettingsStore::Statement> alongside;
  // The default coins of -1 means the count is unknown, and then the keeper is not asked. A
  // non-empty recording can only have come from the archive, so RunArchive::current needs no
  // second check here or below.
  if (RunKeeper::current && coins >= 0 && !recording.empty())
    alongside = RunKeeper::current->keepFinishedRun(coins, score, carName, recording, RunArchive::current->formatVersion());
  engine::SettingsStore::StoredRun run;
  if (!recording.empty() && place >= 0) {
    run.place = place;
    run.version = RunArchive::current->formatVersion();
    // Gives the text away, so this has to stay after the keeper's call above, which still reads
    // the recording.
    run.data = std::move(recording);
  }
  // A null run tells the store that there is no recording to keep with this list: either none was
  // taken or the run missed the ten.
  store().setStringWithRuns(kScoreHistory, historyText(scoreHistroy), moves, run.data.empty() ? nullptr : &run, alongside);
}

// A value added to the state needs a line here, in the Snapshot struct and in restore, and one in
// restoreAndStore if it is stored. Otherwise a replay could leave its own value behind.
GameDate::Snapshot GameDate::snapshot() {
  Snapshot s;
  s.EquippedCar = EquippedCar;
  s.carLocks = carLocks;
  s.goldAmounts = goldAmounts;
  s.bestScore = bestScore;
  s.isMusicing = isMusicing;
  s.isSounding = isSounding;
  s.isVibrate = isVibrate;
  s.isAccMode = isAccMode;
  s.CameraMode = CameraMode;
  s.wudengCount = wudengCount;
  s.protectCount = protectCount;
  s.repairCount = repairCount;
  s.watchAdsCountHasDoneCurrentCar = watchAdsCountHasDoneCurrentCar;
  s.WhetherHasRateApp = WhetherHasRateApp;
  s.adsCount = adsCount;
  s.scoreHistroy = scoreHistroy;
  s.EquippedCarName = EquippedCarName;
  s.whetherShowDialogeIfLoadFailed = whetherShowDialogeIfLoadFailed;
  s.whetherAddFreeUnlockCount = whetherAddFreeUnlockCount;
  s.whetherReAlive = whetherReAlive;
  s.pendingVideoCar = pendingVideoCar;
  s.rateRewardOwed = rateRewardOwed;
  s.controls = ControlSettings::values();
  return s;
}

// Sets memory only. Methods that read the store first, such as payRateReward, still see what the
// store holds.
void GameDate::restore(const Snapshot& s) {
  EquippedCar = s.EquippedCar;
  carLocks = s.carLocks;
  goldAmounts = s.goldAmounts;
  bestScore = s.bestScore;
  isMusicing = s.isMusicing;
  isSounding = s.isSounding;
  isVibrate = s.isVibrate;
  isAccMode = s.isAccMode;
  CameraMode = s.CameraMode;
  wudengCount = s.wudengCount;
  protectCount = s.protectCount;
  repairCount = s.repairCount;
  watchAdsCountHasDoneCurrentCar = s.watchAdsCountHasDoneCurrentCar;
  WhetherHasRateApp = s.WhetherHasRateApp;
  adsCount = s.adsCount;
  scoreHistroy = s.scoreHistroy;
  EquippedCarName = s.EquippedCarName;
  whetherShowDialogeIfLoadFailed = s.whetherShowDialogeIfLoadFailed;
  whetherAddFreeUnlockCount = s.whetherAddFreeUnlockCount;
  whetherReAlive = s.whetherReAlive;
  pendingVideoCar = s.pendingVideoCar;
  rateRewardOwed = s.rateRewardOwed;
  ControlSettings::restore(s.controls);
}

void GameDate::restoreAndStore(const Snapshot& s) {
  restore(s);
  saveEquippedCar(EquippedCar);
  saveCarLocks();
  saveGoldAmounts(goldAmounts);
  saveBestScore(bestScore);
  saveMusic(isMusicing);
  saveSound(isSounding);
  saveVibrate(isVibrate);
  saveControlMode(isAccMode);
  saveCameraMode(CameraMode);
  savewudengCount(wudengCount);
  saveprotectCount(protectCount);
  saverepairCount(repairCount);
  saveRateApp(WhetherHasRateApp);
  saveadsCount(adsCount);
  saveRateRewardOwed(rateRewardOwed);
  // Written directly, because saveHistoryScore would add another entry and take a finished run
  // from the archive.
  store().setString(kScoreHistory, historyText(scoreHistroy));
  ControlSettings::restoreAndStore(s.controls);
}

// --- native host ---

void GameDate::internalShowVedioAds() {
  if (auto* h = NativeHost::current()) h->internalShowVedioAds();
}
void GameDate::internalShowApp() {
  if (auto* h = NativeHost::current()) h->internalShowApp();
}
void GameDate::internalMoreApp() {
  if (auto* h = NativeHost::current()) h->internalMoreApp();
}
void GameDate::internalShowDialoge(std::string_view message) {
  if (auto* h = NativeHost::current()) h->internalShowDialoge(message);
}
void GameDate::internalVibrate() {
  if (!isVibrate) return;
  if (auto* h = NativeHost::current()) h->internalVibrate();
}
void GameDate::internalEscapseCanWork(std::string_view flag) {
  if (auto* h = NativeHost::current()) h->internalEscapseCanWork(flag);
}
void GameDate::internalUpdateLeaderBoard(const std::vector<int>& boardAndScore) {
  if (auto* h = NativeHost::current()) h->internalUpdateLeaderBoard(boardAndScore);
}
void GameDate::internalGoogleGetInstallReferrer() {
  if (auto* h = NativeHost::current()) h->internalGoogleGetInstallReferrer();
}

void GameDate::clearPendingVideoFlags() {
  whetherShowDialogeIfLoadFailed = false;
  whetherAddFreeUnlockCount = false;
  whetherReAlive = false;
  pendingVideoCar = -1;
}

// Only records what the video is for; the video itself is asked for separately through
// internalShowVedioAds.
void GameDate::requestUnlockVideo(int car) {
  whetherAddFreeUnlockCount = true;
  whetherShowDialogeIfLoadFailed = true;
  pendingVideoCar = car;
}

void GameDate::requestRepairVideo() {
  whetherReAlive = true;
  whetherShowDialogeIfLoadFailed = true;
}

int GameDate::addRepairFromVideo() { return saverepairCount(coins::addSaturating(repairCount, 1)); }

// --- the car the race drives ---

int GameDate::drivenCarIndex() { return validCar(EquippedCar) ? EquippedCar : 0; }

// --- guarded changes of the saved counters ---

int GameDate::addGold(int amount) { return saveGoldAmounts(coins::addSaturating(goldAmounts, amount)); }

bool GameDate::spendGold(int price) {
  // A negative price is refused because subtracting it would add coins. With 300 coins a price of
  // 500 fails and a price of 300 leaves 0.
  if (price < 0 || goldAmounts < price) return false;
  saveGoldAmounts(goldAmounts - price);
  return true;
}

void GameDate::unlockAndEquip(int index) {
  if (!validCar(index)) return;
  unlockCar(index);
  // Writes all eight locks from the fields, so carLocks must have been read before: its starting
  // state is all false, which would store every car as unlocked.
  saveCarLocks();
  saveEquippedCar(index);
}

bool GameDate::unlockCarWithCoins(int index, int price) {
  // Every condition is tested before the first write, so a refusal leaves both fields and store as
  // they were.
  if (!validCar(index) || !carLocks[index] || price < 0 || goldAmounts < price) return false;
  unlockAndEquip(index);
  // The car is stored before the coins are taken, so a process that ends in between leaves the
  // player with the car and the coins, not with a payment for nothing.
  saveGoldAmounts(goldAmounts - price);
  return true;
}

// Car 1 needs 5 videos: with 4 stored, this one makes 5 and the car is unlocked and equipped. For
// a car already unlocked the count still rises, but `unlocked` stays false and the equipped car
// does not change. An invalid index returns zeros.
GameDate::VideoCount GameDate::addUnlockVideo(int index) {
  VideoCount r;
  if (!validCar(index)) return r;
  saveWatchAdsCountHasDoneCurrentCar(index);
  r.count = watchAdsCountHasDoneCurrentCar;
  r.needed = WatchAdsCountRequireCurrentCar[index];
  if (carLocks[index] && r.count >= r.needed) {
    unlockAndEquip(index);
    r.unlocked = true;
  }
  return r;
}

int GameDate::itemCount(Item item) {
  switch (item) {
    case Item::Fog: return wudengCount;
    case Item::Protect: return protectCount;
    case Item::Repair: return repairCount;
  }
  return 0;
}

bool GameDate::buyItem(Item item, int price) {
  if (price < 0 || goldAmounts < price) return false;
  // At the top of the int range the count stays where it is, yet the purchase still goes through
  // and the coins are taken.
  const int next = coins::addSaturating(itemCount(item), 1);
  switch (item) {
    case Item::Fog: savewudengCount(next); break;
    case Item::Protect: saveprotectCount(next); break;
    case Item::Repair: saverepairCount(next); break;
  }
  saveGoldAmounts(goldAmounts - price);
  return true;
}

// --- the rate reward ---

bool GameDate::readRateRewardOwed() { return rateRewardOwed = readFlag(kRateRewardOwed, 0); }
bool GameDate::saveRateRewardOwed(bool owed) { writeFlag(kRateRewardOwed, rateRewardOwed = owed); return rateRewardOwed; }

bool GameDate::grantRateReward() {
  // The field alone can answer; only when it is false is the store asked, which also refreshes the
  // field.
  if (WhetherHasRateApp || readRateApp()) return false;
  // Owed first: a process that ends between the two writes still pays at its next start.
  saveRateRewardOwed(true);
  saveRateApp(true);
  return true;
}

bool GameDate::payRateReward() {
  // The store decides: the race's dialog records the debt there too.
  if (!readRateRewardOwed()) return false;
  // Coins first, then the debt: an end between the two writes pays twice rather than never.
  addGold(kRateReward);
  // Clearing the stored debt is what limits the payment to once: 2500 coins become 12500, and the
  // next call finds nothing owed and returns false.
  saveRateRewardOwed(false);
  return true;
}
