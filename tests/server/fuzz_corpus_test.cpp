// The board's fuzz target over its seed corpus and whatever a fuzz run found and was
// copied there (tests/fuzz/board_run/): each input must pass the target's invariants.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/board/board_fuzz_targets.h"
#include "support/run_binary.h"

TEST(BoardFuzzCorpus, EverySeedPassesTheTarget) {
  const std::filesystem::path dir = std::filesystem::path(HIGHWAY_SOURCE_DIR) / "tests/fuzz/board_run";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string bytes = testsupport::slurp(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(fuzz::boardRun(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++seen;
  }
  EXPECT_GT(seen, 0) << "the corpus is in the source tree";
}
