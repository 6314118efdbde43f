#include "app/script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "app/quote.h"
#include "engine/input/input.h"

namespace app {

namespace {

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

bool toDouble(const std::string& s, double& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

}  // namespace

std::vector<ScriptLine> parseScript(std::string_view text, std::optional<ScriptError>& error) {
  std::vector<ScriptLine> lines;
  int lineNo = 0;
  double lastT = 0.0;
  // Editors on some systems start a UTF-8 file with a byte-order mark; it is no part of line 1.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  size_t pos = text.starts_with(kBom) ? kBom.size() : 0;
  auto fail = [&](std::string reason) {
    error = ScriptError{lineNo, std::move(reason)};
    return std::vector<ScriptLine>{};
  };
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    if (size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
    auto w = words(raw);
    if (w.empty()) continue;
    ScriptLine l;
    l.lineNo = lineNo;
    if (!toDouble(w[0], l.t) || l.t < 0) return fail(shortQuote(w[0]) + " is not a time in seconds");
    if (l.t < lastT) return fail("time " + shortQuote(w[0]) + " goes back before the previous line's");
    lastT = l.t;
    if (w.size() < 2) return fail("a verb is missing after the time");
    const std::string& verb = w[1];
    size_t argc = w.size() - 2;
    auto want = [&](size_t lo, size_t hi) { return argc >= lo && argc <= hi; };
    if (verb == "click" || verb == "press" || verb == "release") {
      if (!want(1, 1)) return fail(verb + " takes one button name");
      l.verb = verb == "click" ? Verb::Click : verb == "press" ? Verb::Press : Verb::Release;
      l.name = w[2];
    } else if (verb == "touch") {
      double x, y;
      if (!want(2, 2) || !toDouble(w[2], x) || !toDouble(w[3], y)) return fail("touch takes two numbers, X Y");
      l.verb = Verb::Touch;
      l.x = static_cast<float>(x);
      l.y = static_cast<float>(y);
    } else if (verb == "untouch") {
      if (!want(0, 0)) return fail("untouch takes nothing");
      l.verb = Verb::Untouch;
    } else if (verb == "tilt") {
      double v[3] = {0, 0, 0};
      if (!want(1, 3)) return fail("tilt takes X [Y Z]");
      for (size_t i = 0; i < argc; ++i)
        if (!toDouble(w[2 + i], v[i])) return fail("tilt: " + shortQuote(w[2 + i]) + " is not a number");
      l.verb = Verb::Tilt;
      l.x = static_cast<float>(v[0]);
      l.y = static_cast<float>(v[1]);
      l.z = static_cast<float>(v[2]);
    } else if (verb == "key") {
      if (!want(2, 2) || (w[3] != "down" && w[3] != "up")) return fail("key takes NAME down|up");
      if (engine::keyCodeFromName(w[2]) < 0) return fail("unknown key name " + shortQuote(w[2]));
      l.verb = Verb::Key;
      l.name = w[2];
      l.down = w[3] == "down";
    } else if (verb == "host") {
      if (!want(1, 2)) return fail("host takes METHOD [ARG]");
      l.verb = Verb::Host;
      l.name = w[2];
      if (argc == 2) l.arg = w[3];
    } else if (verb == "ads") {
      if (!want(1, 1) || (w[2] != "ok" && w[2] != "close" && w[2] != "fail")) return fail("ads takes ok|close|fail");
      l.verb = Verb::Ads;
      l.name = w[2];
    } else if (verb == "quit") {
      if (!want(0, 0)) return fail("quit takes nothing");
      l.verb = Verb::Quit;
    } else {
      return fail("unknown verb " + shortQuote(verb));
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace app
