// SIGTERM while a replay is under way: the server ends cleanly (status 0, at once, not
// after the replay), and the run it was proving is handed back untried, so the next
// verifier takes it without waiting for the lease to run out. On each backend.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "board_process.h"
#include "server/board/store.h"
#include "server/board/text_codec.h"

namespace {

using boardtest::BoardProcess;
using boardtest::Client;

class BoardShutdown : public ::testing::TestWithParam<boardtest::Backend> {
 protected:
  void SetUp() override {
    folder_ = boardtest::freshFolder("shutdown");
    url_ = boardtest::freshStoreUrl(GetParam(), folder_);
    BOARD_REQUIRE_BACKEND(url_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
  std::string url_;
};

TEST_P(BoardShutdown, ARunUnderReplayGoesBackToTheQueue) {
  // A replay that takes a minute: the server is surely in the middle of it.
  const auto slow = folder_ / "slow-verify";
  const std::string real = (std::filesystem::path(BOARD_BINARY).parent_path() / "highway-verify").string();
  std::ofstream(slow) << "#!/bin/sh\n[ \"$1\" = --version ] && exec " << real << " --version\nsleep 60\nexec " << real << "\n";
  chmod(slow.c_str(), 0755);

  BoardProcess server;
  ASSERT_TRUE(server.start({"--db", url_, "--verifiers", "1", "--lease", "600", "--verifier", slow.string(), "--no-rate-limits"}));
  Client c(server.port());
  const std::string token = c.newPlayer();
  const std::string body = nlohmann::json{{"board", "classic"}, {"version", HIGHWAY_VERSION_TEXT}, {"coins", 1}, {"score", 1},
                                          {"recording", board::base64Encode("a run under replay")}}.dump();
  auto a = c.send("POST", "/v1/runs", body, token);
  ASSERT_EQ(a.status, 202) << a.raw;
  const int64_t id = a.body["id"];
  // Leased by the server's verifier: nobody else may take it for ten minutes.
  auto store = board::openStore(url_);
  const auto now = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  for (int i = 0; i < 200 && store->pendingCount() == 1; ++i) {
    if (!store->claim("probe", now(), 1000)) break;
    store->release(id, "probe");  // not leased yet: give it back and look again
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(store->claim("probe", now(), 1000)) << "the server's verifier holds the run";

  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(server.stop(), 0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 20.0) << "it did not wait for the replay";
  auto job = store->claim("next", now(), 1000);
  ASSERT_TRUE(job) << "the run went back to the queue";
  EXPECT_EQ(job->run, id);
  EXPECT_EQ(store->run(id)->status, "pending");
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardShutdown, ::testing::Values("sqlite", "postgresql"), [](const auto& info) { return info.param; });

}  // namespace
