/*
 * Translates key names to key codes and back, and folds finger events into the frame's touch list.
 * Both name directions share one table for keys outside the letter and digit runs. A lifted finger
 * keeps its slot, marked Ended, until InputState::beginFrame() compacts the list.
 */
#include "engine/input/input.h"

#include <cctype>
#include <string>

namespace engine {

namespace {
struct NamedKey { const char* name; int code; };
// Names must be lower case to match the lowered input. Order matters for shared codes: 40 reads
// back as "Return" because that entry precedes "enter".
constexpr NamedKey kNamed[] = {
    {"return", 40}, {"enter", 40}, {"escape", 41}, {"backspace", 42}, {"tab", 43}, {"space", 44},
    {"right", 79}, {"left", 80}, {"down", 81}, {"up", 82},
    {"f1", 58}, {"f2", 59}, {"f3", 60}, {"f4", 61}, {"f5", 62}, {"f6", 63}, {"f7", 64}, {"f8", 65},
    {"f9", 66}, {"f10", 67}, {"f11", 68}, {"f12", 69}, {"left shift", 225}, {"right shift", 229},
    {"left ctrl", 224}, {"right ctrl", 228}, {"ac back", 270},
};
}  // namespace

int keyCodeFromName(std::string_view name) {
  std::string n;
  for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (n.size() == 1) {
    char c = n[0];
    if (c >= 'a' && c <= 'z') return 4 + (c - 'a');
    // The digit codes run 1 to 9 and then 0, so "7" gives 30 + 6 = 36 while "0" needs its own
    // case.
    if (c >= '1' && c <= '9') return 30 + (c - '1');
    if (c == '0') return 39;
  }
  for (auto& k : kNamed)
    if (n == k.name) return k.code;
  return -1;
}

std::string keyNameFromCode(int code) {
  if (code >= 4 && code <= 29) return std::string(1, static_cast<char>('A' + (code - 4)));
  if (code >= 30 && code <= 38) return std::string(1, static_cast<char>('1' + (code - 30)));
  if (code == 39) return "0";
  for (auto& k : kNamed) {
    if (k.code != code) continue;
    std::string n = k.name;
    n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
    return n;
  }
  return {};
}

void InputState::touchDown(int id, Vec2 pos) {
  for (int i = 0; i < touchCount; ++i) {
    // Ended slots are skipped, so a finger that lifts and lands again within one frame gets a
    // second slot and both events survive.
    if (touches[i].id != id || touches[i].phase == TouchPhase::Ended) continue;
    if (touches[i].position != pos) {
      touches[i].position = pos;
      // A touch that lands and moves in the same frame stays Began, or the press would be lost.
      if (touches[i].phase != TouchPhase::Began) touches[i].phase = TouchPhase::Moved;
    }
    return;
  }
  if (touchCount >= kMaxTouches) return;
  touches[touchCount++] = Touch{id, pos, TouchPhase::Began};
}

void InputState::touchUp(int id) {
  for (int i = 0; i < touchCount; ++i)
    if (touches[i].id == id && touches[i].phase != TouchPhase::Ended) touches[i].phase = TouchPhase::Ended;
}

TouchChange touchChange(const InputState& was, const Touch& t, bool first) {
  TouchChange c;
  for (int j = 0; j < was.touchCount && !first; ++j) {
    const Touch& w = was.touches[static_cast<size_t>(j)];
    // With no live match in the earlier frame, news keeps its default of true: the finger has just
    // landed.
    if (w.id != t.id || w.phase == TouchPhase::Ended || w.phase == TouchPhase::Canceled) continue;
    c.news = w.position != t.position;
  }
  c.ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  return c;
}

}  // namespace engine
