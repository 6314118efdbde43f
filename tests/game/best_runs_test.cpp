// The recordings of the ten best runs beside the score history: they follow their
// entries through inserts, reorderings and drop-outs in one write, and a damaged or
// unknown recording is refused (its row stays, without a play button) and never crashes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "game/data/run_archive.h"
#include "game/replay/best_runs.h"
#include "game/replay/run_recording.h"
#include "support/hall_fixture.h"
#include "support/temp_store.h"

namespace {

// Hands out the recording of each run as the history asks for it; a run marked as not
// recorded gives none.
class FakeArchive : public RunArchive {
 public:
  std::string takeFinishedRun(int score, std::string_view car) override {
    if (!nextRecorded) return {};
    return recordingFor(score, car, sessionCar);
  }
  int formatVersion() const override { return replay::kVersion; }
  // A real, decodable recording of a one-frame session with that entry.
  static std::string recordingFor(int score, std::string_view car, int sessionCar = 0) {
    replay::RunRecording r;
    r.score = score;
    r.car = std::string(car);
    r.start.saved.EquippedCar = sessionCar;
    r.frameCount = 1;
    r.stream.push_back(static_cast<char>(replay::Item::End));
    return replay::encode(r);
  }
  bool nextRecorded = true;
  int sessionCar = 0;  // the car the recorded session began with
};

class ArchiveScope {
 public:
  explicit ArchiveScope(RunArchive* a) : was_(RunArchive::current) { RunArchive::current = a; }
  ~ArchiveScope() { RunArchive::current = was_; }

 private:
  RunArchive* was_;
};

// Each place's recording, decoded to the entry it belongs to ("score car"), or "bad".
std::map<int, std::string> storedEntries() {
  std::map<int, std::string> out;
  for (const auto& row : engine::SettingsStore::shared().storedRuns()) {
    std::string why;
    auto run = replay::decode(row.data, row.version, why);
    out[row.place] = run ? std::to_string(run->score) + " " + run->car : "bad";
  }
  return out;
}

struct Insert {
  int score;
  const char* car;
  bool recorded = true;
};

struct TableCase {
  const char* name;
  std::vector<Insert> inserts;
  std::vector<std::string> history;     // "score car", best first
  std::map<int, std::string> recordings;  // place -> entry
};

TEST(BestRunsTable, RecordingsFollowTheirEntries) {
  const std::vector<Insert> tenDown = {{100, "a"}, {90, "b"}, {80, "c"}, {70, "d"}, {60, "e"},
                                       {50, "f"},  {40, "g"}, {30, "h"}, {20, "i"}, {10, "j"}};
  auto withTen = [&](std::vector<Insert> more) {
    std::vector<Insert> all = tenDown;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const TableCase cases[] = {
      {"a new best moves every recording down one", {{5, "a"}, {3, "b"}, {9, "c"}},
       {"9 c", "5 a", "3 b"}, {{0, "9 c"}, {1, "5 a"}, {2, "3 b"}}},
      {"a run without a recording leaves a gap that moves with it", {{5, "a"}, {7, "b", false}, {6, "c"}},
       {"7 b", "6 c", "5 a"}, {{1, "6 c"}, {2, "5 a"}}},
      // The exchange sort swaps the two equal entries: their recordings swap too.
      {"equal scores reordered by the sort", {{2, "A"}, {2, "B"}, {0, "C"}, {3, "D"}},
       {"3 D", "2 B", "2 A", "0 C"}, {{0, "3 D"}, {1, "2 B"}, {2, "2 A"}, {3, "0 C"}}},
      {"an eleventh that is the lowest keeps nothing", withTen({{5, "k"}}),
       {"100 a", "90 b", "80 c", "70 d", "60 e", "50 f", "40 g", "30 h", "20 i", "10 j"},
       {{0, "100 a"}, {1, "90 b"}, {2, "80 c"}, {3, "70 d"}, {4, "60 e"}, {5, "50 f"}, {6, "40 g"}, {7, "30 h"}, {8, "20 i"}, {9, "10 j"}}},
      {"a new entry pushes the tenth out with its recording", withTen({{55, "k"}}),
       {"100 a", "90 b", "80 c", "70 d", "60 e", "55 k", "50 f", "40 g", "30 h", "20 i"},
       {{0, "100 a"}, {1, "90 b"}, {2, "80 c"}, {3, "70 d"}, {4, "60 e"}, {5, "55 k"}, {6, "50 f"}, {7, "40 g"}, {8, "30 h"}, {9, "20 i"}}},
      {"a new best without a recording still pushes the tenth out", withTen({{500, "k", false}}),
       {"500 k", "100 a", "90 b", "80 c", "70 d", "60 e", "50 f", "40 g", "30 h", "20 i"},
       {{1, "100 a"}, {2, "90 b"}, {3, "80 c"}, {4, "70 d"}, {5, "60 e"}, {6, "50 f"}, {7, "40 g"}, {8, "30 h"}, {9, "20 i"}}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::FreshGameData data;
    ASSERT_TRUE(data.open("bestruns"));
    FakeArchive archive;
    ArchiveScope scope(&archive);
    for (const Insert& in : c.inserts) {
      archive.nextRecorded = in.recorded;
      GameDate::saveHistoryScore(in.score, in.car);
    }
    // As the next process reads it.
    GameDate::readHistoryScore();
    std::vector<std::string> history;
    for (const auto& e : GameDate::scoreHistroy) history.push_back(std::to_string(e.Score) + " " + e.CarName);
    EXPECT_EQ(history, c.history);
    EXPECT_EQ(storedEntries(), c.recordings);
    std::vector<bool> playable(c.history.size(), false);
    for (const auto& [place, entry] : c.recordings) playable[place] = true;
    EXPECT_EQ(replay::playableRows(), playable);
    data.close();
  }
}

// Rewrites one stored recording's row as a damaged save would hold it.
void spoilRow(const std::string& file, int place, const char* sql, const std::string& blob = {}) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_bind_int(st, 1, place);
  if (sqlite3_bind_parameter_count(st) >= 2) sqlite3_bind_blob(st, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The hall with the replay module's stored runs behind its records window.
class RecordsWindowRuns : public testsupport::HallTest {
 protected:
  void SetUp() override {
    HallTest::SetUp();
    RunLibrary::current = &replay::library();
  }
  void TearDown() override {
    RunLibrary::current = nullptr;
    HallTest::TearDown();
  }
};

TEST_F(RecordsWindowRuns, ADamagedOrUnknownRecordingKeepsItsRowWithoutAPlayButton) {
  FakeArchive archive;
  ArchiveScope scope(&archive);
  GameDate::saveHistoryScore(900, "Meteor");
  GameDate::saveHistoryScore(800, "Dreamer");
  GameDate::saveHistoryScore(700, "Blaze");
  GameDate::saveHistoryScore(600, "Comet");
  const std::string good = FakeArchive::recordingFor(700, "Blaze");
  spoilRow(data_.dir().prefsFile(), 1, "UPDATE recordings SET data = ?2 WHERE id = (SELECT recording FROM run_places WHERE place = ?1)", good.substr(0, good.size() - 3));
  spoilRow(data_.dir().prefsFile(), 2, "UPDATE recordings SET version = 99 WHERE id = (SELECT recording FROM run_places WHERE place = ?1)");
  // Whole, but another run's: the row must not offer it.
  spoilRow(data_.dir().prefsFile(), 3, "UPDATE recordings SET data = ?2 WHERE id = (SELECT recording FROM run_places WHERE place = ?1)", good);
  store().open(data_.dir().prefsFile());

  testing::internal::CaptureStderr();
  openHall();
  click("RecordsBtn");
  const std::string told = testing::internal::GetCapturedStderr();
  engine::GameObject* win = find("GameWindow_Records");
  auto row = [&](int i) { return win->findDeep("Record" + std::to_string(i)); };
  auto watchable = [&](int i) { return row(i)->findDeep("WatchBtn")->activeInHierarchy(); };
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(row(i)->activeInHierarchy()) << "row " << i;
  EXPECT_TRUE(watchable(0));
  EXPECT_FALSE(watchable(1));
  EXPECT_FALSE(watchable(2));
  EXPECT_FALSE(watchable(3));
  EXPECT_NE(told.find("record 2 cannot be played: the recording is damaged or cut short"), std::string::npos) << told;
  EXPECT_NE(told.find("record 3 cannot be played: recording format 99 is not known"), std::string::npos) << told;
  EXPECT_NE(told.find("record 4 cannot be played: it belongs to another run"), std::string::npos) << told;
  std::string why;
  EXPECT_FALSE(replay::loadBestRun(1, why));
  EXPECT_TRUE(replay::loadBestRun(0, why)) << why;
}

// A run with no car name on record (driven before the garage showed a car) is named by
// its recording, which knows the car the session began with; without one the row shows
// no name, never a bare dash.
TEST_F(RecordsWindowRuns, ARowWithoutACarNameShowsTheCarItsRecordingWasDrivenWith) {
  FakeArchive archive;
  ArchiveScope scope(&archive);
  struct Case {
    int score;
    const char* stored;
    bool recorded;
    int sessionCar;
    const char* shown;
  };
  const Case cases[] = {
      {900, "", true, 3, "Meteor"},
      {800, "Nebula", true, 3, "Nebula"},
      {700, "", false, 3, ""},
      {600, "", true, 0, "Dreamer"},
  };
  for (const Case& c : cases) {
    archive.nextRecorded = c.recorded;
    archive.sessionCar = c.sessionCar;
    GameDate::saveHistoryScore(c.score, c.stored);
  }
  openHall();
  click("RecordsBtn");
  engine::GameObject* win = find("GameWindow_Records");
  for (size_t i = 0; i < std::size(cases); ++i) {
    engine::GameObject* car = win->findDeep("Record" + std::to_string(i))->findDeep("CarName");
    EXPECT_EQ(car->getComponent<engine::Label>()->text, cases[i].shown) << "row " << i;
  }
}

TEST(RunRecordingCodec, EveryDamagedByteIsRefusedOrReadWithoutHarm) {
  replay::RunRecording r;
  r.score = 1234;
  r.car = "Meteor";
  r.start.saved.scoreHistroy = {{1234, "Meteor"}};
  // A few frames of each kind: a full one, idle frames, one-byte frame-time steps.
  std::string& s = r.stream;
  s += static_cast<char>(replay::Item::Time);
  s += '\0';
  replay::putVarint(s, 167);
  s += static_cast<char>(replay::Item::Key);
  replay::putVarint(s, 80);
  s += '\1';
  s += static_cast<char>(replay::Item::Host);
  replay::putText(s, "receiveVedioAdsSuccess");
  replay::putText(s, "");
  s += static_cast<char>(replay::Item::End);
  s += static_cast<char>(replay::Item::Idle);
  replay::putVarint(s, 30);
  s += static_cast<char>(replay::kStepZero + 3);
  s += static_cast<char>(replay::kStepZero - 5);
  r.frameCount = 33;
  r.runFrame = 2;
  const std::string bytes = replay::encode(r);
  std::string why;
  auto back = replay::decode(bytes, replay::kVersion, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->frameCount, 33u);
  EXPECT_EQ(back->runFrame, 2u);
  // The steps' frame times: 167 + 3 and then - 5 tenths of a millisecond.
  engine::InputState in;
  replay::Frame f;
  f.input = &in;
  replay::FrameCursor cursor(back->stream, 0);
  std::vector<double> times;
  while (cursor.next(f)) times.push_back(f.seconds);
  ASSERT_EQ(times.size(), 33u);
  EXPECT_DOUBLE_EQ(times[0], 0.0167);
  EXPECT_DOUBLE_EQ(times[31], 0.0170);
  EXPECT_DOUBLE_EQ(times[32], 0.0165);
  EXPECT_FALSE(replay::decode(bytes, replay::kVersion + 1, why));
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (int flip : {0x01, 0x80, 0xff}) {
      std::string bad = bytes;
      bad[i] = static_cast<char>(bad[i] ^ flip);
      replay::decode(bad, replay::kVersion, why);  // refused or read; never a crash
    }
    replay::decode(std::string_view(bytes).substr(0, i), replay::kVersion, why);
    EXPECT_FALSE(replay::decode(std::string_view(bytes).substr(0, i), replay::kVersion, why)) << "cut at " << i;
  }
}

// The bot's draws from the shared generator are format 3's one addition: a recording of
// format 2 cannot hold them, one of format 3 gives them with their frame, and this game
// reads both formats and no other.
TEST(RunRecordingCodec, TheCurrentFormatReadsWithAndWithoutDrawsAndEarlierSimulationsAreRefused) {
  auto recording = [](bool withDraws) {
    replay::RunRecording r;
    std::string& s = r.stream;
    s += static_cast<char>(replay::Item::End);
    if (withDraws) {
      s += static_cast<char>(replay::Item::Draws);
      replay::putVarint(s, 1);
      s += static_cast<char>(replay::Item::Draws);
      replay::putVarint(s, 2);
    }
    s += static_cast<char>(replay::Item::End);
    r.frameCount = 2;
    return replay::encode(r);
  };
  struct Case {
    const char* name;
    bool withDraws;
    int64_t version;
    bool reads;
  };
  // Formats 2 and 3 are runs of an earlier simulation (traffic simulated while cruising):
  // they would not meet their checksums here.
  const Case cases[] = {
      {"format 4 without draws", false, 4, true},         {"format 4 with draws", true, 4, true},
      {"format 3 is an earlier simulation", true, 3, false}, {"format 2 is an earlier simulation", false, 2, false},
      {"format 1 is not known", false, 1, false},         {"format 5 is not known", false, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto run = replay::decode(recording(c.withDraws), c.version, why);
    ASSERT_EQ(run.has_value(), c.reads) << why;
    if (!run) continue;
    EXPECT_EQ(run->version, c.version);
    engine::InputState in;
    replay::Frame f;
    f.input = &in;
    replay::FrameCursor cursor(run->stream, 0, run->version);
    std::vector<uint64_t> draws;
    while (cursor.next(f)) draws.push_back(f.draws);
    EXPECT_EQ(draws, (std::vector<uint64_t>{0, c.withDraws ? 3u : 0u}));
  }
}

}  // namespace
