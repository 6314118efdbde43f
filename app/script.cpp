/*
 * Turns script text into checked ScriptLine records. Parsing is all or nothing: each line is cut
 * at its comment, split into words and checked against its verb, and the first bad one ends the
 * parse with its number and a reason. Reading the file is a separate, earlier step that looks only
 * at line lengths. The word encoding lets a host argument pass through the splitting at spaces and
 * '#' unharmed.
 */
#include "app/script.h"

#include <cstdio>
#include <cmath>
#include <limits>
#include <sstream>

#include "app/quote.h"
#include "engine/core/std_compat.h"
#include "engine/input/input.h"

namespace app {

namespace {

// Splits at any whitespace, so the carriage return of a CRLF line end disappears here too.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

bool toFinger(const std::string& s, int& id) {
  if (s.size() != 1 || s[0] < '0' || s[0] > '9') return false;
  id = s[0] - '0';
  return true;
}

// The whole word must be the number: "1.5s" stops short of the end and is refused. from_chars also
// reads "inf" and "nan", which the last test keeps out.
bool toDouble(const std::string& s, double& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// Positions and tilts are floats in the input state: a number only a double can hold
// would arrive as an infinity.
bool toFloat(const std::string& s, float& v) {
  double d = 0;
  if (!toDouble(s, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  v = static_cast<float>(d);
  return true;
}

}  // namespace

// Sets `error` on failure and leaves it untouched on success, so the caller has to pass it in
// empty.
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
  // The <= gives a last line without a newline its turn: "a\nb" has size 3, its second line sets
  // pos to 4 and the loop ends. Text ending in a newline yields one more, empty line, which is
  // skipped.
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
    // Arguments start at w[2]. The size test above keeps this subtraction from wrapping round.
    size_t argc = w.size() - 2;
    auto want = [&](size_t lo, size_t hi) { return argc >= lo && argc <= hi; };
    if (verb == "click" || verb == "press" || verb == "release") {
      if (!want(1, 1)) return fail(verb + " takes one button name");
      l.verb = verb == "click" ? Verb::Click : verb == "press" ? Verb::Press : Verb::Release;
      l.name = w[2];
    } else if (verb == "touch") {
      // The count must be tested first: the || stops there before a missing word is indexed.
      // Without a third argument the finger stays 0, the mouse.
      if (!want(2, 3) || !toFloat(w[2], l.x) || !toFloat(w[3], l.y) || (argc == 3 && !toFinger(w[4], l.finger)))
        return fail("touch takes two numbers, X Y, and a finger 0-9");
      l.verb = Verb::Touch;
    } else if (verb == "untouch") {
      if (!want(0, 1) || (argc == 1 && !toFinger(w[2], l.finger))) return fail("untouch takes nothing or a finger 0-9");
      l.verb = Verb::Untouch;
    } else if (verb == "frame") {
      if (!want(1, 1) || !toDouble(w[2], l.seconds) || l.seconds < 0) return fail("frame takes the frame's time in seconds");
      l.verb = Verb::Frame;
    } else if (verb == "pad") {
      l.verb = Verb::Pad;
      if (argc == 1 && w[2] == "none") {
        l.padConnected = false;
      } else {
        unsigned long mask = 0;
        // The words are read only when all seven are there. The mask is decimal and below 32768,
        // so 15 buttons fit: 5 sets bits 0 and 2.
        auto r = argc == 7 ? std::from_chars(w[2].data(), w[2].data() + w[2].size(), mask) : std::from_chars_result{};
        if (argc != 7 || r.ec != std::errc() || r.ptr != w[2].data() + w[2].size() || mask >= (1u << 15))
          return fail("pad takes none, or a button mask and six axes");
        l.padConnected = true;
        l.padButtons = static_cast<uint32_t>(mask);
        for (size_t i = 0; i < 6; ++i) {
          double a;
          if (!toDouble(w[3 + i], a) || a < -1 || a > 1) return fail("pad: " + shortQuote(w[3 + i]) + " is not an axis from -1 to 1");
          l.padAxes[i] = static_cast<float>(a);
        }
      }
    } else if (verb == "tilt") {
      float v[3] = {0, 0, 0};
      if (!want(1, 3)) return fail("tilt takes X [Y Z]");
      for (size_t i = 0; i < argc; ++i)
        if (!toFloat(w[2 + i], v[i])) return fail("tilt: " + shortQuote(w[2 + i]) + " is not a number");
      l.verb = Verb::Tilt;
      l.x = v[0];
      l.y = v[1];
      l.z = v[2];
    } else if (verb == "key") {
      if (!want(2, 2) || (w[3] != "down" && w[3] != "up")) return fail("key takes NAME down|up");
      // The name is looked up only to refuse a typo before the run starts; the line keeps the
      // name, not the code.
      if (engine::keyCodeFromName(w[2]) < 0) return fail("unknown key name " + shortQuote(w[2]));
      l.verb = Verb::Key;
      l.name = w[2];
      l.down = w[3] == "down";
    } else if (verb == "host") {
      if (!want(1, 2)) return fail("host takes METHOD [ARG]");
      l.verb = Verb::Host;
      l.name = w[2];
      if (argc == 2) l.arg = decodeWord(w[3]);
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

// Reads in blocks and counts the bytes since the last newline across block borders. A line of
// exactly the limit passes, and one byte more ends the reading. On failure `text` comes back
// empty.
bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  char buf[65536];
  size_t lineBytes = 0;
  int lineNo = 1;
  bool ok = true;
  for (size_t n; ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
    for (size_t i = 0; i < n; ++i) {
      if (buf[i] == '\n') {
        lineBytes = 0;
        ++lineNo;
      } else if (++lineBytes > kMaxScriptLineBytes) {
        error = "line " + std::to_string(lineNo) + ": longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
        ok = false;
        break;
      }
    }
    if (ok) text.append(buf, n);
  }
  // fread returns 0 both at the end and on an error, so only ferror tells them apart. A directory,
  // which Linux lets fopen open for reading, fails here.
  if (ok && std::ferror(f)) {
    error = "cannot read " + path;
    ok = false;
  }
  std::fclose(f);
  if (!ok) text.clear();
  return ok;
}

std::string encodeWord(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // Without the unsigned cast a byte from 0x80 up could be negative and index outside kHex. 0xC3
    // becomes "%C3".
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F || c == '#' || c == '%') {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Undoes encodeWord and also takes lower-case digits: "%2f" gives 2 * 16 + 15 = 47, a slash. A '%'
// without two hex digits after it stays as it is, so a handwritten "100%" survives.
std::string decodeWord(std::string_view word) {
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 2 < word.size() && hex(word[i + 1]) >= 0 && hex(word[i + 2]) >= 0) {
      out += static_cast<char>(hex(word[i + 1]) * 16 + hex(word[i + 2]));
      i += 2;
    } else {
      out += word[i];
    }
  }
  return out;
}

}  // namespace app
