// The two stores behind one interface, the same cases on each: a retried upload is one
// run, a lease keeps a run to one verifier until it runs out, a verdict needs the lease,
// a board keeps each player's best proven run and ranks it, a rejected run never
// reaches one.
#include <gtest/gtest.h>

#include "board_process.h"
#include "server/board/store.h"

namespace {

using namespace board;

class BoardStore : public ::testing::TestWithParam<boardtest::Backend> {
 protected:
  void SetUp() override {
    folder_ = boardtest::freshFolder("store");
    url_ = boardtest::freshStoreUrl(GetParam(), folder_);
    BOARD_REQUIRE_BACKEND(url_);
    store_ = openStore(url_);
  }
  void TearDown() override {
    store_.reset();
    std::filesystem::remove_all(folder_);
  }
  int64_t run(int64_t player, const std::string& recording, int64_t coins, std::string board = "classic") {
    NewRun r;
    r.player = player;
    r.board = std::move(board);
    r.version = "highway 0.1.0";
    r.coins = coins;
    r.score = coins * 10;
    r.recording = recording;
    r.digest = "d-" + recording;
    r.submitted = 1000;
    return store_->addRun(r);
  }
  Verdict proven(int64_t coins) {
    Verdict v;
    v.verified = true;
    v.coins = coins;
    v.score = coins * 10;
    v.car = "Meteor";
    return v;
  }
  std::filesystem::path folder_;
  std::string url_;
  std::unique_ptr<Store> store_;
};

TEST_P(BoardStore, LeasesVerdictsAndBoards) {
  const int64_t ann = store_->createPlayer("hash-ann", 1), bob = store_->createPlayer("hash-bob", 2);
  EXPECT_EQ(store_->playerByToken("hash-ann"), ann);
  EXPECT_FALSE(store_->playerByToken("hash-nobody"));
  store_->setName(ann, "Ann");

  const int64_t a1 = run(ann, "a1", 30);
  EXPECT_EQ(run(ann, "a1", 30), a1) << "the same upload again is the same run";
  EXPECT_NE(run(bob, "a1", 30), a1) << "another player's upload of the same bytes is theirs";
  EXPECT_EQ(store_->pendingCount(), 2);

  // First come, first served; a held lease keeps the run from everyone else.
  auto j1 = store_->claim("v1", 10000, 5000);
  ASSERT_TRUE(j1);
  EXPECT_EQ(j1->run, a1);
  EXPECT_EQ(j1->recording, "a1");
  EXPECT_EQ(j1->attempts, 1);
  auto j2 = store_->claim("v2", 10001, 5000);
  ASSERT_TRUE(j2);
  EXPECT_NE(j2->run, a1);
  EXPECT_FALSE(store_->claim("v3", 10002, 5000)) << "both runs are leased";

  // v1 dies: once its lease runs out another verifier takes the run, and v1's late verdict is void.
  auto again = store_->claim("v3", 15001, 5000);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->run, a1);
  EXPECT_EQ(again->attempts, 2);
  EXPECT_FALSE(store_->finish(a1, "v1", proven(30), 15002));
  EXPECT_TRUE(store_->finish(a1, "v3", proven(30), 15003));
  EXPECT_FALSE(store_->finish(a1, "v3", proven(30), 15004)) << "a verdict is given once";

  Verdict no;
  no.reason = "diverged";
  no.message = "went another way";
  EXPECT_TRUE(store_->finish(j2->run, "v2", no, 15005));
  EXPECT_EQ(store_->pendingCount(), 0);

  auto r1 = store_->run(a1);
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->status, "verified");
  EXPECT_EQ(r1->provenCoins, 30);
  auto r2 = store_->run(j2->run);
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->status, "rejected");
  EXPECT_EQ(r2->reason, "diverged");
  EXPECT_FALSE(r2->provenCoins);
  EXPECT_TRUE(store_->verifiedRecording(a1));
  EXPECT_FALSE(store_->verifiedRecording(j2->run)) << "a rejected run's recording is not given out";

  auto top = store_->top("classic", 10);
  ASSERT_EQ(top.size(), 1u) << "the rejected run is on no board";
  EXPECT_EQ(top[0].name, "Ann");
  EXPECT_EQ(top[0].coins, 30);
  EXPECT_EQ(top[0].run, a1);
  EXPECT_FALSE(store_->best("classic", bob));

  // A worse proven run leaves the best in place; a better one replaces it; ties go to
  // the higher score, then the earlier run.
  const int64_t a2 = run(ann, "a2", 20);
  ASSERT_EQ(store_->claim("v1", 20000, 5000)->run, a2);
  EXPECT_TRUE(store_->finish(a2, "v1", proven(20), 20001));
  EXPECT_EQ(store_->best("classic", ann)->run, a1);
  const int64_t b1 = run(bob, "b1", 50);
  ASSERT_EQ(store_->claim("v1", 21000, 5000)->run, b1);
  EXPECT_TRUE(store_->finish(b1, "v1", proven(50), 21001));
  top = store_->top("classic", 10);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].run, b1);
  EXPECT_EQ(top[0].rank, 1);
  EXPECT_EQ(top[0].name, "");
  EXPECT_EQ(top[1].run, a1);
  EXPECT_EQ(store_->best("classic", ann)->rank, 2);
  EXPECT_EQ(store_->best("classic", bob)->rank, 1);
  EXPECT_EQ(store_->top("classic", 1).size(), 1u);
  EXPECT_TRUE(store_->top("daily-2027-01-04", 10).empty()) << "each board is its own";

  // A verifier that stops hands its runs back untried.
  const int64_t a3 = run(ann, "a3", 1);
  ASSERT_EQ(store_->claim("v9", 30000, 60000)->run, a3);
  store_->releaseAll("v9");
  auto back = store_->claim("v1", 30001, 5000);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->run, a3);
  EXPECT_EQ(back->attempts, 1);
  store_->release(a3, "v1");
  EXPECT_TRUE(store_->claim("v2", 30002, 5000));
}

TEST_P(BoardStore, ASecondOpeningFindsItsSchemaInPlace) {
  const int64_t ann = store_->createPlayer("hash-ann", 1);
  const int64_t a1 = run(ann, "a1", 3);
  // Two processes on one database (an API and a verifier) each open it; then a restart.
  auto second = openStore(url_);
  EXPECT_EQ(second->playerByToken("hash-ann"), ann);
  second.reset();
  store_.reset();
  store_ = openStore(url_);
  EXPECT_EQ(store_->playerByToken("hash-ann"), ann);
  ASSERT_TRUE(store_->run(a1));
  EXPECT_EQ(store_->run(a1)->status, "pending");
  EXPECT_EQ(store_->pendingCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardStore, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
