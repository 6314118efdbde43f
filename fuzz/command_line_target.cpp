/*
 * Splits fuzz bytes into an argument list, runs the app's command-line parser on it and aborts
 * when the exit status or an accepted option breaks a rule.
 */
#include <cmath>
#include <string>
#include <vector>

#include "app/options.h"
#include "fuzz/fuzz_targets.h"

namespace fuzz {

int commandLine(const uint8_t* data, size_t size) {
  // argv[1..] are the NUL-separated pieces of the input.
  std::vector<std::string> args{"highway"};
  std::string cur;
  for (size_t i = 0; i < size && args.size() < 64; ++i) {
    // Two NULs in a row give an empty argument: "a\0\0b" becomes "a", "", "b".
    if (data[i] == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(data[i]));
    }
  }
  if (!cur.empty()) args.push_back(cur);
  std::vector<char*> argv;
  // Pointers are taken only once args is complete, as a later push_back could reallocate it and
  // leave them dangling.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  app::Options o;
  auto status = app::parseCommandLine(static_cast<int>(args.size()), argv.data(), o);
  if (status) {
    require(*status == 0 || *status == 2, "an exit status other than 0 and 2");
    return 0;
  }
  // Accepted: every number is one the run can use.
  require(o.fps >= 1 && o.fps <= 100000, "an fps out of range");
  require(!o.frames || *o.frames >= 0, "negative frames");
  require(!o.seconds || (std::isfinite(*o.seconds) && *o.seconds >= 0), "seconds negative or not finite");
  require(!o.screenshotAt || (std::isfinite(*o.screenshotAt) && *o.screenshotAt >= 0), "--at negative or not finite");
  require(o.traceEvery >= 1, "trace-every below 1");
  // Checked both ways: a path without a time aborts, and so does a time without a path.
  require(o.screenshotPath.empty() == !o.screenshotAt, "--screenshot without --at");
  return 0;
}

}  // namespace fuzz
