// Every input under tests/fuzz/<target>/ (the seeds, and whatever a fuzz run found)
// goes through its fuzz target on each test run: what was fixed stays fixed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

const Target kTargets[] = {
    {"script", fuzz::scriptParser},         {"score_history", fuzz::scoreHistory}, {"host_callbacks", fuzz::hostCallbacks},
    {"command_line", fuzz::commandLine},     {"store_values", fuzz::storeValues},   {"run_recording", fuzz::runRecording},
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryInputPasses) {
  const Target t = GetParam();
  fs::path dir = fs::path(HIGHWAY_SOURCE_DIR) / "tests" / "fuzz" / t.name;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  std::vector<fs::path> inputs;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) inputs.push_back(e.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());
  // A target keeps state of its own (the host one a whole game): a child process of its
  // own keeps it from the other tests, and a crash names the input.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (const auto& p : inputs) {
      std::fprintf(stderr, "%s\n", p.filename().c_str());
      std::ifstream in(p, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      t.run(bytes.data(), bytes.size());
    }
    std::fflush(nullptr);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the last input named above failed (status " << status << ")";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
