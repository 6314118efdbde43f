#pragma once
// The receiver of the native host's answers, on the long-lived object "AndroidManager"
// that the loading scene creates. The engine delivers each answer by method name on the
// main thread, between frames. Every method of the host's callback table is here:
//
//   receiveVedioAdsSuccess   a video was watched to the end: the pending rewards
//   didVedioAdsClosed        closed early: no reward
//   receiveAdsFailed         no video: the failure dialog, when the asker wants one
//   receiveAdsSuccess        clears the pending video
//   didPopLeaderBoardClassicSuccess   the board's score: synchronises the best score
//   disPoPLeaderBoardResult  a message of the board, shown as a dialog
//   quitApp                  ends the application
//
// A reward is granted from what was remembered when the video was asked for (the car
// index, or a repair), so a video that ends after its window is gone still pays.
#include <string_view>

#include "engine/scene/component.h"

class AndroidManager : public engine::Component, public engine::Singleton<AndroidManager> {
 public:
  static constexpr int kClassicBoard = 0;
  static constexpr std::string_view kAdsFailedMessage = "Ads Load Failed! Try again later!";

  // The host's activity (Android only; the desktop host needs none).
  static inline void* currentActivity = nullptr;

  AndroidManager();

  void receiveVedioAdsSuccess(std::string_view arg);
  void didVedioAdsClosed();
  void receiveAdsFailed(std::string_view arg);
  void receiveAdsSuccess(std::string_view arg);
  void didPopLeaderBoardClassicSuccess(std::string_view args);
  void disPoPLeaderBoardResult(std::string_view message);
  void quitApp();

  void start() override;
  const char* typeName() const override { return "AndroidManager"; }
  void describe(engine::JsonWriter& out) const override;

  // Callbacks received by this process, for the scene dump and tests.
  int received() const { return received_; }

 private:
  void grantUnlockVideo();
  int received_ = 0;
};

// The receiver's template for the loading scene: the object "AndroidManager" with its
// component (kept across scene loads).
namespace engine {
class GameObject;
class World;
}  // namespace engine
engine::GameObject* buildAndroidManager(engine::World& world);
