// Costs of the saved-data and utility calls the game makes at run ends, in the hall and
// at road resets: a write-through save (one committed SQLite write), the history save and
// read, and the random helpers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/clock.h"
#include "engine/store/settings_store.h"
#include "game/data/game_date.h"
#include "game/shared/math_util.h"

namespace {

namespace fs = std::filesystem;

// Times saved-data calls against a throwaway SQLite file, and two random helpers that need no
// store. A benchmark that saves or reads holds a TempStore for its whole run: it opens the
// process-wide settings store in a folder named by process id, then resets GameDate's state. The
// library may call a benchmark function several times to settle its iteration count, and each call
// sets up and removes its own store.
struct TempStore {
  fs::path dir = fs::temp_directory_path() / ("highway-bench-data-" + std::to_string(getpid()));
  TempStore() {
    fs::create_directories(dir);
    engine::SettingsStore::shared().open((dir / "prefs.sqlite3").string());
    GameDate::resetProcessState();
  }
  ~TempStore() {
    // Close before deleting, so the database is not open while its folder goes.
    engine::SettingsStore::shared().close();
    std::error_code ec;
    // The error_code overload reports a failed delete without throwing out of the destructor.
    fs::remove_all(dir, ec);
  }
};

void BM_SaveGoldAmounts(benchmark::State& state) {
  TempStore store;
  int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(GameDate::saveGoldAmounts(++v));
}
BENCHMARK(BM_SaveGoldAmounts)->Unit(benchmark::kMicrosecond);

void BM_SaveHistoryScoreFullList(benchmark::State& state) {
  TempStore store;
  for (int i = 0; i < GameDate::HistoryMax; ++i) GameDate::saveHistoryScore(1000 - i, "Meteor");
  int v = 0;
  // Scores run 1 to 1999, then 0, and repeat, so they fall both below and above the prefilled
  // ones, which start at 1000 and go down.
  for (auto _ : state) GameDate::saveHistoryScore(++v % 2000, "Dreamer");
}
BENCHMARK(BM_SaveHistoryScoreFullList)->Unit(benchmark::kMicrosecond);

void BM_ReadHistoryScore(benchmark::State& state) {
  TempStore store;
  for (int i = 0; i < GameDate::HistoryMax; ++i) GameDate::saveHistoryScore(1000 - i, "Meteor");
  for (auto _ : state) {
    GameDate::readHistoryScore();
    benchmark::DoNotOptimize(GameDate::scoreHistroy.data());
  }
}
BENCHMARK(BM_ReadHistoryScore)->Unit(benchmark::kMicrosecond);

void BM_InitSecondLaunch(benchmark::State& state) {
  TempStore store;
  // Untimed first launch, so the timed ones find its saved values.
  GameDate::init();
  for (auto _ : state) {
    GameDate::resetProcessState();
    GameDate::init();  // writes car 0's lock once, reads the rest
  }
}
BENCHMARK(BM_InitSecondLaunch)->Unit(benchmark::kMicrosecond);

void BM_GetRandomNumsFiveLanes(benchmark::State& state) {
  int64_t t = 0;
  engine::DateTimeClock::setSource([&t] { return ++t; });
  for (auto _ : state) benchmark::DoNotOptimize(MathUtil::getRandomNums(0, 5, 5));
  // The source captures the local t by reference, so it must be replaced before this function
  // returns.
  engine::DateTimeClock::setSource({});
}
BENCHMARK(BM_GetRandomNumsFiveLanes);

void BM_IsProbalilityTrue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MathUtil::isProbalilityTrue(0.3f));
}
BENCHMARK(BM_IsProbalilityTrue);

}  // namespace
