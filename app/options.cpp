#include "app/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "app/file_roles.h"
#include "app/quote.h"
#include "game/online/daily.h"
#include "game/online/online.h"
#include "engine/core/std_compat.h"
#include "engine/store/save_path.h"

namespace app {

std::string defaultSavePath() { return engine::defaultSave().path; }

namespace {

// Numbers on the command line are plain decimal and in range, or the run does not start:
// no hexadecimal, no exponent, no NaN or infinity, nothing that only fits after wrapping.
// Each value is taken as text and read here, so that an error names the option, what it
// expects and what it got, in one short line.
struct NumberOption {
  const char* flag;
  const char* what;  // "a whole number", "a number of seconds"
  double lo, hi;
  const char* label = nullptr;  // what --help calls the value, when neither INT nor SECONDS
};

constexpr double kNoUpperLimit = std::numeric_limits<double>::infinity();

std::string expectation(const NumberOption& n) {
  // Every limit is a whole number, for the options that take fractions too.
  auto num = [](double v) { return std::to_string(static_cast<long long>(v)); };
  if (n.hi == kNoUpperLimit) return std::string(n.what) + ", " + num(n.lo) + " or more";
  return std::string(n.what) + " from " + num(n.lo) + " to " + num(n.hi);
}

// "INT 1..100000", "SECONDS >= 0": what --help shows for the option.
std::string typeLabel(const NumberOption& n) {
  const bool whole = std::string_view(n.what) == "a whole number";
  std::string label = n.label ? n.label : whole ? "INT" : "SECONDS";
  auto num = [](double v) { return std::to_string(static_cast<long long>(v)); };
  if (n.hi == kNoUpperLimit) return label + " >= " + num(n.lo);
  return label + " " + num(n.lo) + ".." + num(n.hi);
}

// The value, or an error line (without the "highway: " prefix).
template <class T>
std::optional<T> readNumber(const NumberOption& n, const std::string& text, std::string& error) {
  const char* b = text.data();
  const char* e = b + text.size();
  std::from_chars_result r{};
  T v{};
  if constexpr (std::is_integral_v<T>) r = std::from_chars(b, e, v, 10);
  else r = std::from_chars(b, e, v, std::chars_format::fixed);
  std::string why;
  if (r.ec == std::errc::result_out_of_range && r.ptr == e) why = ", which is out of range";
  else if (r.ec != std::errc() || r.ptr != e || text.empty()) why = ", which is not a decimal number";
  else if constexpr (!std::is_integral_v<T>) {
    if (!std::isfinite(v)) why = ", which is not a decimal number";
  }
  if (why.empty() && (static_cast<double>(v) < n.lo || static_cast<double>(v) > n.hi)) why = ", which is out of range";
  if (why.empty()) return v;
  error = std::string(n.flag) + " expects " + expectation(n) + ", got " + shortQuote(text) + why;
  return std::nullopt;
}

// CLI11 lists an option's exclusions in the order of their addresses, which differs between
// builds (the browser build's --help printed them in another order): by name, they read the
// same everywhere.
class SortedExcludesFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* opt) const override {
    std::string out = CLI::Formatter::make_option_opts(opt);
    const std::string label = " " + get_label("Excludes") + ":";
    const size_t at = out.find(label);
    if (at == std::string::npos) return out;
    std::vector<std::string> names;
    for (const CLI::Option* other : opt->get_excludes()) names.push_back(other->get_name());
    std::sort(names.begin(), names.end());
    // The exclusions are the last thing CLI11 writes there.
    out.erase(at + label.size());
    for (const std::string& name : names) out += " " + name;
    return out;
  }
};

constexpr NumberOption kFps{"--fps", "a whole number", 1, 100000};
constexpr NumberOption kFpsCap{"--fps-cap", "a whole number", 0, 100000};
constexpr NumberOption kFrames{"--frames", "a whole number", 0, kNoUpperLimit};
constexpr NumberOption kSeconds{"--seconds", "a number of seconds", 0, kNoUpperLimit};
constexpr NumberOption kSeed{"--seed", "a whole number", -2147483648.0, 2147483647.0};
constexpr NumberOption kTraceEvery{"--trace-every", "a whole number", 1, 2147483647.0};
constexpr NumberOption kAt{"--at", "a number of seconds", 0, kNoUpperLimit};
constexpr NumberOption kReplayBest{"--replay-best", "a rank", 1, 10, "RANK"};
// As large as a recording's screen may be.
constexpr int kMaxScreenSide = 16384;

// "WxH" in whole pixels, each side 1 to kMaxScreenSide; false with the error line.
bool readSize(const std::string& text, int& w, int& h, std::string& error) {
  const size_t x = text.find('x');
  auto side = [](std::string_view t, int& v) {
    if (t.empty() || t.size() > 5) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
    return r.ec == std::errc() && v >= 1 && v <= kMaxScreenSide;
  };
  if (x != std::string::npos && side(std::string_view(text).substr(0, x), w) && side(std::string_view(text).substr(x + 1), h))
    return true;
  error = "--size expects WIDTHxHEIGHT in whole pixels, each from 1 to " + std::to_string(kMaxScreenSide) + ", got " +
          shortQuote(text);
  return false;
}

}  // namespace

std::optional<int> parseCommandLine(int argc, char** argv, Options& o) {
  CLI::App cli{"Highway: an endless five-lane highway racing game.", "highway"};
  cli.formatter(std::make_shared<SortedExcludesFormatter>());
  cli.set_version_flag("--version", std::string("highway ") + HIGHWAY_VERSION);
  cli.add_flag("--headless", o.headless, "no window, no audio device, fixed frame time");
  std::string fps, fpsCap, frames, seconds, seed, traceEvery, at, size, replayBest;
  // Each number option is labelled with its type and range in --help, from the same table
  // that checks it.
  auto number = [&](const NumberOption& n, std::string& text, const char* help) {
    return cli.add_option(n.flag, text, help)->type_name(typeLabel(n));
  };
  auto* fpsOpt = number(kFps, fps, "headless frames per second (default 60)");
  auto* fpsCapOpt = number(kFpsCap, fpsCap, "window frames per second at most (default: the display's refresh rate when vsync does not hold it; 0: uncapped, no vsync)");
  auto* sizeOpt = cli.add_option("--size", size, "window (or headless screen) size WxH in pixels (default 960x540)")->type_name("WxH");
  auto* framesOpt = number(kFrames, frames, "stop after N frames");
  auto* secondsOpt = number(kSeconds, seconds, "stop after S seconds of run time");
  auto* seedOpt = number(kSeed, seed, "seed of the shared random generator and of the virtual clock");
  cli.add_option("--save", o.savePath, "settings store file (default: " + defaultSavePath() + ")")->type_name("FILE");
  cli.add_option("--scene", o.scene, "after start-up go straight to NAME (Scene_UI or Scene_Game; Scene_Demo: the engine demo)")->type_name("NAME");
  cli.add_option("--script", o.scriptPath, "timed input script")->type_name("FILE");
  cli.add_flag("--autopilot", o.autopilot, "a bot plays");
  cli.add_option("--trace", o.tracePath, "write one JSON object per frame to FILE")->type_name("FILE");
  auto* traceEveryOpt = number(kTraceEvery, traceEvery, "with --trace, write every K-th frame");
  cli.add_flag("--summary", o.summary, "on exit, print one JSON object on stdout");
  cli.add_option("--dump-scene", o.dumpScenePath, "on exit, write every loaded scene object as JSON to FILE")->type_name("FILE");
  auto* shotOpt = cli.add_option("--screenshot", o.screenshotPath, "render the frame at run time --at T to a PNG")->type_name("FILE");
  auto* atOpt = number(kAt, at, "run time of the screenshot, seconds");
  cli.add_flag("--verbose", o.verbose, "log to stderr");
  auto* recordOpt = cli.add_option("--record", o.recordPath, "write what the player does to FILE, for --replay (a bug report)")->type_name("FILE");
  auto* replayOpt = cli.add_option("--replay", o.replayPath, "play a --record file back headless, frame by frame (its own seed and frame times)")->type_name("FILE");
  auto* replayBestOpt = number(kReplayBest, replayBest, "play the save's RANK-th best stored run back headless, 1 the best (its trace is the run's)");
  std::string board;
  auto* boardOpt = cli.add_option("--board", board, "the online board's address (http://host:port), kept in the save for later starts; off forgets it")->type_name("URL");
  auto* dailyOpt = cli.add_option("--daily-date", o.dailyDate, "the UTC day whose road the DAILY button races (default: today)")->type_name("YYYY-MM-DD");
  boardOpt->excludes(replayOpt);
  replayBestOpt->excludes(boardOpt);
  replayBestOpt->excludes(replayOpt);
  replayBestOpt->excludes(recordOpt);
  replayBestOpt->excludes(cli.get_option("--script"));
  replayBestOpt->excludes(cli.get_option("--autopilot"));
  replayBestOpt->excludes(cli.get_option("--scene"));
  // A stored run brings its own seed and frame times, as a --replay recording does.
  replayBestOpt->excludes(fpsOpt);
  replayBestOpt->excludes(seedOpt);
  replayOpt->excludes(recordOpt);
  replayOpt->excludes(sizeOpt);
  replayOpt->excludes(cli.get_option("--script"));
  replayOpt->excludes(cli.get_option("--autopilot"));
  // A recording brings its own seed and frame times: a given one would be ignored.
  replayOpt->excludes(fpsOpt);
  replayOpt->excludes(seedOpt);
  recordOpt->excludes(cli.get_option("--autopilot"));
  shotOpt->needs(atOpt);
  atOpt->needs(shotOpt);
  // "--save=" is an empty file name, as "--save \"\"" is (the parser would take the next
  // word as an extra argument instead): split it so that both get the same message.
  std::vector<std::string> args;
  for (int i = argc - 1; i >= 1; --i) {
    std::string a = argv[i];
    if (a.size() > 3 && a.starts_with("--") && a.back() == '=' && a.find('=') == a.size() - 1) {
      args.emplace_back();
      a.pop_back();
    }
    args.push_back(std::move(a));
  }
  try {
    cli.parse(args);
  } catch (const CLI::CallForHelp& e) {
    std::cout << cli.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "highway: " << e.what() << "\n" << "Run with --help for the options.\n";
    return 2;
  }

  std::string error;
  bool ok = true;
  // Each returns the value of a given option (checked against its range), or nothing.
  auto whole = [&](CLI::Option* given, const NumberOption& number, const std::string& text) -> std::optional<int64_t> {
    if (!ok || !*given) return std::nullopt;
    auto v = readNumber<int64_t>(number, text, error);
    ok = v.has_value();
    return v;
  };
  auto real = [&](CLI::Option* given, const NumberOption& number, const std::string& text) -> std::optional<double> {
    if (!ok || !*given) return std::nullopt;
    auto v = readNumber<double>(number, text, error);
    ok = v.has_value();
    return v;
  };
  if (auto v = whole(fpsOpt, kFps, fps)) o.fps = static_cast<int>(*v);
  if (auto v = whole(fpsCapOpt, kFpsCap, fpsCap)) o.fpsCap = static_cast<int>(*v);
  if (auto v = whole(framesOpt, kFrames, frames)) o.frames = *v;
  if (auto v = real(secondsOpt, kSeconds, seconds)) o.seconds = *v;
  if (auto v = whole(seedOpt, kSeed, seed)) o.seed = static_cast<int32_t>(*v);
  if (auto v = whole(traceEveryOpt, kTraceEvery, traceEvery)) o.traceEvery = static_cast<int>(*v);
  if (auto v = real(atOpt, kAt, at)) o.screenshotAt = *v;
  if (auto v = whole(replayBestOpt, kReplayBest, replayBest)) o.replayBest = static_cast<int>(*v);
  if (ok && *sizeOpt) ok = readSize(size, o.width, o.height, error);
  if (ok && *boardOpt) {
    if (board == "off" || online::validBoardUrl(board)) o.board = board;
    else {
      error = "--board expects an http:// or https:// address or off, got " + shortQuote(board);
      ok = false;
    }
  }
  if (ok && *dailyOpt && !online::validDay(o.dailyDate)) {
    error = "--daily-date expects a date YYYY-MM-DD, got " + shortQuote(o.dailyDate);
    ok = false;
  }
  // A file option given with an empty name would be dropped silently later (no trace, no
  // picture): say so now.
  for (const char* flag : {"--save", "--script", "--replay", "--trace", "--dump-scene", "--screenshot", "--record"}) {
    if (ok && *cli.get_option(flag) && cli.get_option(flag)->as<std::string>().empty()) {
      error = std::string(flag) + " expects a file name, got an empty one";
      ok = false;
    }
  }
  if (!ok) {
    std::cerr << "highway: " << error << "\n";
    return 2;
  }
  o.seedGiven = static_cast<bool>(*seedOpt);
  // A replay is headless, whatever the recording was.
  if (!o.replayPath.empty() || o.replayBest > 0) o.headless = true;
  if (!o.scene.empty() && o.scene != "Scene_UI" && o.scene != "Scene_Game" && o.scene != "Scene_Demo") {
    std::cerr << "highway: --scene expects Scene_UI, Scene_Game or Scene_Demo, got " << shortQuote(o.scene) << "\n";
    return 2;
  }
  if (auto clash = checkFileRoles(o, o.savePath.empty() ? defaultSavePath() : o.savePath)) {
    std::cerr << "highway: " << *clash << "\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
