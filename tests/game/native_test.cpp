/*
 * Tests both ends of the bridge between the game and its host. Requests go through GameDate to the
 * installed host; answers are queued and reach the receiver object by name at the start of a later
 * frame. The first part drives the desktop host with a recording receiver and checks its video,
 * message box, notice, Escape and leaderboard behaviour, the last one on a real SQLite file. The
 * second part swaps the roles: a recording host answers the game's own receiver, and the tests
 * look at the saved data and at the calls sent back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "engine/core/clock.h"
#include "engine/core/time.h"
#include "engine/platform/engine.h"
#include "engine/scene/component.h"
#include "engine/store/leaderboard_store.h"
#include "engine/store/settings_store.h"
#include "game/data/game_date.h"
#include "game/host/callback_args.h"
#include "game/host/recording_host.h"
#include "game/native/android_manager.h"
#include "game/native/desktop_host.h"
#include "support/engine_fixture.h"
#include "support/temp_store.h"

namespace {

// Stands in for the game's callback receiver: records what the host sends it.
class Receiver : public engine::Component {
 public:
  // One handler per message name, all writing to the same list, so the order across different
  // messages is kept. The lambda holds a pointer to a string literal, which stays valid for the
  // whole run, while the argument is a view and is copied.
  Receiver() {
    for (const char* m : {"receiveVedioAdsSuccess", "didVedioAdsClosed", "receiveAdsFailed", "receiveAdsSuccess",
                          "didPopLeaderBoardClassicSuccess", "disPoPLeaderBoardResult", "quitApp"})
      onMessage(m, [this, m](std::string_view arg) { got.push_back({m, std::string(arg)}); });
  }
  std::vector<HostCall> got;
};

// Runs a desktop host on a temporary board file. The receiver object has to carry the name in
// kReceiver, because answers are addressed by that name.
class DesktopHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.make("native");
    path_ = dir_.prefsFile();
    ASSERT_TRUE(board_.open(path_));
    eng_ = testsupport::makeEngine();
    receiver_ = eng_->world().create(std::string(NativeHost::kReceiver))->addComponent<Receiver>();
    host_ = std::make_unique<DesktopHost>(board_);
    NativeHost::setCurrent(host_.get());
  }
  void TearDown() override {
    // The host refers to the board, so it is destroyed before the board is closed.
    host_.reset();
    eng_.reset();
    board_.close();
    dir_.remove();
  }
  // One frame, then the host's per-frame step, as the app drives it.
  void frame() {
    eng_->frame();
    // The order matters to the frame counts below: an answer queued in this step waits for the
    // next engine frame. With the two calls swapped it would arrive in the same frame. The
    // unscaled step keeps the host running while the game is paused.
    host_->update(engine::Time::unscaledDeltaTime());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void pressEscapeNextFrame() {
    // Holds Escape down for one frame: when the hook runs, it replaces itself with one that
    // releases the key.
    eng_->inputHook = [this](engine::InputState& in) {
      in.setKey(static_cast<int>(engine::Key::Escape), true);
      eng_->inputHook = [](engine::InputState& in2) { in2.setKey(static_cast<int>(engine::Key::Escape), false); };
    };
  }
  const std::vector<HostCall>& got() const { return receiver_->got; }

  testsupport::TempDir dir_;
  std::string path_;
  engine::LeaderboardStore board_;
  std::unique_ptr<engine::Engine> eng_;
  Receiver* receiver_ = nullptr;
  std::unique_ptr<DesktopHost> host_;
};

TEST_F(DesktopHostTest, VideoPlaysThreeSecondsThenAnswersSuccessOnce) {
  GameDate::internalShowVedioAds();
  EXPECT_TRUE(host_->videoShowing());
  EXPECT_DOUBLE_EQ(host_->videoTimeLeft(), 3.0);
  frames(60);
  EXPECT_NEAR(host_->videoTimeLeft(), 2.0, 1e-6);
  frames(119);  // 179 frames: a frame short of 3 s
  EXPECT_TRUE(host_->videoShowing());
  frame();      // 180 frames = 3 s: the overlay closes, the answer is queued...
  EXPECT_FALSE(host_->videoShowing());
  EXPECT_TRUE(got().empty());
  frame();      // ...and arrives at the start of the next frame
  EXPECT_EQ(got(), (std::vector<HostCall>{{"receiveVedioAdsSuccess", "1"}}));
  // Five more seconds show that the finished video does not answer again.
  frames(300);
  EXPECT_EQ(got().size(), 1u);
}

TEST_F(DesktopHostTest, VideoPlaysInUnscaledTime) {
  engine::Time::timeScale = 0.0f;  // the game-over window may freeze the race
  GameDate::internalShowVedioAds();
  // 180 frames play the three seconds and one more delivers the answer.
  frames(181);
  // The scale is static and this fixture does not reset it.
  engine::Time::timeScale = 1.0f;
  EXPECT_EQ(got(), (std::vector<HostCall>{{"receiveVedioAdsSuccess", "1"}}));
}

TEST_F(DesktopHostTest, ClosingEarlyAnswersClosedAndNeverSuccess) {
  GameDate::internalShowVedioAds();
  frames(60);
  host_->closeVideo();
  EXPECT_FALSE(host_->videoShowing());
  // The video had two seconds left, or 120 frames; 240 would be enough for a late success to show
  // up.
  frames(240);
  EXPECT_EQ(got(), (std::vector<HostCall>{{"didVedioAdsClosed", ""}}));
  host_->closeVideo();  // nothing playing: no second answer
  frames(2);
  EXPECT_EQ(got().size(), 1u);
}

TEST_F(DesktopHostTest, AdsModeChoosesTheAnswerOfEachRequest) {
  struct Case { const char* word; HostCall want; bool overlay; };
  const Case cases[] = {
      {"ok", {"receiveVedioAdsSuccess", "1"}, true},
      {"close", {"didVedioAdsClosed", ""}, false},
      {"fail", {"receiveAdsFailed", "no fill"}, false},
  };
  for (const auto& c : cases) {
    receiver_->got.clear();
    auto mode = DesktopHost::parseAdsMode(c.word);
    ASSERT_TRUE(mode) << c.word;
    // The mode stays set, so both requests get the same answer. The 200 frames after each request
    // cover the 181 a full video needs, which keeps the second request from meeting a running one.
    host_->setAdsMode(*mode);
    for (int request = 0; request < 2; ++request) {
      GameDate::internalShowVedioAds();
      EXPECT_EQ(host_->videoShowing(), c.overlay) << c.word;
      frames(200);
    }
    EXPECT_EQ(got(), (std::vector<HostCall>{c.want, c.want})) << c.word;
  }
  // The word has to match in full and in case: a trailing space or a longer word gives no mode at
  // all.
  for (const char* bad : {"", "OK", "okay", "fail ", "succeed"}) EXPECT_FALSE(DesktopHost::parseAdsMode(bad)) << bad;
}

TEST_F(DesktopHostTest, RequestDuringAVideoStillGetsExactlyOneAnswer) {
  // The second request is refused with "busy" while the first video plays on, so that answer comes
  // first. The 230 frames in total are enough for the first video to finish and report.
  GameDate::internalShowVedioAds();
  frames(30);
  GameDate::internalShowVedioAds();
  frames(200);
  EXPECT_EQ(got(), (std::vector<HostCall>{{"receiveAdsFailed", "busy"}, {"receiveVedioAdsSuccess", "1"}}));
}

// Escape asks the game to quit only while the last flag sent was "True"; other words change nothing.
TEST_F(DesktopHostTest, EscapeQuitsOnlyWhileTheLastFlagIsTrue) {
  struct Case { std::vector<const char*> flags; bool quits; };
  const Case cases[] = {
      {{}, false},
      {{"True"}, true},
      {{"False"}, false},
      {{"True", "False"}, false},
      {{"False", "True"}, true},
      {{"True", "maybe"}, true},
      {{"False", "true"}, false},
      {{"TRUE"}, false},
      {{"True", ""}, true},
  };
  for (const auto& c : cases) {
    // A new host for each case, because the last flag is remembered by the host. Destroying the
    // old one uninstalls it, so the new one is made current only afterwards.
    host_ = std::make_unique<DesktopHost>(board_);
    NativeHost::setCurrent(host_.get());
    receiver_->got.clear();
    for (const char* f : c.flags) GameDate::internalEscapseCanWork(f);
    pressEscapeNextFrame();
    // Enough frames for the key press, the queued answer and its delivery.
    frames(3);
    const bool quit = !got().empty() && got().back().method == "quitApp";
    EXPECT_EQ(quit, c.quits) << "flags: " << c.flags.size() << (c.flags.empty() ? "" : c.flags.back());
    EXPECT_LE(got().size(), 1u);
  }
}

// One press does one thing, in the order message box, video, quit. The first press therefore
// leaves the video running, the second closes it and reports that, and the third reaches the game.
TEST_F(DesktopHostTest, EscapeDismissesTheMessageBoxAndTheVideoFirst) {
  GameDate::internalEscapseCanWork("True");
  GameDate::internalShowDialoge("first");
  GameDate::internalShowVedioAds();
  pressEscapeNextFrame();
  frames(2);
  EXPECT_FALSE(host_->dialogShowing());
  EXPECT_TRUE(host_->videoShowing());
  EXPECT_TRUE(got().empty());
  pressEscapeNextFrame();
  frames(2);
  EXPECT_EQ(got(), (std::vector<HostCall>{{"didVedioAdsClosed", ""}}));
  pressEscapeNextFrame();
  frames(2);
  EXPECT_EQ(got().back(), (HostCall{"quitApp", ""}));
}

TEST_F(DesktopHostTest, MessageBoxQueuesAndKeepsTextPrintable) {
  GameDate::internalShowDialoge("You have unlocked the car successfully!");
  // Control characters become spaces, except the line break. The literal is split because b is a
  // hex digit and would otherwise join the \x01 escape, and the explicit length of 9 keeps the
  // final NUL in the string.
  GameDate::internalShowDialoge(std::string("a\x01" "b\tc\nd\x7f\0", 9));  // a NUL too
  EXPECT_EQ(host_->dialogText(), "You have unlocked the car successfully!");
  host_->dismissDialog();
  EXPECT_EQ(host_->dialogText(), "a b c\nd  ");
  host_->dismissDialog();
  EXPECT_FALSE(host_->dialogShowing());
  EXPECT_EQ(host_->dialogText(), "");
  host_->dismissDialog();  // nothing to dismiss

  // A long text is cut after its last whole word, with an ellipsis, within the limit; a
  // single word that long is cut, never inside a UTF-8 character.
  struct Cut { std::string text, shown; };
  const size_t max = DesktopHost::kMaxDialogBytes;
  const std::string words = [] {
    std::string s;
    while (s.size() < 600) s += "Your best score stays here. ";
    return s;
  }();
  // Three bytes are reserved for the ellipsis, so the search for the last gap starts at max - 3.
  // What is kept before that gap is at most max - 3 bytes long.
  const size_t lastGap = words.find_last_of(' ', max - 3);
  // In the first text a two-byte character starts at max - 4. Of the max - 3 bytes left beside the
  // ellipsis just one is free for it, so the character is dropped whole and the result is max - 1
  // bytes long. The second text goes back to a word end, with the spaces before the ellipsis
  // removed. The third has exactly the limit and gets no ellipsis.
  const Cut cuts[] = {
      {std::string(max - 4, 'x') + "\xc3\xa9" + std::string(100, 'y'), std::string(max - 4, 'x') + "..."},
      {words, words.substr(0, words.find_last_not_of(' ', lastGap) + 1) + "..."},
      {std::string(max, 'z'), std::string(max, 'z')},  // at the limit: whole
  };
  for (const Cut& c : cuts) {
    // Clears the box left by the previous text; messages queue, so the new one would otherwise
    // wait behind it.
    host_->dismissDialog();
    GameDate::internalShowDialoge(c.text);
    EXPECT_EQ(host_->dialogText(), c.shown);
    EXPECT_LE(host_->dialogText().size(), max);
  }
  // The words version ends with a whole word: a space followed it in the message.
  EXPECT_EQ(cuts[1].text[cuts[1].shown.size() - 3], ' ');
  EXPECT_NE(cuts[1].shown[cuts[1].shown.size() - 4], ' ');
}

TEST_F(DesktopHostTest, StorePageAndMoreAppsShowAShortNotice) {
  GameDate::internalShowApp();
  EXPECT_TRUE(host_->noticeShowing());
  EXPECT_FALSE(host_->noticeText().empty());
  // The notice lasts two seconds: still there after 119 frames, gone after 120.
  frames(119);
  EXPECT_TRUE(host_->noticeShowing());
  frame();
  EXPECT_FALSE(host_->noticeShowing());
  GameDate::internalMoreApp();
  EXPECT_TRUE(host_->noticeShowing());
  EXPECT_TRUE(got().empty());  // no callback for either
}

TEST_F(DesktopHostTest, VibrationRumblesThePadWhileVibrationIsOn) {
  std::vector<std::pair<float, uint32_t>> rumbles;
  host_->setRumble([&](float s, uint32_t ms) { rumbles.push_back({s, ms}); });
  GameDate::isVibrate = true;
  GameDate::internalVibrate();
  // With the setting off the request has to reach neither the pad nor the vibration counter.
  GameDate::isVibrate = false;
  GameDate::internalVibrate();
  ASSERT_EQ(rumbles.size(), 1u);
  EXPECT_GT(rumbles[0].first, 0.0f);
  EXPECT_GT(rumbles[0].second, 0u);
  EXPECT_EQ(host_->vibrations(), 1);
}

TEST_F(DesktopHostTest, LeaderboardKeepsTheBestSubmittedScoreAndIgnoresMalformedArrays) {
  // The pair is the board number and the score.
  GameDate::internalUpdateLeaderBoard({0, 1234});
  GameDate::internalUpdateLeaderBoard({0, 900});  // a lower score does not replace the best
  // Rejected are arrays that do not have exactly two entries, a negative board and a negative
  // score. Three of them carry 5000, which would replace 1234 if it got through.
  for (const auto& bad : std::vector<std::vector<int>>{{}, {0}, {0, 5000, 1}, {-1, 5000}, {0, -5000}})
    GameDate::internalUpdateLeaderBoard(bad);
  EXPECT_EQ(board_.score(0), 1234);
  EXPECT_FALSE(board_.score(1));
  GameDate::internalUpdateLeaderBoard({0, 2000});
  EXPECT_EQ(board_.score(0), 2000);
}

TEST_F(DesktopHostTest, TheBoardKeepsTheDateOfTheScoreItKeeps) {
  // 2026-12-23 14:05:09 in ticks since 0001-01-01.
  constexpr int64_t kDay = 864'000'000'000;
  // A tick is 100 ns, so a second has 10,000,000 of them and a day 864,000,000,000. 739,972 whole
  // days after 0001-01-01 is 2026-12-23, and 50,709 seconds into that day is 14:05:09.
  const int64_t when = 739'972 * kDay + (14 * 3600 + 5 * 60 + 9) * int64_t{10'000'000};
  EXPECT_EQ(DesktopHost::dateText(when), "2026-12-23 14:05:09");
  EXPECT_EQ(DesktopHost::dateText(0), "0001-01-01 00:00:00");
  engine::DateTimeClock::setSource([&] { return when; });
  GameDate::internalUpdateLeaderBoard({0, 300});
  // The clock moves on a day, so a date changed by the lower score would show.
  engine::DateTimeClock::setSource([&] { return when + kDay; });
  GameDate::internalUpdateLeaderBoard({0, 200});  // lower: neither score nor date changes
  EXPECT_EQ(board_.submitted(0), "2026-12-23 14:05:09");
  GameDate::internalUpdateLeaderBoard({0, 400});
  EXPECT_EQ(board_.submitted(0), "2026-12-24 14:05:09");
  engine::DateTimeClock::setSource({});
  EXPECT_FALSE(board_.submitted(3));
}

// A board file from before scores carried a date is read and extended, not replaced.
TEST(LeaderboardStoreTest, OlderBoardGainsTheDateColumn) {
  testsupport::TempDir dir;
  dir.make("oldboard");
  {
    // Writes the two-column table through SQLite itself, since the store is expected to work with
    // the date column. The connection is closed before the store opens the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.prefsFile().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE leaderboard(board INTEGER PRIMARY KEY, score INTEGER NOT NULL);"
                               "INSERT INTO leaderboard VALUES(0, 777);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  engine::LeaderboardStore board;
  ASSERT_TRUE(board.open(dir.prefsFile()));
  EXPECT_EQ(board.score(0), 777);
  // The old row has a score but no known date, which reads as an empty text; a board without a row
  // has no value at all.
  EXPECT_EQ(board.submitted(0), "");
  EXPECT_TRUE(board.submit(0, 800, "2027-01-01 00:00:00"));
  EXPECT_EQ(board.submitted(0), "2027-01-01 00:00:00");
  board.close();
  dir.remove();
}

TEST_F(DesktopHostTest, StoredBoardScoreIsReportedAtStartOnceTheReceiverExists) {
  board_.submit(0, 4321);
  // A later process: the board is read from the file.
  board_.close();
  ASSERT_TRUE(board_.open(path_));
  // Removes the receiver, so its pointer must not be used until a new one is assigned below. The
  // frame that follows lets the removal take effect before the host starts.
  eng_->world().destroy(receiver_->gameObject().root());
  frame();
  host_->start();
  frames(3);  // no receiver yet: the report waits
  EXPECT_TRUE(host_->reportPending());
  receiver_ = eng_->world().create(std::string(NativeHost::kReceiver))->addComponent<Receiver>();
  frame();    // seen: queued
  EXPECT_TRUE(got().empty());
  frames(3);  // delivered at the start of the next frame, once
  EXPECT_EQ(got(), (std::vector<HostCall>{{"didPopLeaderBoardClassicSuccess", "4321"}}));
}

TEST_F(DesktopHostTest, EmptyBoardReportsZero) {
  host_->start();
  // One frame for the host to find the receiver and queue the report, one to deliver it.
  frames(2);
  EXPECT_EQ(got(), (std::vector<HostCall>{{"didPopLeaderBoardClassicSuccess", "0"}}));
}

// The board lives beside the settings in one file; neither disturbs the other.
TEST_F(DesktopHostTest, BoardSharesTheSettingsFile) {
  auto& prefs = engine::SettingsStore::shared();
  ASSERT_TRUE(prefs.open(path_));
  prefs.setInt("Trivox_bestScore", 77);
  GameDate::internalUpdateLeaderBoard({0, 88});
  // Both are closed before either is opened again, so the values checked below are read from the
  // file and not from memory.
  prefs.close();
  board_.close();
  ASSERT_TRUE(prefs.open(path_));
  ASSERT_TRUE(board_.open(path_));
  EXPECT_EQ(prefs.getInt("Trivox_bestScore"), 77);
  EXPECT_EQ(board_.score(0), 88);
  // The settings store is shared by the whole program and TearDown closes just the board, so it is
  // closed here.
  prefs.close();
}

TEST(LeaderboardStoreTest, UnusableFileFallsBackToMemory) {
  engine::LeaderboardStore board;
  // No directory can be created under /proc, so opening has to fail. The store then works in
  // memory: it counts as open and keeps the score, while submit returns false because nothing was
  // written.
  EXPECT_FALSE(board.open("/proc/highway-cannot-exist/board.sqlite3"));
  EXPECT_TRUE(board.isOpen());
  EXPECT_FALSE(board.submit(0, 5)) << "the score did not reach a file";
  EXPECT_EQ(board.score(0), 5);
}

TEST(RecordingHostTest, RecordsAndAnswersThroughTheReceiver) {
  engine::Engine eng(std::make_unique<engine::HeadlessPlatform>(60));
  auto* rx = eng.world().create("AndroidManager")->addComponent<Receiver>();
  RecordingHost host;
  NativeHost::setCurrent(&host);
  GameDate::internalShowVedioAds();
  GameDate::internalUpdateLeaderBoard({0, 10});
  EXPECT_EQ(host.count("internalShowVedioAds"), 1);
  ASSERT_TRUE(host.last("internalUpdateLeaderBoard"));
  // The host records an integer array as one text joined by commas.
  EXPECT_EQ(host.last("internalUpdateLeaderBoard")->arg, "0,10");
  EXPECT_EQ(host.last("internalVibrate"), nullptr);
  NativeHost::answer("receiveVedioAdsSuccess", "3");
  // An answer is queued and not delivered inside the call, so the list stays empty until a frame
  // has run.
  EXPECT_TRUE(rx->got.empty());
  eng.frame();
  EXPECT_EQ(rx->got, (std::vector<HostCall>{{"receiveVedioAdsSuccess", "3"}}));
}

TEST(NativeHostTest, DestroyedHostUninstallsItself) {
  {
    // The inner scope ends the host's life while it is still the current one.
    RecordingHost host;
    NativeHost::setCurrent(&host);
  }
  EXPECT_EQ(NativeHost::current(), nullptr);
  GameDate::internalShowVedioAds();  // skipped, not a dangling call
}

TEST(CallbackArgsTest, BoardScore) {
  struct Case { const char* text; std::optional<int> want; };
  // Commas and minus signs are dropped and the rest has to be digits that fit a 32-bit int.
  // "--1,,0" becomes 10 and "-5" becomes 5, while "-" leaves nothing to read. 2147483647 is the
  // largest accepted value; one more gives no value instead of wrapping.
  const Case cases[] = {
      {"1,234", 1234}, {"-5", 5}, {"0", 0}, {"--1,,0", 10}, {"2147483647", 2147483647},
      {"", std::nullopt}, {"-", std::nullopt}, {",", std::nullopt}, {"12a", std::nullopt},
      {"1 234", std::nullopt}, {"+5", std::nullopt}, {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt}, {"1.5", std::nullopt}, {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(callback_args::parseBoardScore(c.text), c.want) << c.text;
  EXPECT_FALSE(callback_args::parseBoardScore(std::string(1000, '1')));
}

}  // namespace

// ------------------------------------------------------------------ the game's receiver

namespace {

// Runs the game's own receiver against a recording host, with fresh saved data for each test.
class AndroidManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.open("receiver"));
    NativeHost::setCurrent(&host_);
    eng_ = testsupport::makeEngine();
    GameDate::init();
    buildAndroidManager(eng_->world());
    eng_->frame();
    // Forgets the calls made during start-up, so the counts in a test begin at zero.
    host_.clear();
  }
  void TearDown() override {
    eng_.reset();
    NativeHost::setCurrent(nullptr);
    data_.close();
  }
  void answer(std::string_view method, std::string_view arg = {}) {
    // The answer is delivered by the next frame, so one is run before the caller checks anything.
    NativeHost::answer(method, arg);
    eng_->frame();
  }
  testsupport::FreshGameData data_;
  RecordingHost host_;
  std::unique_ptr<engine::Engine> eng_;
};

TEST_F(AndroidManagerTest, LivesUnderTheNameTheHostAddressesAcrossSceneLoads) {
  ASSERT_NE(AndroidManager::instance, nullptr);
  EXPECT_EQ(AndroidManager::instance->gameObject().name, "AndroidManager");
  eng_->world().registerScene("Next", [](engine::SceneBuild& b) { b.step([](engine::World& w) { w.create("X"); }); });
  eng_->world().loadSceneNow("Next");
  eng_->frame();
  EXPECT_NE(AndroidManager::instance, nullptr);
  // The message is addressed by name, so its arrival shows that the object kept its name and was
  // not dropped with the old scene.
  answer("receiveAdsSuccess", "whatever");
  EXPECT_EQ(AndroidManager::instance->received(), 1);
}

TEST_F(AndroidManagerTest, LeaderboardSynchronisesTheBestScore) {
  struct Case { const char* name; int best; const char* text; int bestAfter; std::string submitted; };
  // A board score above the local best replaces it and nothing is sent. Otherwise the local best
  // is submitted to board 0: with a best of 900 and an answer of "12", the best stays 900 and
  // "0,900" goes out. Text that does not parse does neither, so a bad answer cannot overwrite the
  // best. A stored -3 loses to a board score of 0.
  const Case cases[] = {
      {"board higher, with a comma", 1000, "1,234", 1234, ""},
      {"minus sign ignored", 0, "-5", 5, ""},
      {"letters: failed parse", 1000, "12ab", 1000, ""},
      {"empty", 1000, "", 1000, ""},
      {"equal: the local best again", 700, "700", 700, "0,700"},
      {"local higher", 900, "12", 900, "0,900"},
      {"beyond 32 bits: failed parse", 50, "99999999999", 50, ""},
      {"beyond 32 bits with commas", 50, "9,999,999,999", 50, ""},
      {"a damaged negative best gives way to the board", -3, "0", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDate::saveBestScore(c.best);
    // Cleared after the save, so a submission found below was caused by the answer.
    host_.clear();
    answer("didPopLeaderBoardClassicSuccess", c.text);
    EXPECT_EQ(GameDate::bestScore, c.bestAfter);
    // The default of -99 is not a result of any case, so a value missing from the store would
    // fail.
    EXPECT_EQ(engine::SettingsStore::shared().getInt("Trivox_bestScore", -99), c.bestAfter);
    const HostCall* sub = host_.last("internalUpdateLeaderBoard");
    EXPECT_EQ(sub ? sub->arg : "", c.submitted);
  }
}

TEST_F(AndroidManagerTest, VideoAnswersClearEveryPendingFlag) {
  struct Case { const char* method; int dialogs; };
  for (Case c : {Case{"didVedioAdsClosed", 0}, Case{"receiveAdsFailed", 1}, Case{"receiveAdsSuccess", 0}}) {
    SCOPED_TRACE(c.method);
    host_.clear();
    // Asking for the video sets the pending flags; the answer has to clear them whichever way the
    // video ended. Of the three, just the failure tells the player, and none of them adds a repair
    // item to the starting 3.
    GameDate::requestRepairVideo();
    answer(c.method, "reason");
    EXPECT_EQ(host_.count("internalShowDialoge"), c.dialogs);
    EXPECT_FALSE(GameDate::whetherReAlive || GameDate::whetherShowDialogeIfLoadFailed);
    EXPECT_EQ(GameDate::repairCount, 3);
  }
  // A failure with no video pending shows nothing.
  host_.clear();
  answer("receiveAdsFailed", "x");
  EXPECT_EQ(host_.count("internalShowDialoge"), 0);
}

// The race interface showing the stored item is tested with the real race canvas
// (race_ui_test: the repair video flow).
TEST_F(AndroidManagerTest, RepairVideoAddsTheItemOnce) {
  // The success is paid out against the pending request: the count goes from 3 to 4 and is stored
  // at once, and the flag is used up, so a repeated success finds nothing to pay for.
  GameDate::requestRepairVideo();
  answer("receiveVedioAdsSuccess", "1");
  EXPECT_EQ(GameDate::repairCount, 4);
  EXPECT_EQ(engine::SettingsStore::shared().getInt("Trivox_repairCount", -1), 4);
  // A second success with nothing pending grants nothing.
  answer("receiveVedioAdsSuccess", "1");
  EXPECT_EQ(GameDate::repairCount, 4);
}

TEST_F(AndroidManagerTest, BoardMessagesAreShownAndQuitEndsTheApplication) {
  answer("disPoPLeaderBoardResult", "Signed in as Player");
  ASSERT_NE(host_.last("internalShowDialoge"), nullptr);
  EXPECT_EQ(host_.last("internalShowDialoge")->arg, "Signed in as Player");
  EXPECT_FALSE(eng_->quitting());
  // The frame run by this helper delivers the message, after which the engine reports that it is
  // quitting.
  answer("quitApp");
  EXPECT_TRUE(eng_->quitting());
}

}  // namespace
