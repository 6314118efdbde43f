// The board client's bargain with the save and the board, with the network replaced by a
// scripted one: the run holding the best coin count is kept and queued in the same write
// as its history entry (even when it is not among the ten best by score), uploads wait
// and come back after failures, a credential the board forgot makes a new player, a
// refusal for good leaves the outbox, a proof answers the game's leaderboard callback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/http_client.h"
#include "game/data/game_date.h"
#include "game/data/run_archive.h"
#include "game/host/native_host.h"
#include "game/online/base64.h"
#include "game/online/board_client.h"
#include "game/online/board_store.h"
#include "game/online/daily.h"
#include "support/temp_store.h"

namespace {

using json = nlohmann::json;

// Requests wait until the test answers them; poll() hands the answers out.
class ScriptedHttp : public engine::HttpClient {
 public:
  struct Call {
    engine::HttpRequest request;
    Done done;
  };
  void send(engine::HttpRequest r, Done d) override { waiting.push_back({std::move(r), std::move(d)}); }
  void poll() override {
    auto ready = std::move(answered);
    answered.clear();
    for (auto& [done, res] : ready) done(res);
  }
  int pending() const override { return static_cast<int>(waiting.size() + answered.size()); }
  void drain(double) override { poll(); }

  // Answers the oldest waiting request (which must go to `path`).
  engine::HttpRequest answer(const std::string& path, int status, const std::string& body = "{}") {
    EXPECT_FALSE(waiting.empty()) << "no request waits for " << path;
    if (waiting.empty()) return {};
    Call c = std::move(waiting.front());
    waiting.pop_front();
    EXPECT_NE(c.request.url.find(path), std::string::npos) << c.request.url;
    engine::HttpResponse res;
    res.status = status;
    res.body = body;
    answered.emplace_back(std::move(c.done), res);
    return c.request;
  }
  std::deque<Call> waiting;
  std::vector<std::pair<Done, engine::HttpResponse>> answered;
};

class FixedArchive : public RunArchive {
 public:
  std::string takeFinishedRun(int score, std::string_view car) override { return "REC " + std::to_string(score) + " " + std::string(car); }
  int formatVersion() const override { return 2; }
};

constexpr const char* kUrl = "http://127.0.0.1:9";

class BoardClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.open("board-client"));
    was_ = RunArchive::current;
    RunArchive::current = &archive_;
    NativeHost::answerFilter = [this](std::string_view method, std::string_view arg) {
      answers.push_back(std::string(method) + " " + std::string(arg));
      return true;
    };
  }
  void TearDown() override {
    client_.reset();
    NativeHost::answerFilter = nullptr;
    RunArchive::current = was_;
    data_.close();
  }
  // A client whose player the board has just made.
  void startWithPlayer() {
    start();
    http->answer("/v1/players", 201, R"({"id": 7, "token": "secret-token"})");
    client_->update();
    http->answer("/v1/boards/classic/me", 200, R"({"coins": 0, "rank": null})");
    client_->update();
  }
  void start() {
    auto h = std::make_unique<ScriptedHttp>();
    http = h.get();
    client_ = std::make_unique<online::BoardClient>(kUrl, std::move(h));
    client_->start();
  }
  // A run ending as the race ends it: its history entry and what the board keeps, one write.
  void endRun(int score, int coins) { GameDate::saveHistoryScore(score, "Meteor", coins); }
  // The outbox's look-ups wait a second between them: the test's clock is the real one, so
  // it asks the client to look now.
  void lookAtOutbox() {
    client_->scoreSubmitted(0, 0);
    client_->update();
  }

  testsupport::FreshGameData data_;
  FixedArchive archive_;
  RunArchive* was_ = nullptr;
  std::unique_ptr<online::BoardClient> client_;
  ScriptedHttp* http = nullptr;
  std::vector<std::string> answers;
};

TEST_F(BoardClientTest, ThePlayerIsMadeOnceAndItsTokenIsKeptInTheSave) {
  startWithPlayer();
  auto a = online::board_store::account(kUrl);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->player, "7");
  EXPECT_EQ(a->token, "secret-token");
  // The board's proven best (none yet) reached the game's leaderboard callback.
  EXPECT_EQ(answers, std::vector<std::string>{"didPopLeaderBoardClassicSuccess 0"});
  // A new start on the same save makes no second player.
  client_.reset();
  start();
  ASSERT_EQ(http->waiting.size(), 1u);
  EXPECT_NE(http->waiting.front().request.url.find("/v1/boards/classic/me"), std::string::npos);
  EXPECT_EQ(http->waiting.front().request.bearer, "secret-token");
}

TEST_F(BoardClientTest, TheBestCoinRunIsKeptAndQueuedWithItsHistoryEntryEvenOutsideTheTenBest) {
  startWithPlayer();
  // Ten runs with high scores and few coins, then one with a low score and the most coins.
  for (int i = 0; i < 10; ++i) endRun(5000 + i, 3);
  endRun(100, 40);
  ASSERT_EQ(GameDate::scoreHistroy.size(), 10u);
  EXPECT_EQ(GameDate::scoreHistroy.back().Score, 5000);  // the 40-coin run is not among them
  auto best = online::board_store::best(online::kClassicBoard);
  ASSERT_TRUE(best);
  EXPECT_EQ(best->coins, 40);
  EXPECT_EQ(best->score, 100);
  EXPECT_EQ(best->data, "REC 100 Meteor");
  EXPECT_EQ(best->status, "kept");
  ASSERT_EQ(online::board_store::outbox().size(), 1u);
  // A later run with fewer coins changes nothing the board keeps.
  endRun(9000, 39);
  EXPECT_EQ(online::board_store::best(online::kClassicBoard)->coins, 40);

  lookAtOutbox();
  const auto req = http->answer("/v1/runs", 202, R"({"id": 31})");
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.bearer, "secret-token");
  const json body = json::parse(req.body);
  EXPECT_EQ(body["board"], "classic");
  EXPECT_EQ(body["coins"], 40);
  EXPECT_EQ(body["score"], 100);
  EXPECT_EQ(body["version"], online::BoardClient::gameVersion());
  EXPECT_EQ(online::fromBase64(body["recording"].get<std::string>()).value_or(""), "REC 100 Meteor");
  client_->update();
  EXPECT_TRUE(online::board_store::outbox().empty());
  EXPECT_EQ(online::board_store::best(online::kClassicBoard)->status, "sent");
  EXPECT_EQ(online::board_store::best(online::kClassicBoard)->run, "31");
}

TEST_F(BoardClientTest, AProofAnswersTheLeaderboardCallbackWithTheBoardsBest) {
  startWithPlayer();
  endRun(300, 12);
  lookAtOutbox();
  http->answer("/v1/runs", 202, R"({"id": "r5"})");
  client_->update();
  // Polled while pending, then proven.
  client_->update();
  http->answer("/v1/runs/r5", 200, R"({"status": "pending"})");
  client_->update();
  EXPECT_EQ(online::board_store::best(online::kClassicBoard)->status, "sent");
  // The poll waits its second; the test does not.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  client_->update();
  http->answer("/v1/runs/r5", 200, R"({"status": "verified", "coins": 12, "score": 300})");
  client_->update();
  EXPECT_EQ(online::board_store::best(online::kClassicBoard)->status, "verified");
  http->answer("/v1/boards/classic/me", 200, R"({"coins": 12, "rank": 3})");
  client_->update();
  EXPECT_EQ(answers.back(), "didPopLeaderBoardClassicSuccess 12");
  EXPECT_GE(client_->lastProofSeconds(), 0.0);
}

struct UploadFailure {
  const char* name;
  int status;
  const char* body;
  bool staysQueued;    // tried again later
  bool newPlayer;      // the credential is dropped and a player made anew
  const char* status_; // what the kept best says afterwards
};

class UploadFailureTest : public BoardClientTest, public ::testing::WithParamInterface<UploadFailure> {};

TEST_P(UploadFailureTest, EndsAsItShould) {
  const UploadFailure& f = GetParam();
  startWithPlayer();
  endRun(300, 12);
  lookAtOutbox();
  http->answer("/v1/runs", f.status, f.body);
  client_->update();
  const auto box = online::board_store::outbox();
  EXPECT_EQ(box.size(), f.staysQueued ? 1u : 0u);
  if (f.staysQueued && !box.empty() && !f.newPlayer) {
    EXPECT_EQ(box[0].attempts, 1);
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_GE(box[0].nextTry, now + online::BoardClient::kFirstRetrySeconds - 1);
    // Not before its time, even when asked.
    lookAtOutbox();
    EXPECT_TRUE(http->waiting.empty());
  }
  EXPECT_EQ(online::board_store::account(kUrl).has_value(), !f.newPlayer);
  EXPECT_EQ(online::board_store::best(online::kClassicBoard)->status, f.status_);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UploadFailureTest,
    ::testing::Values(UploadFailure{"NoConnection", 0, "", true, false, "kept"},
                      UploadFailure{"ServerError", 503, R"({"error": "busy", "code": "unavailable"})", true, false, "kept"},
                      UploadFailure{"RateLimited", 429, R"({"error": "slow down", "code": "rate"})", true, false, "kept"},
                      UploadFailure{"ForgottenToken", 401, R"({"error": "who", "code": "unauthorized"})", true, true, "kept"},
                      UploadFailure{"BadBody", 400, R"({"error": "bad", "code": "bad_request"})", false, false, "rejected"},
                      UploadFailure{"TooLarge", 413, R"({"error": "big", "code": "too_large"})", false, false, "rejected"},
                      UploadFailure{"AcceptedWithoutId", 202, R"({})", true, false, "kept"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardClientTest, TheOutboxOutlivesTheClientAndIsSentByTheNextOne) {
  startWithPlayer();
  endRun(300, 12);
  lookAtOutbox();
  http->answer("/v1/runs", 0);  // the board is down
  client_->update();
  ASSERT_EQ(online::board_store::outbox().size(), 1u);
  // The game ends; the next start finds the run waiting, and a long wait the last process
  // set is cut to the first one's length.
  client_.reset();
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  online::board_store::retryLater(online::kClassicBoard, 9, now + online::BoardClient::kMaxRetrySeconds);
  start();
  EXPECT_LE(online::board_store::outbox().at(0).nextTry, now + online::BoardClient::kFirstRetrySeconds + 1);
  online::board_store::retryLater(online::kClassicBoard, 9, 0);  // the test does not wait the 5 s
  http->answer("/v1/boards/classic/me", 200, R"({"coins": 0})");
  client_->update();
  client_->update();
  const auto req = http->answer("/v1/runs", 202, R"({"id": 2})");
  EXPECT_EQ(json::parse(req.body)["coins"], 12);
  client_->update();
  EXPECT_TRUE(online::board_store::outbox().empty());
}

TEST_F(BoardClientTest, ASubmittedScoreResendsAKeptRunTheBoardNeverGot) {
  startWithPlayer();
  endRun(300, 12);
  lookAtOutbox();
  http->answer("/v1/runs", 202, R"({"id": 2})");
  client_->update();
  // The board lost it (a new database): the sync's submission queues it again.
  online::board_store::setStatus(online::kClassicBoard, "2", "sent");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  client_->update();
  http->answer("/v1/runs/2", 404, R"({"error": "no such run"})");
  client_->update();
  EXPECT_EQ(online::board_store::outbox().size(), 1u);
  EXPECT_EQ(online::board_store::best(online::kClassicBoard)->status, "kept");
  // A run of another board address is sent to this one when the game submits its best.
  online::board_store::accepted(online::kClassicBoard, "9", "http://elsewhere:1");
  client_->scoreSubmitted(0, 12);
  EXPECT_EQ(online::board_store::outbox().size(), 1u);
  // A score above what the kept run holds cannot be proven by it: nothing is queued.
  online::board_store::accepted(online::kClassicBoard, "9", "http://elsewhere:1");
  client_->scoreSubmitted(0, 13);
  EXPECT_TRUE(online::board_store::outbox().empty());
}

TEST_F(BoardClientTest, ADailyRunGoesToTheDaysBoardAndToClassic) {
  startWithPlayer();
  auto& daily = online::DailySession::shared();
  daily.setDay("2027-01-04");
  daily.begin();
  endRun(300, 12);
  daily.end();
  daily.setDay("");
  EXPECT_TRUE(online::board_store::best("daily-2027-01-04"));
  EXPECT_TRUE(online::board_store::best(online::kClassicBoard));
  EXPECT_EQ(online::board_store::outbox().size(), 2u);
}

TEST_F(BoardClientTest, AWatchedRunOnAScratchStoreKeepsNothing) {
  startWithPlayer();
  engine::SettingsStore::shared().setScratch(true);
  endRun(300, 12);
  engine::SettingsStore::shared().setScratch(false);
  EXPECT_FALSE(online::board_store::best(online::kClassicBoard));
  EXPECT_TRUE(online::board_store::outbox().empty());
}

TEST_F(BoardClientTest, TheTopOfABoardAndOurRankAreRead) {
  startWithPlayer();
  client_->refreshBoards("daily-2027-01-04");
  EXPECT_EQ(client_->classic().state, online::BoardView::State::Loading);
  http->answer("/v1/boards/classic/top?limit=10", 200,
               R"({"entries": [{"rank": 1, "name": "Ana", "coins": 90, "score": 5, "car": "Meteor", "date": "d", "run": 4},
                               {"rank": 2, "name": "<b>x</b>", "coins": 50, "score": 9, "car": "", "date": "", "run": "r9"}]})");
  http->answer("/v1/boards/classic/me", 200, R"({"coins": 50, "rank": 2})");
  http->answer("/v1/boards/daily-2027-01-04/top", 0);
  http->answer("/v1/boards/daily-2027-01-04/me", 0);
  client_->update();
  const auto& c = client_->classic();
  ASSERT_EQ(c.state, online::BoardView::State::Ready);
  ASSERT_EQ(c.top.size(), 2u);
  EXPECT_EQ(c.top[0].name, "Ana");
  EXPECT_EQ(c.top[0].run, "4");
  EXPECT_EQ(c.top[1].name, "<b>x</b>");  // a name is text, shown as it is
  EXPECT_EQ(c.myRank, 2);
  EXPECT_EQ(client_->daily().state, online::BoardView::State::Offline);
  EXPECT_FALSE(client_->daily().problem.empty());
}

TEST_F(BoardClientTest, ABadAnswerIsOfflineNotACrash) {
  startWithPlayer();
  client_->refreshBoards("daily-2027-01-04");
  http->answer("/v1/boards/classic/top", 200, "not json at all");
  http->answer("/v1/boards/classic/me", 200, R"({"rank": "three"})");
  http->answer("/v1/boards/daily-2027-01-04/top", 200, R"({"entries": 5})");
  http->answer("/v1/boards/daily-2027-01-04/me", 500, "");
  client_->update();
  EXPECT_EQ(client_->classic().state, online::BoardView::State::Offline);
  EXPECT_FALSE(client_->classic().myRank);
  EXPECT_EQ(client_->daily().state, online::BoardView::State::Offline);
}

}  // namespace
