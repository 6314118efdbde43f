#pragma once
// Timed input scripts: lines of "<t> <verb> [args]", '#' starts a comment.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class Verb { Click, Press, Release, Touch, Untouch, Tilt, Key, Host, Ads, Quit, Frame, Pad };

struct ScriptLine {
  int lineNo = 0;
  double t = 0.0;
  Verb verb = Verb::Quit;
  std::string name;           // button, key, host method, ads answer
  std::string arg;            // host argument
  float x = 0, y = 0, z = 0;  // touch position or tilt
  int finger = 0;             // touch, untouch: 0 the mouse, 1..9 fingers
  bool down = false;          // key down / up
  double seconds = 0.0;       // frame: how long the frame took (a recording's frame time)
  bool padConnected = false;  // pad: "none" or the button mask and six axes
  uint32_t padButtons = 0;
  std::array<float, 6> padAxes{};
};

struct ScriptError {
  int lineNo = 0;
  std::string reason;
  std::string message() const { return "line " + std::to_string(lineNo) + ": " + reason; }
};

// A script or recording line longer than this is refused while the file is read, so that
// a file with no line ends (/dev/zero) cannot fill the memory first.
constexpr size_t kMaxScriptLineBytes = 1 << 20;

// Reads the file at `path` into `text`; false with the reason (cannot be read, a line too
// long, with its number) in `error`.
bool readScriptFile(const std::string& path, std::string& text, std::string& error);

// Checks the whole text; lines come back in file order (times may repeat, not go back).
std::vector<ScriptLine> parseScript(std::string_view text, std::optional<ScriptError>& error);

// A host argument as a script word: bytes that would end or break the word (space, '#',
// '%', control and non-ASCII bytes) as %XX; the host verb reads them back.
std::string encodeWord(std::string_view text);
std::string decodeWord(std::string_view word);

}  // namespace app
