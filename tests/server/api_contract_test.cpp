// The API as a client sees it, request by request, on each backend: the real server on a
// loopback port, good and bad bodies, no token, a foreign or malformed token, bad names,
// the limits on sizes and rates, and the browser build served beside it.
#include <gtest/gtest.h>

#include "board_process.h"
#include "server/board/text_codec.h"

namespace {

using boardtest::Answer;
using boardtest::BoardProcess;
using boardtest::Client;

// Each case gets its own folder, store and server process, and runs once per backend named at the
// end.
class BoardApi : public ::testing::TestWithParam<boardtest::Backend> {
 protected:
  // The folder comes first because the SQLite URL points into it. The backend check returns from
  // the function it stands in, so it has to be here itself; a skip or failure in SetUp keeps the
  // test body from running.
  void SetUp() override {
    folder_ = boardtest::freshFolder("api");
    url_ = boardtest::freshStoreUrl(GetParam(), folder_);
    BOARD_REQUIRE_BACKEND(url_);
  }
  // GoogleTest calls this even after SetUp skipped, so the folder made before the backend check
  // goes too.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Extra arguments follow the common ones. The port is chosen by the system at start, so
  // server_.port() means something only after this returned true.
  bool start(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--db", url_, "--verifiers", "1"};
    args.insert(args.end(), more.begin(), more.end());
    return server_.start(args);
  }
  std::filesystem::path folder_;
  std::string url_;
  // Its destructor stops the process, so a failed ASSERT that leaves a test early does not leave a
  // server running.
  BoardProcess server_;
};

// Today's daily board (UTC).
std::string todaysBoard() {
  // The board's name comes from the UTC date, not the local one, in the form daily-2027-01-04.
  const time_t now = time(nullptr);
  tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  strftime(buf, sizeof buf, "daily-%Y-%m-%d", &utc);
  return buf;
}

// Coins go in unquoted, so a caller can pass any JSON number, such as -4. Nothing is escaped: the
// other arguments must hold no quotes or backslashes, which base64 text never does.
std::string runBody(const std::string& board, const std::string& version, const std::string& coins, const std::string& recording) {
  return "{\"board\":\"" + board + "\",\"version\":\"" + version + "\",\"coins\":" + coins + ",\"score\":5,\"recording\":\"" +
         recording + "\"}";
}

TEST_P(BoardApi, RequestsAndAnswers) {
  // All requests come from one address, so the limits are off to keep a 429 from replacing the
  // status under test.
  ASSERT_TRUE(start({"--no-rate-limits"}));
  Client c(server_.port());
  const std::string ann = c.newPlayer(), bob = c.newPlayer();
  ASSERT_EQ(ann.size(), 64u);
  ASSERT_NE(ann, bob);
  const std::string version = HIGHWAY_VERSION_TEXT;
  // Valid base64 around content that is no recording: submission accepts it with 202, and only
  // verification turns it down.
  const std::string junk = board::base64Encode("not a recording at all"), junk2 = board::base64Encode("nor is this one");
  // Sent before the table is built, because the status and recording paths in it need a real run
  // id.
  auto first = c.send("POST", "/v1/runs", runBody("classic", version, "3", junk), ann);
  ASSERT_EQ(first.status, 202) << first.raw;
  const std::string run = std::to_string(first.body["id"].get<int64_t>());

  // Malformed is a token of the wrong length; Unknown has the right 64 characters but was never
  // issued. Both must give 401.
  enum Auth { None, Ann, Bob, Malformed, Unknown };
  struct Case {
    const char* what;
    const char* method;
    std::string path;
    Auth auth;
    std::string body;
    int status;
    const char* code;  // the error's code, or for a success a field the answer must hold
  };
  // 3 MiB, above the 2 MiB limit. It is not JSON either, so the expected 413 shows that size is
  // judged before the content is parsed.
  const std::string huge(3u << 20, 'x');
  // The rows run in order against one server and share its state. The 409 row does not depend on
  // timing: Ann's junk run is unproven while pending and stays so once rejected.
  const Case cases[] = {
      {"a new player", "POST", "/v1/players", None, "{}", 201, "token"},
      {"a name", "PUT", "/v1/players/me", Ann, "{\"name\":\"Ann 速い\"}", 200, "name"},
      {"a name without a token", "PUT", "/v1/players/me", None, "{\"name\":\"Ann\"}", 401, "unauthorized"},
      {"a name with a malformed token", "PUT", "/v1/players/me", Malformed, "{\"name\":\"Ann\"}", 401, "unauthorized"},
      {"a name with an unknown token", "PUT", "/v1/players/me", Unknown, "{\"name\":\"Ann\"}", 401, "unauthorized"},
      {"markup as a name", "PUT", "/v1/players/me", Ann, "{\"name\":\"<script>\"}", 400, "bad_name"},
      {"an invisible character in a name", "PUT", "/v1/players/me", Ann, "{\"name\":\"A\\u200bnn\"}", 400, "bad_name"},
      {"a name too long", "PUT", "/v1/players/me", Ann, "{\"name\":\"abcdefghijklmnopq\"}", 400, "bad_name"},
      {"a name that is a number", "PUT", "/v1/players/me", Ann, "{\"name\":7}", 400, "bad_name"},
      {"a name body that is not JSON", "PUT", "/v1/players/me", Ann, "name=Ann", 400, "bad_json"},
      {"a run", "POST", "/v1/runs", Bob, runBody("classic", version, "1", junk), 202, "id"},
      {"a run for today", "POST", "/v1/runs", Bob, runBody(todaysBoard(), version, "1", junk2), 202, "id"},
      {"a run without a token", "POST", "/v1/runs", None, runBody("classic", version, "1", junk), 401, "unauthorized"},
      {"a run with an unknown token", "POST", "/v1/runs", Unknown, runBody("classic", version, "1", junk), 401, "unauthorized"},
      {"a run of another game version", "POST", "/v1/runs", Bob, runBody("classic", "highway 0.0.9", "1", junk), 202, "id"},
      {"a run for no board", "POST", "/v1/runs", Bob, runBody("weekly", version, "1", junk), 400, "bad_board"},
      {"a run with negative coins", "POST", "/v1/runs", Bob, runBody("classic", version, "-4", junk), 400, "bad_coins"},
      {"a run without base64", "POST", "/v1/runs", Bob, runBody("classic", version, "1", "%%%%"), 400, "bad_recording"},
      {"a run that is not JSON", "POST", "/v1/runs", Bob, "{\"board\"", 400, "bad_json"},
      {"a body over 2 MiB", "POST", "/v1/runs", Bob, huge, 413, "body_too_large"},
      {"a run's status", "GET", "/v1/runs/" + run, None, "", 200, "status"},
      {"no such run", "GET", "/v1/runs/999999", None, "", 404, "not_found"},
      {"a run id that is no number", "GET", "/v1/runs/abc", None, "", 404, "not_found"},
      {"a run id past 64 bits", "GET", "/v1/runs/99999999999999999999999", None, "", 404, "not_found"},
      {"an unproven run's recording", "GET", "/v1/runs/" + run + "/recording", None, "", 409, "not_verified"},
      {"no such run's recording", "GET", "/v1/runs/999999/recording", None, "", 404, "not_found"},
      {"the top", "GET", "/v1/boards/classic/top", None, "", 200, "entries"},
      {"the top 100", "GET", "/v1/boards/classic/top?limit=100", None, "", 200, "entries"},
      {"the top 101", "GET", "/v1/boards/classic/top?limit=101", None, "", 400, "bad_limit"},
      {"the top 0", "GET", "/v1/boards/classic/top?limit=0", None, "", 400, "bad_limit"},
      {"the top few", "GET", "/v1/boards/classic/top?limit=few", None, "", 400, "bad_limit"},
      {"a day's top", "GET", "/v1/boards/" + todaysBoard() + "/top", None, "", 200, "entries"},
      {"no such board's top", "GET", "/v1/boards/weekly/top", None, "", 404, "no_board"},
      {"my place", "GET", "/v1/boards/classic/me", Ann, "", 200, "rank"},
      {"my place without a token", "GET", "/v1/boards/classic/me", None, "", 401, "unauthorized"},
      {"my place on no board", "GET", "/v1/boards/weekly/me", Ann, "", 404, "no_board"},
      {"health", "GET", "/healthz", None, "", 200, "status"},
      {"an unknown path", "GET", "/v2/runs", None, "", 404, "not_found"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // An empty token makes the client send no Authorization header at all.
    const std::string token = k.auth == Ann ? ann : k.auth == Bob ? bob : k.auth == Malformed ? "abc" : k.auth == Unknown ? std::string(64, 'a') : "";
    Answer a = c.send(k.method, k.path, k.body, token);
    EXPECT_EQ(a.status, k.status) << a.raw;
    // The client parses without exceptions, so an answer that is not JSON arrives as a discarded
    // value. Stopping here matters because value() throws on anything but an object.
    ASSERT_TRUE(a.body.is_object()) << a.raw;
    if (k.status >= 400) {
      EXPECT_EQ(a.body.value("code", ""), k.code) << a.raw;
      EXPECT_FALSE(a.body.value("error", "").empty()) << a.raw;
    } else {
      EXPECT_TRUE(a.body.contains(k.code)) << a.raw;
    }
  }

  // Another version is answered 202 and refused at once, telling the player what to do.
  auto old = c.send("POST", "/v1/runs", runBody("classic", "highway 0.0.9", "2", junk2), bob);
  ASSERT_EQ(old.status, 202);
  // Verification runs after the 202, so the verdict has to be polled for.
  auto verdict = c.waitForVerdict(old.body["id"].get<int64_t>());
  EXPECT_EQ(verdict.value("status", ""), "rejected");
  EXPECT_EQ(verdict.value("reason", ""), "version");
  EXPECT_NE(verdict.value("message", "").find("update the game"), std::string::npos);
  // The junk is proven to be no run; it reaches no board.
  verdict = c.waitForVerdict(std::stoll(run));
  EXPECT_EQ(verdict.value("reason", ""), "damaged") << verdict.dump();
  // No run sent in this test holds a valid recording, so the board is empty even if some are still
  // pending.
  EXPECT_TRUE(c.send("GET", "/v1/boards/classic/top").body["entries"].empty());
  auto me = c.send("GET", "/v1/boards/classic/me", "", ann);
  // The rank key is present but null for a player without a proven run, which is why the table's
  // "my place" row finds it.
  EXPECT_TRUE(me.body["rank"].is_null()) << me.raw;

  auto metrics = c.send("GET", "/metrics");
  EXPECT_EQ(metrics.status, 200);
  // These lines rely on the traffic above: accepted submissions, requests for the top, and the
  // damaged verdict already waited for. The answer is plain text, so the raw body is searched.
  for (const char* line : {"board_requests_total{route=\"submit\",status=\"202\"}", "board_request_seconds_bucket{route=\"top\",le=\"+Inf\"}",
                           "board_queue_runs ", "board_verifications_total{outcome=\"damaged\"}"})
    EXPECT_NE(metrics.raw.find(line), std::string::npos) << line;
  EXPECT_EQ(metrics.raw.find(ann), std::string::npos) << "a token never shows";
  // stop() gives -1 if the server died by a signal or had to be killed, so 0 demands an orderly
  // exit on SIGTERM.
  EXPECT_EQ(server_.stop(), 0);
}

TEST_P(BoardApi, RateLimitsPerAddressAndPerToken) {
  // Low rates keep the allowance from refilling noticeably during the loops, since the exact
  // counts below depend on it.
  ASSERT_TRUE(start({"--rate-players", "2", "--rate-runs", "3"}));
  Client c(server_.port());
  // The bursts equal the defaults' (10 players, 20 runs) whatever the rate: spend them.
  std::vector<std::string> tokens;
  int created = 0, limited = 0;
  // No token is sent, so these count against the address: of 14 requests, 10 use up the burst and
  // 4 are refused.
  for (int i = 0; i < 14; ++i) {
    auto a = c.send("POST", "/v1/players", "{}");
    if (a.status == 201) {
      ++created;
      tokens.push_back(a.body["token"]);
    } else if (a.status == 429) {
      ++limited;
      EXPECT_EQ(a.body.value("code", ""), "rate_limited");
    }
  }
  EXPECT_EQ(created, 10);
  EXPECT_EQ(limited, 4);
  const std::string junk = board::base64Encode("junk");
  int accepted = 0, refused = 0;
  for (int i = 0; i < 24; ++i) {
    // All from one token: 24 runs against a burst of 20 leave 4 refused. Any other status enters
    // neither count and so shows up in the totals.
    auto a = c.send("POST", "/v1/runs", runBody("classic", HIGHWAY_VERSION_TEXT, std::to_string(i), junk), tokens[0]);
    if (a.status == 202) ++accepted;
    if (a.status == 429) ++refused;
  }
  EXPECT_EQ(accepted, 20);
  EXPECT_EQ(refused, 4);
  // Another player's own allowance is untouched.
  EXPECT_EQ(c.send("POST", "/v1/runs", runBody("classic", HIGHWAY_VERSION_TEXT, "1", junk), tokens[1]).status, 202);
}

TEST_P(BoardApi, ServesTheBrowserBuildFromTheSameOrigin) {
  const auto web = folder_ / "web";
  std::filesystem::create_directories(web);
  // Each temporary stream closes at the end of its statement, so the files are on disk before the
  // server starts.
  std::ofstream(web / "index.html") << "<!doctype html><title>Highway</title>";
  std::ofstream(web / "highway.wasm") << "\0asm";
  // Every build says it has no board; served from here, the board's own answer wins.
  std::ofstream(web / "board.json") << R"({"board": false})";
  ASSERT_TRUE(start({"--web", web.string()}));
  // A plain HTTP client, because the test client's answer carries no headers and the content type
  // is checked below.
  httplib::Client http("127.0.0.1", server_.port());
  auto page = http.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Highway"), std::string::npos);
  auto wasm = http.Get("/highway.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
  // With SQLite the store is a real file at that place, one level above the served folder, so a
  // path that escaped would find it.
  auto outside = http.Get("/../board.sqlite3");
  ASSERT_TRUE(outside);
  EXPECT_GE(outside->status, 400);
  EXPECT_EQ(http.Get("/healthz")->status, 200) << "the API beside it";
  auto marker = http.Get("/board.json");
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->status, 200);
  EXPECT_EQ(nlohmann::json::parse(marker->body).value("board", false), true) << marker->body;
}

// The lambda puts the backend's name into the test's name, giving
// BoardApi.RequestsAndAnswers/sqlite instead of a bare index. GoogleTest allows only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Backends, BoardApi, ::testing::Values("sqlite", "postgresql"), [](const auto& info) { return info.param; });

}  // namespace
