// Every score proven by replaying its run: real runs played by the game verify with their
// own coins and score; the same runs forged (one coin more, a higher score, one input
// changed, cut, another game version, random bytes, the wrong day's road) are each
// rejected for their reason; nothing rejected ever reaches a board. On each backend.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "board_process.h"
#include "engine/input/input.h"
#include "game/replay/byte_stream.h"
#include "game/replay/run_recording.h"
#include "real_runs.h"
#include "server/board/text_codec.h"

namespace {

using boardtest::BoardProcess;
using boardtest::Client;
using boardtest::RealRun;

// The sessions the cases take their runs from, played once per test process.
const std::vector<RealRun>& intoTheSide() {
  // The static keeps whatever the first call gave, for both backends. A session that failed is
  // kept too, as an empty list, and the size checks in the test then stop it.
  static const auto runs = boardtest::playSession(
      {"into_the_side", 5, 36, "4 click PlayBtn\n12 key Left down\n19.5 click CancelBtn\n20 click MenuBtn\n"},
      boardtest::freshFolder("session-side"));
  return runs;
}

// Shields, a boost and a slow strip, a repair after game over, a restart and a second run.
const std::vector<RealRun>& withCoins() {
  // The click on RestartBtn at 84 seconds separates the two runs. They come back ordered by place,
  // not by time, so callers must not take the first as the earlier one.
  static const auto runs = boardtest::playSession(
      {"repair_boost_slow", 8, 108,
       "4 click PlayBtn\n9 click ProtectBtn\n19.6 click ProtectBtn\n30.2 click ProtectBtn\n35 click WudengBtn\n"
       "40.8 click ProtectBtn\n44 click PauseBtn\n45 click ResumeBtn\n64.5 click CancelBtn\n65.5 click RepaireBtn\n"
       "77 key Left down\n84 click RestartBtn\n99 click MenuBtn\n"},
      boardtest::freshFolder("session-coins"));
  return runs;
}

// The recording with its first "Left" key turned into "Right": one input changed.
std::string steeredTheOtherWay(const std::string& bytes) {
  std::string why;
  auto run = replay::decode(bytes, replay::kVersion, why);
  if (!run) return {};
  // Both patterns are built as the stream stores a key: the item byte, then the key code as a
  // varint.
  std::string left, right;
  left += static_cast<char>(replay::Item::Key);
  replay::putVarint(left, static_cast<uint64_t>(engine::keyCodeFromName("Left")));
  right += static_cast<char>(replay::Item::Key);
  replay::putVarint(right, static_cast<uint64_t>(engine::keyCodeFromName("Right")));
  // The search also asks for the byte 1 after the key code, but left itself stays without it, so
  // the replacement below leaves that byte alone.
  const size_t at = run->stream.find(left + '\1');
  // A varint's length depends on its value. Equal lengths mean the swap moves no later byte of the
  // stream; otherwise the result is empty, which the test reports as a failed precondition.
  if (at == std::string::npos || left.size() != right.size()) return {};
  run->stream.replace(at, right.size(), right);
  // Encoding the run anew keeps the recording readable, so the case can end as "diverged" and not
  // as "damaged".
  return replay::encode(*run);
}

// The standard fixes the output of mt19937 for a given seed, so the same bytes are sent on each
// run and a failure can be repeated. The cast keeps the low 8 bits of each number.
std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

class BoardVerification : public ::testing::TestWithParam<boardtest::Backend> {
 protected:
  void SetUp() override {
    folder_ = boardtest::freshFolder("verify");
    url_ = boardtest::freshStoreUrl(GetParam(), folder_);
    BOARD_REQUIRE_BACKEND(url_);
  }
  // The server is a local of the test body, so it is gone before the folder is removed, even when
  // an ASSERT ends the test early.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
  std::string url_;
};

TEST_P(BoardVerification, RealRunsVerifyAndForgeriesAreRejectedForTheirReason) {
  const auto& side = intoTheSide();
  const auto& coins = withCoins();
  ASSERT_EQ(side.size(), 1u) << "the session stores one run";
  ASSERT_EQ(coins.size(), 2u) << "the session stores two runs";
  // The two choices mirror each other, so rich and second are different runs even when the coins
  // are equal.
  const RealRun& rich = coins[0].coins > coins[1].coins ? coins[0] : coins[1];
  const RealRun& second = coins[0].coins > coins[1].coins ? coins[1] : coins[0];
  ASSERT_GT(rich.coins, 0) << "the case needs a run with coins";
  const std::string steered = steeredTheOtherWay(side[0].bytes);
  ASSERT_FALSE(steered.empty()) << "the run has a Left key to change";

  BoardProcess server;
  // Sanitizer builds replay far slower than players' builds: generous limits here.
  ASSERT_TRUE(server.start({"--db", url_, "--verifiers", "3", "--no-rate-limits", "--verify-cpu", "600", "--verify-wall", "600"}));
  Client c(server.port());
  const std::string version = HIGHWAY_VERSION_TEXT;

  struct Case {
    const char* what;
    std::string recording;
    std::string board;
    std::string version;
    int64_t coins, score;
    const char* expect;  // verified, or the reason
  };
  const time_t now = time(nullptr);
  tm utc{};
  // Board days are counted in UTC; local time could name a neighbouring day.
  gmtime_r(&now, &utc);
  char today[32];
  strftime(today, sizeof today, "daily-%Y-%m-%d", &utc);
  // Each forgery changes one thing and keeps the rest true, so that only the intended check can
  // give the reason. The steered run claims the original's own figures, and only replaying it
  // shows the change. The bytes behind "HWRN" get past a look at the first four characters. The
  // run on today's board claims its true figures, but its road does not come from the date.
  const Case cases[] = {
      {"the run with coins", rich.bytes, "classic", version, rich.coins, rich.score, "verified"},
      {"the run after a restart", second.bytes, "classic", version, second.coins, second.score, "verified"},
      {"a run into the side", side[0].bytes, "classic", version, side[0].coins, side[0].score, "verified"},
      {"one coin more", rich.bytes, "classic", version, rich.coins + 1, rich.score, "score_differs"},
      {"a higher score", side[0].bytes, "classic", version, side[0].coins, side[0].score + 1, "score_differs"},
      {"one input changed", steered, "classic", version, side[0].coins, side[0].score, "diverged"},
      {"cut", rich.bytes.substr(0, rich.bytes.size() - 7), "classic", version, rich.coins, rich.score, "damaged"},
      {"cut to its header", rich.bytes.substr(0, 40), "classic", version, rich.coins, rich.score, "damaged"},
      {"another game version", rich.bytes, "classic", "highway 0.0.1", rich.coins, rich.score, "version"},
      {"random bytes", randomBytes(4000, 1), "classic", version, 5, 50, "damaged"},
      {"random bytes behind the magic", "HWRN" + randomBytes(4000, 2), "classic", version, 5, 50, "damaged"},
      {"a classic road on a daily board", rich.bytes, today, version, rich.coins, rich.score, "wrong_day"},
  };
  // Each case by its own player, so that each board entry says which case put it there.
  std::vector<std::pair<const Case*, int64_t>> submitted;
  // Asking for a player's own place needs that player's token, so tokens are kept by run id.
  std::map<int64_t, std::string> tokens;
  for (const Case& k : cases) {
    const std::string token = c.newPlayer();
    ASSERT_FALSE(token.empty());
    const std::string body = nlohmann::json{{"board", k.board}, {"version", k.version}, {"coins", k.coins}, {"score", k.score},
                                            {"recording", board::base64Encode(k.recording)}}.dump();
    auto a = c.send("POST", "/v1/runs", body, token);
    // 202 is expected for the forgeries as well: the upload checks the form of the body, and the
    // recording is judged later by a verifier. The ids are read only after this check.
    ASSERT_EQ(a.status, 202) << k.what << ": " << a.raw;
    // The pointer refers into the cases array, which outlives this list.
    submitted.emplace_back(&k, a.body["id"].get<int64_t>());
    tokens[a.body["id"].get<int64_t>()] = token;
  }
  std::set<int64_t> verified;
  // All runs are queued before the first wait, so the three verifiers work side by side and may
  // finish in any order. Waiting by id makes that order irrelevant.
  for (const auto& [k, id] : submitted) {
    SCOPED_TRACE(k->what);
    auto v = c.waitForVerdict(id, 600.0);
    const std::string want = k->expect;
    if (want == "verified") {
      // value() with a default turns an absent field into a failed comparison that prints the
      // reply, instead of an exception.
      EXPECT_EQ(v.value("status", ""), "verified") << v.dump();
      EXPECT_EQ(v.value("coins", -1), k->coins);
      EXPECT_EQ(v.value("score", -1), k->score);
      verified.insert(id);
      // No token is sent: a verified recording is open to everyone, while the same request for a
      // rejected run below gets 409.
      auto rec = c.send("GET", "/v1/runs/" + std::to_string(id) + "/recording");
      ASSERT_EQ(rec.status, 200);
      EXPECT_EQ(board::base64Decode(rec.body.value("recording", "")), k->recording) << "the recording to watch is the one proven";
    } else {
      EXPECT_EQ(v.value("status", ""), "rejected") << v.dump();
      EXPECT_EQ(v.value("reason", ""), want) << v.dump();
      EXPECT_EQ(c.send("GET", "/v1/runs/" + std::to_string(id) + "/recording").status, 409);
      auto me = c.send("GET", "/v1/boards/" + k->board + "/me", "", tokens[id]);
      // This player has sent nothing but the rejected run, so any rank would have to come from it.
      EXPECT_TRUE(me.body["rank"].is_null()) << me.raw;
    }
  }
  // The boards hold the proven runs and nothing else.
  for (const std::string& board : {std::string("classic"), std::string(today)}) {
    // The limit of 100 is far above the 12 runs submitted, so no entry can be cut off and the sets
    // compare in full.
    auto top = c.send("GET", "/v1/boards/" + board + "/top?limit=100");
    ASSERT_EQ(top.status, 200);
    std::set<int64_t> onBoard;
    for (const auto& e : top.body["entries"]) onBoard.insert(e["run"].get<int64_t>());
    if (board == "classic") {
      // Equal sets catch both a proven run that is missing and a rejected one that slipped in.
      EXPECT_EQ(onBoard, verified);
    } else {
      // The only run sent to today's board is the one rejected as wrong_day.
      EXPECT_TRUE(onBoard.empty());
    }
  }
  auto top = c.send("GET", "/v1/boards/classic/top");
  ASSERT_FALSE(top.body["entries"].empty());
  // Only coins are compared, so a tie would pass as well. It does need rich to have at least as
  // many coins as the run into the side.
  EXPECT_EQ(top.body["entries"][0]["coins"].get<int64_t>(), rich.coins) << "the most coins first";
  EXPECT_EQ(server.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardVerification, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
