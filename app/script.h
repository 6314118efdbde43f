#pragma once
// Timed input scripts: lines of "<t> <verb> [args]", '#' starts a comment.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class Verb { Click, Press, Release, Touch, Untouch, Tilt, Key, Host, Ads, Quit };

struct ScriptLine {
  int lineNo = 0;
  double t = 0.0;
  Verb verb = Verb::Quit;
  std::string name;           // button, key, host method, ads answer
  std::string arg;            // host argument
  float x = 0, y = 0, z = 0;  // touch position or tilt
  bool down = false;          // key down / up
};

struct ScriptError {
  int lineNo = 0;
  std::string reason;
  std::string message() const { return "line " + std::to_string(lineNo) + ": " + reason; }
};

// Checks the whole text; lines come back in file order (times may repeat, not go back).
std::vector<ScriptLine> parseScript(std::string_view text, std::optional<ScriptError>& error);

}  // namespace app
