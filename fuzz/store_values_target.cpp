/*
 * Writes one fuzzed value, in any SQLite type, straight into the settings file, then runs the
 * game's own loading and saving over it and aborts if an invariant breaks. A second, raw
 * connection does the writing, while the game reads through the shared store. Both stay open for
 * the whole process and rows are not cleared between inputs, so an input also meets what earlier
 * ones left behind.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/store/settings_store.h"
#include "fuzz/fuzz_targets.h"
#include "game/data/game_date.h"

namespace fuzz {

namespace {

// Every key the game reads, so that most inputs land where a value is decoded.
std::string gameKey(uint8_t pick) {
  static const std::string_view fixed[] = {
      GameDate::kEquippedCar, GameDate::kGold,         GameDate::kBestScore,    GameDate::kMusic,      GameDate::kSound,
      GameDate::kVibrate,     GameDate::kControlMode,  GameDate::kCameraMode,   GameDate::kWudengCount, GameDate::kProtectCount,
      GameDate::kRepairCount, GameDate::kFirstLoading, GameDate::kRateApp,      GameDate::kAdsCount,   GameDate::kScoreHistory,
      ControlSettings::kTiltSensitivity, ControlSettings::kTiltNeutral, ControlSettings::kLaneTaps,
      ControlSettings::kLeftHanded, ControlSettings::kResumeCountdown};
  // With the 20 keys above, picks 0 to 19 take a fixed key and pick 20 becomes lockKey(0); picks
  // past the lock keys wrap around the cars.
  constexpr size_t n = sizeof fixed / sizeof fixed[0];
  if (pick < n) return std::string(fixed[pick]);
  if (pick < n + GameDate::CarCount) return GameDate::lockKey(pick - static_cast<int>(n));
  return GameDate::watchAdsKey(pick % GameDate::CarCount);
}

struct Files {
  std::string path;
  sqlite3* raw = nullptr;  // writes values the game never would
  Files() {
    // tmpfs when there is one: the store syncs every write.
    std::filesystem::path dir = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    path = (dir / ("highway-fuzz-store-" + std::to_string(::getpid()) + ".sqlite3")).string();
    // The store opens first: nothing here creates the prefs table that the raw connection inserts
    // into.
    engine::SettingsStore::shared().open(path);
    sqlite3_open(path.c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // The exit handler is a plain function pointer and can't capture, so the path sits in a
    // static. It is constructed before the handler is registered, and so is destroyed only after
    // the handler has run.
    static std::string removeAtExit;
    removeAtExit = path;
    std::atexit([] {
      for (const char* suffix : {"", "-wal", "-shm"}) std::remove((removeAtExit + suffix).c_str());
    });
  }
};

}  // namespace

int storeValues(const uint8_t* data, size_t size) {
  // Built before the size check, so even an empty input sets up the files.
  static Files files;
  if (size < 2) return 0;
  const std::string key = gameKey(data[0]);
  std::string_view value(reinterpret_cast<const char*>(data + 2), size - 2);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(files.raw, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  // The remainder picks the SQLite type whatever the key normally holds: a byte of 7 gives 2, an
  // integer.
  switch (data[1] % 5) {
    case 0: sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
    case 1: sqlite3_bind_blob(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
    case 2: {
      int64_t v = 0;
      // Big-endian: bytes 01 02 give 258. Only a full eight bytes can set the sign bit and make
      // the value negative.
      for (size_t i = 0; i < value.size() && i < 8; ++i) v = v << 8 | static_cast<uint8_t>(value[i]);
      sqlite3_bind_int64(st, 2, v);
      break;
    }
    case 3: {
      double v = 0;
      // A short value fills only the first bytes and leaves the rest zero. SQLite stores a NaN as
      // NULL.
      std::memcpy(&v, value.data(), std::min(value.size(), sizeof v));
      sqlite3_bind_double(st, 2, v);
      break;
    }
    default: sqlite3_bind_null(st, 2); break;
  }
  sqlite3_step(st);
  sqlite3_finalize(st);

  // A store that holds the game's values has been played: start-up loads its counts and
  // never writes the first launch's over them, whatever the flag holds.
  auto& store = engine::SettingsStore::shared();
  // Taken before init(), as are the two counts below, because init() may itself write to the
  // store.
  const bool played = store.hasOtherKey(GameDate::kKeyPrefix, GameDate::kFirstLoading);
  auto count = [&](std::string_view k) {
    // Clamped before narrowing: -5 counts as 0, and anything above INT32_MAX as INT32_MAX.
    return static_cast<int>(std::clamp<int64_t>(store.getInt(k, 0), 0, INT32_MAX));
  };
  const int repairs = count(GameDate::kRepairCount), shields = count(GameDate::kProtectCount);
  // The game's values are static and outlive an input, so they are reset before init() loads them
  // again.
  GameDate::resetProcessState();
  GameDate::init();
  if (played) {
    require(GameDate::repairCount == repairs && GameDate::protectCount == shields, "a played save was given the first launch's items");
  }
  require(GameDate::goldAmounts >= 0 && GameDate::bestScore >= 0 && GameDate::wudengCount >= 0 && GameDate::protectCount >= 0 &&
              GameDate::repairCount >= 0 && GameDate::adsCount >= 0,
          "a negative count was loaded");
  require(ControlSettings::tiltSensitivity >= 0 && ControlSettings::tiltSensitivity < ControlSettings::kSensitivitySteps &&
              std::abs(ControlSettings::tiltNeutral) <= ControlSettings::kMaxNeutral,
          "a control setting out of its range was loaded");
  GameDate::readHistoryScore();
  require(GameDate::scoreHistroy.size() <= static_cast<size_t>(GameDate::HistoryMax), "more than ten history entries");
  // The result is dropped; the call only has to survive whatever is stored.
  for (int i = 0; i < GameDate::CarCount; ++i) GameDate::readWatchAdsCountHasDoneCurrentCar(i);
  auto& s = store;
  (void)s.getInt(key, -1);
  (void)s.getString(key, "default");
  require(s.hasKey(key), "a stored key is not there");
  // Whatever was stored, the game's own writes go on working.
  GameDate::saveGoldAmounts(GameDate::goldAmounts);
  // The input's length serves as the score, so it varies between inputs.
  GameDate::saveHistoryScore(static_cast<int>(size), "Fuzz");
  require(!GameDate::scoreHistroy.empty(), "a saved history entry is missing");
  return 0;
}

}  // namespace fuzz
