#pragma once
// The wanted state of the player's nitro flames. The car controller writes it every
// frame; the flame controller applies changes after the frame.

#include <cstdint>

struct danqi {
  enum class State : int32_t { show = 0, hide = 1, Null = 2 };
  static inline State state = State::Null;
  static inline State preState = State::Null;  // last state the flame controller applied
};
