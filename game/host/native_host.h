#pragma once
// The application shell the game runs in (Android activity, iOS app code, or the desktop
// stand-in). Game code never calls it directly: every call goes through the GameDate
// operation of the same name. The host answers later by method name on the scene object
// "AndroidManager"; answers are queued and delivered in step 1 of the next frame.
#include <functional>
#include <span>
#include <string_view>

class NativeHost {
 public:
  static constexpr std::string_view kReceiver = "AndroidManager";
  // The argument of receiveAdsFailed when a video was asked for while one still plays:
  // that one goes on and answers for itself.
  static constexpr std::string_view kAdsBusy = "busy";

  virtual ~NativeHost();

  // Plays a rewarded video; exactly one of receiveVedioAdsSuccess, didVedioAdsClosed or
  // receiveAdsFailed follows.
  virtual void internalShowVedioAds() = 0;
  // Opens the store page for rating the game.
  virtual void internalShowApp() = 0;
  // Opens the list of the maker's other apps.
  virtual void internalMoreApp() = 0;
  // Shows a system dialog with the message.
  virtual void internalShowDialoge(std::string_view message) = 0;
  // Vibrates the device once.
  virtual void internalVibrate() = 0;
  // "True" or "False": whether the host's own back-key handling may act.
  virtual void internalEscapseCanWork(std::string_view flag) = 0;
  // Two elements: board index, score.
  virtual void internalUpdateLeaderBoard(std::span<const int> boardAndScore) = 0;
  // Asks for the install referrer; nothing comes back.
  virtual void internalGoogleGetInstallReferrer() = 0;

  // The host in use; null when none is installed (calls are then skipped). The host's
  // owner installs it and keeps it alive; a host removes itself when destroyed.
  static NativeHost* current() { return current_; }
  static void setCurrent(NativeHost* host) { current_ = host; }

  // Queues a callback to "AndroidManager" on the running engine (none: dropped).
  static void answer(std::string_view method, std::string_view arg = {});
  // Sees every answer before it is queued; true keeps it from the game. A recording notes
  // the answers here, and a replay, which delivers the recorded ones, drops the host's own.
  static inline std::function<bool(std::string_view method, std::string_view arg)> answerFilter;

 private:
  static inline NativeHost* current_ = nullptr;
};
