#pragma once
// One input state per frame, gathered from the platform (or a script, or the bot) before
// any game code runs. Game code reads only this; that is what makes runs replayable.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id = 0;
  Vec2 position{0.0f};  // window pixels, origin bottom-left as phones report it
  TouchPhase phase = TouchPhase::Began;
};

enum class PlatformKind { Desktop, Android, IPhone, Headless };

// Keys are USB HID usage codes (the numbering SDL's scancodes use).
enum class Key : uint16_t {
  A = 4, D = 7, C = 6, F = 9, P = 19, S = 22, W = 26, Return = 40, Escape = 41, Backspace = 42,
  Space = 44, F11 = 68, Right = 79, Left = 80, Down = 81, Up = 82,
};
constexpr int kKeyCount = 512;
// SDL key name ("Left", "Escape", "A", "Space") to its code; -1 when unknown.
int keyCodeFromName(std::string_view name);
// The name keyCodeFromName reads back as `code` ("Left", "A", "7"); empty when it has none.
std::string keyNameFromCode(int code);

enum class PadButton : uint8_t { A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
                                 DpadUp, DpadDown, DpadLeft, DpadRight, Count };
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

struct InputState {
  static constexpr int kMaxTouches = 10;
  std::array<Touch, kMaxTouches> touches{};
  int touchCount = 0;
  Vec3 acceleration{0.0f, 0.0f, -1.0f};  // device acceleration in g, flat on a table by default
  std::bitset<kKeyCount> keys;
  std::bitset<kKeyCount> keysPressed;    // went down this frame
  std::bitset<kKeyCount> keysReleased;   // went up this frame
  bool padConnected = false;
  std::array<float, static_cast<size_t>(PadAxis::Count)> padAxes{};
  std::bitset<static_cast<size_t>(PadButton::Count)> padButtons;
  std::bitset<static_cast<size_t>(PadButton::Count)> padPressed;
  int screenWidth = 540;
  int screenHeight = 960;
  PlatformKind platform = PlatformKind::Desktop;
  bool focused = true;
  // Text typed this frame (UTF-8, as the keyboard's layout makes it), for a text field;
  // what does not fit is dropped. No game input: recordings do not keep it.
  static constexpr int kMaxText = 64;
  std::array<char, kMaxText> text{};
  int textLength = 0;
  std::string_view typed() const { return std::string_view(text.data(), static_cast<size_t>(textLength)); }
  void addText(std::string_view t) {
    // Whole characters only: a UTF-8 sequence that does not fit is left out entirely.
    size_t n = std::min(t.size(), static_cast<size_t>(kMaxText - textLength));
    while (n < t.size() && n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
    for (size_t i = 0; i < n; ++i) text[static_cast<size_t>(textLength++)] = t[i];
  }

  bool key(Key k) const { return keys.test(static_cast<size_t>(k)); }
  bool keyDown(Key k) const { return keysPressed.test(static_cast<size_t>(k)); }
  bool keyUp(Key k) const { return keysReleased.test(static_cast<size_t>(k)); }
  float axis(PadAxis a) const { return padAxes[static_cast<size_t>(a)]; }
  bool button(PadButton b) const { return padButtons.test(static_cast<size_t>(b)); }
  bool buttonDown(PadButton b) const { return padPressed.test(static_cast<size_t>(b)); }

  // Edges are per frame: the loop clears them before new events arrive.
  void beginFrame() {
    textLength = 0;
    keysPressed.reset();
    keysReleased.reset();
    padPressed.reset();
    for (int i = 0; i < touchCount; ++i)
      if (touches[i].phase == TouchPhase::Began || touches[i].phase == TouchPhase::Moved)
        touches[i].phase = TouchPhase::Stationary;
    // Ended touches are reported for one frame, then gone.
    int w = 0;
    for (int i = 0; i < touchCount; ++i)
      if (touches[i].phase != TouchPhase::Ended && touches[i].phase != TouchPhase::Canceled) touches[w++] = touches[i];
    touchCount = w;
  }
  void setKey(int code, bool down) {
    if (code < 0 || code >= kKeyCount) return;
    if (down && !keys.test(code)) keysPressed.set(code);
    if (!down && keys.test(code)) keysReleased.set(code);
    keys.set(code, down);
  }
  void touchDown(int id, Vec2 pos);
  void touchUp(int id);
};

// What finger `t` of this frame did since `was` (the frame before; none when `first`): it
// went down or moved (`news`), it lifted (`ends`). What recorders of the input keep.
struct TouchChange {
  bool news = true;
  bool ends = false;
};
TouchChange touchChange(const InputState& was, const Touch& t, bool first);

}  // namespace engine
