#include "game/native/desktop_host.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/civil_date.h"
#include "engine/core/clock.h"
#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/store/leaderboard_store.h"
#include "engine/store/save_health.h"
#include "engine/store/settings_store.h"
#include "game/host/board_link.h"

namespace {

// The message box shows text that may come from outside the game (the host's leaderboard
// result): keep it printable and short. A text too long is cut after its last whole word
// that fits (on a UTF-8 character boundary when a single word fills it all) and ends with
// "...", so it never stops mid-word; the result is at most kMaxDialogBytes.
std::string cleanDialogText(std::string_view text) {
  constexpr std::string_view kEllipsis = "...";
  bool cutShort = false;
  if (text.size() > DesktopHost::kMaxDialogBytes) {
    size_t cut = DesktopHost::kMaxDialogBytes - kEllipsis.size();
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // Back to the space or line break before the word that the cut would split.
    const size_t gap = text.find_last_of(" \n", cut);
    if (gap != std::string_view::npos && gap > 0) cut = gap;
    while (cut > 0 && (text[cut - 1] == ' ' || text[cut - 1] == '\n')) --cut;
    text = text.substr(0, cut);
    cutShort = true;
  }
  std::string out;
  out.reserve(text.size() + kEllipsis.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back((u < 0x20 && c != '\n') || u == 0x7F ? ' ' : c);
  }
  if (cutShort) out.append(kEllipsis);
  return out;
}

}  // namespace

std::string DesktopHost::dateText(int64_t ticks) {
  constexpr int64_t kTicksPerSecond = 10'000'000, kSecondsPerDay = 86'400;
  constexpr int64_t kDaysTo1970 = 719'162;  // 0001-01-01 to 1970-01-01
  if (ticks < 0) ticks = 0;
  const int64_t seconds = ticks / kTicksPerSecond;
  const int64_t days = seconds / kSecondsPerDay - kDaysTo1970;
  const int64_t inDay = seconds % kSecondsPerDay;
  const engine::CivilDate date = engine::civilFromDays(days);
  // Room for six long longs: the parts of the date are small, but the compiler cannot see
  // that and would warn of a cut.
  char buf[128];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(date.year),
                static_cast<long long>(date.month), static_cast<long long>(date.day), static_cast<long long>(inDay / 3600),
                static_cast<long long>(inDay / 60 % 60), static_cast<long long>(inDay % 60));
  return buf;
}

DesktopHost::DesktopHost(engine::LeaderboardStore& board) : board_(board) {}
DesktopHost::DesktopHost() : DesktopHost(engine::LeaderboardStore::shared()) {}

std::optional<DesktopHost::AdsMode> DesktopHost::parseAdsMode(std::string_view word) {
  if (word == "ok") return AdsMode::Ok;
  if (word == "close") return AdsMode::Close;
  if (word == "fail") return AdsMode::Fail;
  return std::nullopt;
}

void DesktopHost::internalShowVedioAds() {
  // Every request gets exactly one answer, a request during a video too.
  if (videoShowing_) {
    answer("receiveAdsFailed", kAdsBusy);
    return;
  }
  switch (adsMode_) {
    case AdsMode::Ok:
      videoShowing_ = true;
      videoLeft_ = kVideoSeconds;
      break;
    case AdsMode::Close:
      answer("didVedioAdsClosed");
      break;
    case AdsMode::Fail:
      answer("receiveAdsFailed", "no fill");
      break;
  }
}

void DesktopHost::closeVideo() {
  if (!videoShowing_) return;
  videoShowing_ = false;
  videoLeft_ = 0.0;
  answer("didVedioAdsClosed");
}

void DesktopHost::internalShowApp() { showNotice("Rate Highway on your phone's app store. Thank you!"); }

void DesktopHost::internalMoreApp() { showNotice("More of our games are on your phone's app store."); }

void DesktopHost::showNotice(std::string text, double seconds) {
  notice_ = std::move(text);
  noticeLeft_ = seconds;
}

void DesktopHost::internalShowDialoge(std::string_view message) { dialogs_.push_back(cleanDialogText(message)); }

const std::string& DesktopHost::dialogText() const {
  static const std::string none;
  return dialogs_.empty() ? none : dialogs_.front();
}

void DesktopHost::dismissDialog() {
  if (!dialogs_.empty()) dialogs_.pop_front();
}

void DesktopHost::internalVibrate() {
  ++vibrations_;
  if (rumble_) rumble_(kRumbleStrength, kRumbleMilliseconds);
}

void DesktopHost::internalEscapseCanWork(std::string_view flag) {
  // Only the two words the game sends; anything else leaves the last one in force.
  if (flag == "True") escapeCanWork_ = true;
  else if (flag == "False") escapeCanWork_ = false;
}

void DesktopHost::internalUpdateLeaderBoard(std::span<const int> boardAndScore) {
  if (boardAndScore.size() != 2) return;
  const int boardIndex = boardAndScore[0], score = boardAndScore[1];
  // Only a sane score reaches the board: a board index and a score that are not negative.
  if (boardIndex < 0 || score < 0) return;
  board_.submit(boardIndex, score, dateText(engine::DateTimeClock::nowTicks()));
  // The local board stays the answer when the online one cannot be reached.
  if (BoardLink::current) BoardLink::current->scoreSubmitted(boardIndex, score);
}

void DesktopHost::start() { reportPending_ = true; }

bool DesktopHost::backKey() {
  if (dialogShowing()) {
    dismissDialog();
    return true;
  }
  if (videoShowing_) {
    closeVideo();
    return true;
  }
  if (escapeCanWork_) {
    answer("quitApp");
    return true;
  }
  return false;
}

void DesktopHost::update(double dt) {
  if (!(dt > 0.0)) dt = 0.0;
  auto* eng = engine::Engine::current();

  // Not on a watched run's frames: their keys are the recording's, not the player's.
  if (eng && !eng->frameDriver() && eng->input().keyDown(engine::Key::Escape)) backKey();

  if (videoShowing_) {
    videoLeft_ -= dt;
    // A frame time of 1/60 added 180 times falls a hair short of 3 s; that is 3 s.
    if (videoLeft_ <= 1e-9) {
      videoShowing_ = false;
      videoLeft_ = 0.0;
      answer("receiveVedioAdsSuccess", "1");
    }
  }

  if (noticeLeft_ > 0.0) {
    noticeLeft_ -= dt;
    if (noticeLeft_ <= 1e-9) {
      noticeLeft_ = 0.0;
      notice_.clear();
    }
  }

  // A save that cannot be written is told once, in the hall, where progress is spent.
  // So is a save that could not be read and was moved aside: the player sees 0 coins and
  // must know where the old file went.
  const auto& aside = engine::SettingsStore::shared().movedAside();
  if (!saveNoticeShown_ && (engine::SaveHealth::degraded() || aside) && eng && eng->world().activeScene() == "Scene_UI") {
    saveNoticeShown_ = true;
    std::string text;
    if (aside)
      text = "Your save could not be read and was moved aside as " + std::filesystem::path(*aside).filename().string() +
             " in its folder; the game starts afresh.";
    if (engine::SaveHealth::degraded()) text += (text.empty() ? "" : " ") + std::string("Progress cannot be saved: ") + engine::SaveHealth::reason() + ".";
    showNotice(text, kSaveNoticeSeconds);
  }

  // The receiver is made by the loading scene after start-up; a message sent before
  // it exists would reach nobody.
  if (reportPending_ && eng && eng->world().find(kReceiver)) {
    reportPending_ = false;
    const auto stored = board_.score(kClassicBoard);
    // An empty board reads 0, so the game answers by submitting its local best.
    answer("didPopLeaderBoardClassicSuccess", std::to_string(stored.value_or(0)));
  }
}
