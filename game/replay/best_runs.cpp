// The save's table of best-run recordings, read for the records window and the replayer.
#include "game/replay/best_runs.h"

#include <iostream>
#include <set>

#include "engine/store/settings_store.h"
#include "game/data/game_date.h"
#include "game/race/run_start_listener.h"
#include "game/replay/run_recorder.h"
#include "game/replay/run_replayer.h"
#include "game/ui/hall/car_table.h"
#include "game/ui/hall/run_library.h"

namespace replay {

namespace {

// Each refused row is told once per process, not at every look at the records window.
void tellOnce(int place, const std::string& why) {
  // Keyed by row and reason together, so a row refused later for a different reason is told again.
  static std::set<std::pair<int, std::string>> told;
  if (told.insert({place, why}).second) std::cerr << "highway: the recording of record " << place + 1 << " cannot be played: " << why << "\n";
}

// The first bytes of each stored run are read to list it: its header says whose run it is.
constexpr size_t kHeadBytes = 16 * 1024;

bool belongsToRow(int place, const RunRecording& run, std::string& why) {
  const auto& list = GameDate::scoreHistroy;
  if (place < 0 || place >= static_cast<int>(list.size()) || list[place].Score != run.score || list[place].CarName != run.car) {
    why = "it belongs to another run than the one on record";
    return false;
  }
  return true;
}

std::optional<RunRecording> check(const engine::SettingsStore::StoredRun& row, std::string& why) {
  if (row.size > kMaxRecordingBytes) {
    why = "the recording is larger than any this game writes (" + std::to_string(row.size) + " bytes)";
    return std::nullopt;
  }
  auto run = decode(row.data, row.version, why);
  if (!run || !belongsToRow(row.place, *run, why)) return std::nullopt;
  return run;
}

// Whether the row can be offered, from its header alone (the whole recording is read only
// when the header does not fit the first bytes); the header read goes to `head`.
bool listable(const engine::SettingsStore::StoredRun& row, std::string& why, RunRecording& head) {
  HeaderRead h = readHeader(row.data, row.size, row.version, head, why);
  if (h == HeaderRead::NeedMore) {
    auto whole = engine::SettingsStore::shared().storedRun(row.place);
    if (!whole) return false;
    h = readHeader(whole->data, whole->size, whole->version, head, why);
  }
  return h == HeaderRead::Ok && belongsToRow(row.place, head, why);
}

class Library : public RunLibrary {
 public:
  std::vector<bool> playableRows() override { return replay::playableRows(); }
  std::vector<std::string> rowCars() override { return replay::rowCars(); }
  bool prepareWatching(int place) override {
    std::string why;
    auto run = loadBestRun(place, why);
    if (!run) {
      tellOnce(place, why);
      return false;
    }
    return RunReplayer::shared().prepare(std::move(*run), true);
  }
};

class StartListener : public RunStartListener {
 public:
  void beforeRunStart(bool restart) override { RunRecorder::shared().beforeStart(restart); }
  void afterRunStart() override { RunRecorder::shared().afterStart(); }
};

}  // namespace

std::vector<bool> playableRows() {
  std::vector<bool> rows(GameDate::scoreHistroy.size(), false);
  for (const auto& row : engine::SettingsStore::shared().storedRuns(kHeadBytes)) {
    if (row.place < 0 || row.place >= static_cast<int>(rows.size())) continue;
    std::string why;
    RunRecording head;
    if (listable(row, why, head)) rows[row.place] = true;
    else tellOnce(row.place, why);
  }
  return rows;
}

std::vector<std::string> rowCars() {
  std::vector<std::string> cars(GameDate::scoreHistroy.size());
  for (const auto& row : engine::SettingsStore::shared().storedRuns(kHeadBytes)) {
    if (row.place < 0 || row.place >= static_cast<int>(cars.size())) continue;
    std::string why;
    RunRecording head;
    // A run with no car name on record was driven before the garage showed a car in its
    // session: with the car the session began with. A row not offered is told by
    // playableRows.
    if (listable(row, why, head))
      cars[row.place] = head.car.empty() ? std::string(car_table::name(head.start.saved.EquippedCar)) : head.car;
  }
  return cars;
}

std::optional<RunRecording> loadBestRun(int place, std::string& why) {
  if (auto row = engine::SettingsStore::shared().storedRun(place)) return check(*row, why);
  why = place < static_cast<int>(GameDate::scoreHistroy.size()) ? "no recording is stored for it" : "there is no such record";
  return std::nullopt;
}

RunLibrary& library() {
  static Library l;
  return l;
}

void listenToRunStarts() {
  // Static because RunStartListener::current keeps a bare pointer to it after this function
  // returns.
  static StartListener listener;
  RunStartListener::current = &listener;
  RunLibrary::current = &library();
  RunRecorder::shared();  // the score history reaches it from now on
}

}  // namespace replay
