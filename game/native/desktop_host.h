#pragma once
// The native host of desktop and headless runs. It does in the game window what a phone
// shell does around it: a rewarded video is an overlay that plays for 3 seconds and then
// answers success (closed early: closed); dialogs are a message box; vibration is a
// gamepad rumble; the leaderboard is a local table; the store page and the maker's other
// apps are a short notice; the back key is Escape.
//
// This class holds what is on show and for how long; the interface layer draws it and
// calls closeVideo / dismissDialog from its buttons. Drive it once per frame with
// update(unscaled seconds).
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/host/native_host.h"

namespace engine {
class LeaderboardStore;
}

class DesktopHost : public NativeHost {
 public:
  // How the next rewarded-video requests are answered (the script verb "ads ok|close|fail").
  enum class AdsMode { Ok, Close, Fail };
  static std::optional<AdsMode> parseAdsMode(std::string_view word);

  static constexpr double kVideoSeconds = 3.0;
  static constexpr double kNoticeSeconds = 2.0;
  // "Progress cannot be saved: ..." stays longer: it asks the player to act.
  static constexpr double kSaveNoticeSeconds = 6.0;
  static constexpr size_t kMaxDialogBytes = 512;
  static constexpr int kClassicBoard = 0;
  static constexpr float kRumbleStrength = 1.0f;
  static constexpr uint32_t kRumbleMilliseconds = 250;

  // A local date-time (100-ns ticks since 0001-01-01) as "YYYY-MM-DD HH:MM:SS": the date
  // the local board keeps with a submitted score.
  static std::string dateText(int64_t ticks);

  explicit DesktopHost(engine::LeaderboardStore& board);
  DesktopHost();  // on engine::LeaderboardStore::shared()

  // --- NativeHost ---
  void internalShowVedioAds() override;
  void internalShowApp() override;
  void internalMoreApp() override;
  void internalShowDialoge(std::string_view message) override;
  void internalVibrate() override;
  void internalEscapseCanWork(std::string_view flag) override;
  void internalUpdateLeaderBoard(std::span<const int> boardAndScore) override;
  void internalGoogleGetInstallReferrer() override {}  // no store installed us: no referrer

  // --- driving ---
  // Arms the start-up report of the stored board score; it is sent as soon as the
  // receiver "AndroidManager" exists, and arrives in step 1 of the next frame.
  void start();
  bool reportPending() const { return reportPending_; }
  // Advances the video and the notice, reads the back key, sends the start-up report.
  void update(double unscaledSeconds);

  // --- rewarded video overlay ---
  void setAdsMode(AdsMode mode) { adsMode_ = mode; }
  AdsMode adsMode() const { return adsMode_; }
  bool videoShowing() const { return videoShowing_; }
  double videoTimeLeft() const { return videoShowing_ ? videoLeft_ : 0.0; }
  // The overlay's close button: the video ends unwatched.
  void closeVideo();

  // --- message box (dialogs queue; the front one shows) ---
  bool dialogShowing() const { return !dialogs_.empty(); }
  const std::string& dialogText() const;
  size_t dialogCount() const { return dialogs_.size(); }
  void dismissDialog();

  // --- notice ---
  bool noticeShowing() const { return noticeLeft_ > 0.0; }
  const std::string& noticeText() const { return notice_; }
  double noticeTimeLeft() const { return noticeLeft_ > 0.0 ? noticeLeft_ : 0.0; }

  // --- vibration: the app wires this to the platform's gamepad rumble ---
  using Rumble = std::function<void(float strength, uint32_t milliseconds)>;
  void setRumble(Rumble rumble) { rumble_ = std::move(rumble); }
  int vibrations() const { return vibrations_; }

  // --- back key ---
  bool escapeCanWork() const { return escapeCanWork_; }
  // Escape: dismisses the message box, else closes the video, else asks the game to quit
  // (quitApp) when the last escape flag sent was "True". True when something acted.
  bool backKey();

 private:
  engine::LeaderboardStore& board_;
  AdsMode adsMode_ = AdsMode::Ok;
  bool videoShowing_ = false;
  double videoLeft_ = 0.0;
  std::deque<std::string> dialogs_;
  std::string notice_;
  double noticeLeft_ = 0.0;
  Rumble rumble_;
  int vibrations_ = 0;
  bool escapeCanWork_ = false;
  bool reportPending_ = false;
  bool saveNoticeShown_ = false;

  void showNotice(std::string text, double seconds = kNoticeSeconds);
};
