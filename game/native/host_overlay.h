#pragma once
// What the desktop host shows in the game window: the rewarded-video ad, the message box
// and the notice toast, on a canvas of their own above every game canvas. The overlay is
// the one driver of its DesktopHost: each frame, at any time scale, it advances the host
// with the unscaled frame time, feeds it the back key and mirrors the host's state into
// the three panels.
//
// Back key: Escape is read by DesktopHost::update itself; the overlay adds the gamepad's
// Back button. When a back press makes the host quit (nothing on show and the last escape
// flag was "True"), the host sends "quitApp" to "AndroidManager"; the overlay lets that
// callback be delivered at the start of the next frame and then ends the program through
// engine::Engine::quit(), so the desktop build quits whether or not a receiver acts on
// quitApp (ending twice is harmless).
#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace engine {
class GameObject;
class World;
class Widget;
class Label;
class Sprite;
}  // namespace engine

class DesktopHost;

// Width of a line of text as a Label draws it (DejaVu Sans Bold, fontSize = line height),
// estimated per character without the font, in the label's canvas units. Errs a little
// wide so that wrapped text stays inside its panel.
float estimateTextWidth(std::string_view line, float fontSize);

// Breaks text into lines no wider than maxWidth at that font size: at spaces where it can,
// inside a word (on a character boundary) when one word alone is too wide. Line breaks
// already in the text are kept; spaces at the breaks are dropped.
std::string wordWrap(std::string_view text, float maxWidth, float fontSize);

class HostOverlay : public engine::Component {
 public:
  static constexpr std::string_view kObjectName = "DesktopHostOverlay";
  static constexpr int kSortOrder = 1000;  // above every game canvas
  static constexpr double kNoticeFadeSeconds = 0.5;

  // The host must outlive the overlay (the app owns both for the whole process).
  explicit HostOverlay(DesktopHost& host) : host_(host) {}

  void awake() override;
  void update() override;

  DesktopHost& host() const { return host_; }
  engine::GameObject* videoPanel() const { return video_; }
  engine::GameObject* dialogPanel() const { return dialog_; }
  engine::GameObject* noticePanel() const { return notice_; }
  // A back press made the host quit; the program ends on the next frame.
  bool quitRequested() const { return quitPending_; }

  const char* typeName() const override { return "HostOverlay"; }

 private:
  void build();
  void showVideo();
  void showDialog();
  void showNotice();

  DesktopHost& host_;
  bool quitPending_ = false;

  engine::GameObject* video_ = nullptr;
  engine::Widget* adCar_ = nullptr;
  engine::Widget* adCoin_ = nullptr;
  engine::Sprite* progressFill_ = nullptr;
  engine::Label* timeLeft_ = nullptr;
  int shownSeconds_ = -1;

  engine::GameObject* dialog_ = nullptr;
  engine::GameObject* dialogBody_ = nullptr;
  engine::GameObject* dialogTextObj_ = nullptr;
  engine::Label* dialogText_ = nullptr;
  std::string shownDialog_;
  bool dialogLaidOut_ = false;

  engine::GameObject* notice_ = nullptr;
  engine::Widget* noticeWidget_ = nullptr;
  engine::Label* noticeText_ = nullptr;
  std::string shownNotice_;
};

// Creates the overlay object "DesktopHostOverlay" (kept across scene loads) with its canvas
// and panels, all hidden; returns the existing one when it is already there.
engine::GameObject* buildHostOverlay(engine::World& world, DesktopHost& host);
