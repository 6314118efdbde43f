#pragma once
#include <cstdio>
#include <utility>

namespace engine {

// Logging is off unless the command line asks for it: the game switches it off at start.
struct Log {
  static inline bool enabled = false;
  template <class... A>
  static void info(const char* fmt, A&&... args) {
    if (!enabled) return;
    std::fprintf(stderr, "[highway] ");
    if constexpr (sizeof...(A) == 0) std::fputs(fmt, stderr);
    else std::fprintf(stderr, fmt, std::forward<A>(args)...);
    std::fputc('\n', stderr);
  }
};

}  // namespace engine
