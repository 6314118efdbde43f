/*
 * Writes a play session as a text script and reads the script's "#!" header back. Recorder::open
 * stores the start state; after that, answers and actions queue in memory until frame() writes
 * them under that frame's time, followed by the input that differs from the frame before. The
 * comparison uses a copy of the last input, so frame() must see the frames in order, after their
 * answers and actions are queued. readReplayStart parses the lines that open writes, so the two
 * must change together.
 */
#include "app/recorder.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <sstream>

#include "app/script.h"
#include "engine/store/settings_store.h"

namespace app {

namespace {
// Seventeen digits read back as the same double; nine as the same float.
std::string exact(double v) {
  // The longest result is 24 characters, such as -1.2345678901234567e-308.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
std::string exactF(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// A stored run's bytes go in base64, in lines of at most this many characters (well under
// the script reader's line limit, whatever the recording's size).
constexpr size_t kRunChunk = 49152;
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters. "Hi" (0x48 0x69) packs to v = 0x486900, whose six-bit pieces
// 18, 6 and 36 give "SGk", and one '=' fills the group.
std::string base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Without the unsigned char step a byte above 127 could sign-extend and spoil the neighbouring
    // bits.
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

// Appends the decoded text to `out`; false when it is not base64.
bool unbase64(std::string_view text, std::string& out) {
  if (text.size() % 4 != 0) return false;
  auto value = [](char c) -> int {
    // strchr also finds the terminating zero, so a NUL needs the separate test on c to be refused.
    const char* p = std::strchr(kBase64, c);
    return c && p ? static_cast<int>(p - kBase64) : -1;
  };
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<size_t>(k)];
      // '=' counts only in the last two places of the last group, and nothing but '=' may follow
      // it: "ab=c" fails.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else if (pad || (v[k] = value(c)) < 0) {
        return false;
      }
    }
    const uint32_t w = static_cast<uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
    out += static_cast<char>(w >> 16);
    // One '=' leaves two bytes, two leave one: "SGk=" gives w = 0x486900 and yields 0x48 and 0x69.
    if (pad < 2) out += static_cast<char>((w >> 8) & 255);
    if (pad < 1) out += static_cast<char>(w & 255);
  }
  return true;
}
}  // namespace

bool Recorder::open(const std::string& path, const RecordStart& start, std::string& error) {
  close();
  if (!out_.open(path)) {
    error = out_.error();
    return false;
  }
  std::string head = "# Highway recording: replay with  highway --replay FILE [--trace T]\n";
  head += "#! seed " + std::to_string(start.seed) + "\n";
  if (!start.scene.empty()) head += "#! scene " + start.scene + "\n";
  head += "#! screen " + std::to_string(start.width) + " " + std::to_string(start.height) + "\n";
  // The reader splits lines at white space, so keys and texts go through encodeWord here and
  // decodeWord there.
  engine::SettingsStore::shared().forEach([&](std::string_view key, bool isInt, int64_t i, std::string_view text) {
    if (isInt) head += "#! pref " + encodeWord(key) + " int " + std::to_string(i) + "\n";
    else head += "#! pref " + encodeWord(key) + " text " + encodeWord(text) + "\n";
  });
  // Each stored run as one or more lines "#! run PLACE VERSION BASE64", joined in order.
  for (const auto& run : engine::SettingsStore::shared().storedRuns()) {
    const std::string text = base64(run.data);
    // kRunChunk must stay a multiple of 4, since each line is decoded on its own. 50000 bytes make
    // 66668 characters, in lines of 49152 and 17516. The test for at == 0 gives an empty run its
    // line too.
    for (size_t at = 0; at < text.size() || at == 0; at += kRunChunk)
      head += "#! run " + std::to_string(run.place) + " " + std::to_string(run.version) + " " + text.substr(at, kRunChunk) + "\n";
  }
  // Makes the next frame() write the full tilt and pad state and treat the keys as previously up.
  first_ = true;
  if (!out_.write(head)) {
    error = out_.error();
    return false;
  }
  return true;
}

void Recorder::answer(std::string_view method, std::string_view arg) {
  std::string w = "host " + encodeWord(method);
  if (!arg.empty()) {
    w += ' ';
    w += encodeWord(arg);
  }
  answers_.push_back(std::move(w));
}

// The write's result is not checked here: out_ remembers a failure, and frame() and the caller
// look at failed().
void Recorder::line(double now, const std::string& words) {
  out_.write(exact(now) + " " + words + "\n");
}

void Recorder::frame(double now, double seconds, const engine::InputState& in) {
  if (!out_.isOpen() || out_.failed()) return;
  line(now, "frame " + exact(seconds));
  // Answers go before actions, the order in which the runner produces them within a frame.
  for (auto& a : answers_) line(now, a);
  for (auto& a : actions_) line(now, a);
  answers_.clear();
  actions_.clear();
  const engine::InputState& was = last_;

  // Keys, with both edges when one went down and up within the frame.
  for (int k = 0; k < engine::kKeyCount; ++k) {
    const bool before = first_ ? false : was.keys.test(k), after = in.keys.test(k);
    const bool p = in.keysPressed.test(k), r = in.keysReleased.test(k);
    if (before == after && !p && !r) continue;
    const std::string name = engine::keyNameFromCode(k);
    if (name.empty()) continue;  // no game code reads a key without a name
    // The state before decides the order: a key that was up goes down and up, a held one goes up
    // and down.
    if (p && r) {
      line(now, "key " + name + (before ? " up" : " down"));
      line(now, "key " + name + (before ? " down" : " up"));
    } else if (before != after) {
      line(now, "key " + name + (after ? " down" : " up"));
    }
  }

  // Touches: where each finger is, and when it lifts (both when it began and ended at once).
  const float h = static_cast<float>(in.screenHeight);
  for (int i = 0; i < in.touchCount; ++i) {
    const engine::Touch& t = in.touches[i];
    if (t.id < 0 || t.id > 9) continue;
    const engine::TouchChange change = engine::touchChange(was, t, first_);
    // The file counts y from the top, and playScript flips it back: at height 540, y 100 is
    // written as 440.
    if (change.news) line(now, "touch " + exactF(t.position.x) + " " + exactF(h - t.position.y) + " " + std::to_string(t.id));
    if (change.ends) line(now, "untouch " + std::to_string(t.id));
  }

  if (first_ || in.acceleration != was.acceleration)
    line(now, "tilt " + exactF(in.acceleration.x) + " " + exactF(in.acceleration.y) + " " + exactF(in.acceleration.z));

  if (first_ || in.padConnected != was.padConnected || in.padButtons != was.padButtons || in.padAxes != was.padAxes) {
    if (!in.padConnected) {
      line(now, "pad none");
    } else {
      // Bit b stands for button b, so buttons 0 and 3 held together give 9. The line carries the
      // whole pad state, not just the change.
      std::string w = "pad " + std::to_string(in.padButtons.to_ulong());
      for (float a : in.padAxes) {
        w += ' ';
        w += exactF(a);
      }
      line(now, w);
    }
  }
  // Must come after the comparisons, because `was` refers to last_ itself.
  last_ = in;
  first_ = false;
}

bool Recorder::close() { return out_.close(); }

// Works on the raw text, before any word is decoded, and returns at most two warnings.
std::vector<std::string> recordingWarnings(std::string_view text) {
  std::vector<std::string> out;
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  int lineNo = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++lineNo;
    } else if (text[i] == '%' && !(i + 2 < text.size() && hex(text[i + 1]) && hex(text[i + 2]))) {
      out.push_back("line " + std::to_string(lineNo) + ": a '%' that is not followed by two hex digits (a damaged byte?)");
      break;  // one is enough to say the file is damaged
    }
  }
  if (!text.empty() && text.back() != '\n')
    out.push_back("line " + std::to_string(lineNo) + ": the file ends in the middle of a line (cut short?)");
  return out;
}

// Fills `out` as it goes, so after a failure it holds what was read up to then. A seed, scene or
// screen line that is absent leaves the value `out` came with.
bool readReplayStart(std::string_view text, ReplayStart& out, std::string& error) {
  std::istringstream in{std::string(text)};
  int lineNo = 0;
  for (std::string l; std::getline(in, l);) {
    ++lineNo;
    if (l.rfind("#! ", 0) != 0) continue;
    std::istringstream words(l.substr(3));
    std::string what;
    words >> what;
    bool ok = true;
    if (what == "seed") {
      ok = static_cast<bool>(words >> out.start.seed);
    } else if (what == "scene") {
      ok = static_cast<bool>(words >> out.start.scene) &&
           (out.start.scene == "Scene_UI" || out.start.scene == "Scene_Game" || out.start.scene == "Scene_Demo");
    } else if (what == "screen") {
      ok = static_cast<bool>(words >> out.start.width >> out.start.height) && out.start.width > 0 && out.start.height > 0 &&
           out.start.width <= 16384 && out.start.height <= 16384;
    } else if (what == "pref") {
      ReplayStart::Pref p;
      std::string key, type, value;
      ok = static_cast<bool>(words >> key >> type) && (type == "int" || type == "text");
      // Read apart from `ok`, because a text setting may be empty; an int without a value is
      // refused by from_chars below.
      words >> value;
      p.key = decodeWord(key);
      p.isInt = type == "int";
      if (ok && p.isInt) {
        auto r = std::from_chars(value.data(), value.data() + value.size(), p.i);
        // The whole word must be the number: "12x" stops at the x and is refused.
        ok = r.ec == std::errc() && r.ptr == value.data() + value.size();
      } else {
        p.text = decodeWord(value);
      }
      if (ok) out.prefs.push_back(std::move(p));
    } else if (what == "run") {
      ReplayStart::Run r;
      std::string data;
      ok = static_cast<bool>(words >> r.place >> r.version) && r.place >= 0 && r.place < 64;
      words >> data;
      // A run's further lines continue the one before them.
      const bool more = !out.runs.empty() && out.runs.back().place == r.place && out.runs.back().version == r.version;
      // Appends straight to the previous run when continuing it. Only the last run is compared, so
      // a run's lines must stand together.
      ok = ok && unbase64(data, more ? out.runs.back().data : r.data);
      if (ok && !more) out.runs.push_back(std::move(r));
    } else {
      // An unknown word stops the replay, so a new kind of line in open needs its branch here.
      ok = false;
    }
    if (!ok) {
      error = "line " + std::to_string(lineNo) + ": not a recording's start line";
      return false;
    }
  }
  return true;
}

}  // namespace app
