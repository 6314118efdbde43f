#pragma once
// Whether what the game writes reaches the save file. When it cannot (the file or its
// journal is read-only, another running copy holds it locked, a write failed), the stores
// go on in memory for the rest of the session and the first reason is kept here, so that
// the player is told once instead of losing progress silently.
#include <chrono>
#include <functional>
#include <string>

namespace engine {

class SaveHealth {
 public:
  // Start-up waits for a locked save at most this long in all (settings and leaderboard).
  static constexpr std::chrono::milliseconds kStartupLockWait{500};

  // True once a store fell back to memory.
  static bool degraded() { return !reason_.empty(); }
  // Why, in words for the player ("the save file is read-only"); empty while all is well.
  static const std::string& reason() { return reason_; }
  // Keeps the first reason and tells the listener; later reports change nothing.
  static void report(std::string reason);
  // Called once, with the reason, when the save first becomes unusable.
  static void setListener(std::function<void(const std::string&)> listener) { listener_ = std::move(listener); }

  // Something start-up found wrong with the save and mended (a negative count read as 0),
  // in words for the player: told once, with or without logging.
  static void notice(const std::string& what);
  static void setNoticeListener(std::function<void(const std::string&)> listener) { noticeListener_ = std::move(listener); }

  // The game's start: from here the stores opened share one lock wait of kStartupLockWait,
  // and so do their writes until endStartup().
  static void beginStartup();
  static void endStartup() { startupEnded_ = true; }
  // What is left of that wait; all of it when no start-up was begun (tests, tools).
  static int startupWaitLeftMs();
  // How long a write may wait for a lock now: what is left of the start-up wait while
  // start-up runs, else `runningMs`.
  static int writeWaitMs(int runningMs);

  // A fresh process: no reason, no listener, the budget not begun.
  static void reset();

 private:
  static inline std::string reason_;
  static inline std::function<void(const std::string&)> listener_;
  static inline std::function<void(const std::string&)> noticeListener_;
  static inline bool startupEnded_ = false;
  static inline bool budgetStarted_ = false;
  static inline std::chrono::steady_clock::time_point budgetStart_;
};

}  // namespace engine
