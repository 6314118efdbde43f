#include "game/native/host_overlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/font.h"
#include "engine/ui/widgets.h"
#include "game/art/host_sprites.h"
#include "game/native/desktop_host.h"

using engine::GameObject;
using engine::Label;
using engine::Sprite;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::Widget;

// ------------------------------------------------------------------------ text wrapping

namespace {

// Advance widths of DejaVu Sans Bold in ems, by character class; the em is the line
// height times unitsPerEm / (ascent + descent) = 2048 / 2384.
float advanceEm(uint32_t c) {
  if (c == ' ' || c == 'i' || c == 'l' || c == '.' || c == ',' || c == ':' || c == ';' || c == '!' || c == '\'' ||
      c == '|')
    return 0.38f;
  if (c == 'f' || c == 'j' || c == 'r' || c == 't' || c == '(' || c == ')' || c == '[' || c == ']' || c == '-' ||
      c == 'I' || c == 'J')
    return 0.50f;
  if (c == 'm' || c == 'w' || c == 'M' || c == 'W' || c == '%' || c == '@') return 1.06f;
  if (c >= 'A' && c <= 'Z') return 0.82f;
  if (c >= '0' && c <= '9') return 0.70f;
  if (c >= 'a' && c <= 'z') return 0.71f;
  if (c < 0x80) return 0.72f;
  return 0.85f;
}

constexpr float kEmPerLineHeight = 2048.0f / 2384.0f;

}  // namespace

float estimateTextWidth(std::string_view line, float fontSize) {
  float em = 0.0f;
  for (size_t i = 0; i < line.size();) em += advanceEm(engine::Font::nextCodepoint(line, i));
  return em * kEmPerLineHeight * fontSize;
}

std::string wordWrap(std::string_view text, float maxWidth, float fontSize) {
  std::string out;
  out.reserve(text.size() + 8);
  auto fits = [&](std::string_view s) { return estimateTextWidth(s, fontSize) <= maxWidth; };
  auto emit = [&](std::string_view line) {
    out.append(line);
    out.push_back('\n');
  };

  size_t paraStart = 0;
  while (true) {
    const size_t paraEnd = std::min(text.find('\n', paraStart), text.size());
    const std::string_view para = text.substr(paraStart, paraEnd - paraStart);
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
      if (para[i] == ' ') {
        ++i;
        continue;
      }
      const size_t wordEnd = std::min(para.find(' ', i), para.size());
      std::string_view word = para.substr(i, wordEnd - i);
      i = wordEnd;
      if (!line.empty()) {
        const size_t keep = line.size();
        line.push_back(' ');
        line.append(word);
        if (fits(line)) continue;
        line.resize(keep);
        emit(line);
        line.clear();
      }
      // A word too wide for a line of its own is cut, at least one character a line.
      while (!fits(word)) {
        size_t cut = 0;
        engine::Font::nextCodepoint(word, cut);
        for (size_t n = cut; n < word.size();) {
          engine::Font::nextCodepoint(word, n);
          if (!fits(word.substr(0, n))) break;
          cut = n;
        }
        if (cut >= word.size()) break;  // a lone character too wide: it has the line to itself
        emit(word.substr(0, cut));
        word.remove_prefix(cut);
      }
      line.assign(word);
    }
    out.append(line);
    if (paraEnd >= text.size()) break;
    out.push_back('\n');
    paraStart = paraEnd + 1;
  }
  return out;
}

// ------------------------------------------------------------------------ building

namespace {

constexpr Vec4 kVideoBack{0.02f, 0.03f, 0.07f, 0.97f};
constexpr Vec4 kDim{0.0f, 0.0f, 0.0f, 0.62f};
constexpr Vec4 kInk{0.10f, 0.13f, 0.22f, 1.0f};
// The ad's picture and what moves in it scale with its side (drawn for 620 units).
constexpr float kAdPicture = 380.0f;
constexpr float kAdScale = kAdPicture / 620.0f;
// Where the horizon of the ad's picture lies, from the picture's bottom.
constexpr float kAdHorizon = kAdPicture * (1.0f - 210.0f / 512.0f);
// Clear of a phone's rounded corners and camera cut-out at the left and right edges.
constexpr float kSafe = engine::Canvas::kSafeMargin;
// Backdrops reach past the canvas so that they also cover the letterbox bars.
constexpr float kBeyondCanvas = -1600.0f;

GameObject* node(GameObject* parent, const char* name, Widget** widget = nullptr) {
  GameObject* o = parent->world().create(name, parent);
  Widget* w = o->addComponent<Widget>();
  if (widget) *widget = w;
  return o;
}

Sprite* sprite(GameObject* o, std::string_view name, Vec4 color = Vec4(1.0f)) {
  Sprite* s = o->addComponent<Sprite>();
  s->spriteName = std::string(name);
  s->color = color;
  return s;
}

Label* label(GameObject* o, std::string text, float size, Vec4 color) {
  Label* l = o->addComponent<Label>();
  l->text = std::move(text);
  l->fontSize = size;
  l->color = color;
  return l;
}

// A backdrop that swallows every touch aimed at the game beneath the panel.
void backdrop(GameObject* parent, const char* name, Vec4 color) {
  Widget* w = nullptr;
  GameObject* o = node(parent, name, &w);
  w->stretch(kBeyondCanvas);
  w->raycastTarget = true;
  sprite(o, "", color);
}

// Dialog layout: paddings around the text and the OK button, in canvas units. The panel
// fits the narrowest canvas (960 x 720) with its margins; the smallest type is 24 units
// (14 points on a phone).
constexpr float kDialogWidth = 760.0f;
constexpr float kDialogTextWidth = 672.0f;
constexpr float kDialogTop = 40.0f, kDialogGap = 30.0f, kDialogButton = 96.0f, kDialogBottom = 34.0f;
constexpr float kDialogMinHeight = 320.0f;
constexpr float kDialogMaxText = 460.0f;
constexpr float kDialogFonts[] = {44.0f, 38.0f, 32.0f, 28.0f, 26.0f, 24.0f};
constexpr float kLineHeight = 1.06f;  // lines of a Label advance by about its font size

constexpr float kNoticeWidth = 640.0f;
constexpr float kNoticeBottom = 410.0f;
constexpr float kNoticeFont = 32.0f;
constexpr float kNoticePad = 26.0f;

int countLines(const std::string& s) { return 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

void HostOverlay::awake() { build(); }

void HostOverlay::build() {
  host_sprites::registerHostSprites();
  GameObject* root = &gameObject();

  // --- rewarded video -------------------------------------------------------------------
  Widget* w = nullptr;
  video_ = node(root, "VideoOverlay", &w);
  w->stretch();
  backdrop(video_, "VideoBackdrop", kVideoBack);

  GameObject* badge = node(video_, "AdBadge", &w);
  w->place({0.0f, 1.0f}, {kSafe, -30.0f}, {96.0f, 56.0f}, {0.0f, 1.0f});
  sprite(badge, host_sprites::kRound, {1.0f, 0.80f, 0.10f, 1.0f})->sliced = true;
  label(node(badge, "Label"), "AD", 38.0f, {0.10f, 0.08f, 0.02f, 1.0f});

  GameObject* title = node(video_, "VideoTitle", &w);
  w->place({0.5f, 1.0f}, {0.0f, -62.0f}, {680.0f, 84.0f});
  Label* l = label(title, "HIGHWAY", 76.0f, {1.0f, 0.84f, 0.22f, 1.0f});
  l->outline = true;
  l->outlineColor = {0.55f, 0.16f, 0.02f, 1.0f};
  l->outlineWidth = 4.0f;
  GameObject* subtitle = node(video_, "VideoSubtitle", &w);
  w->place({0.5f, 1.0f}, {0.0f, -124.0f}, {680.0f, 40.0f});
  label(subtitle, "\u2014 rewarded video \u2014", 32.0f, {0.80f, 0.86f, 0.98f, 1.0f});

  GameObject* picture = node(video_, "AdPicture", &w);
  w->place({0.5f, 0.5f}, {0.0f, 20.0f}, {kAdPicture, kAdPicture});
  sprite(picture, host_sprites::kAdScene);
  GameObject* tagline = node(picture, "AdTagline", &w);
  w->place({0.5f, 1.0f}, {0.0f, -52.0f}, {kAdPicture - 20.0f, 64.0f});
  l = label(tagline, "Dodge the traffic.\nGrab the coins!", 26.0f, {1.0f, 1.0f, 1.0f, 1.0f});
  l->shadow = true;
  sprite(node(picture, "AdCoin", &adCoin_), host_sprites::kAdCoin);
  adCoin_->place({0.5f, 0.0f}, {0.0f, kAdHorizon}, {80.0f * kAdScale, 80.0f * kAdScale}, {0.5f, 0.0f});
  sprite(node(picture, "AdCar", &adCar_), host_sprites::kAdCar);
  adCar_->place({0.5f, 0.0f}, {0.0f, 26.0f * kAdScale}, {210.0f * kAdScale, 168.0f * kAdScale}, {0.5f, 0.0f});

  GameObject* track = node(video_, "VideoProgress", &w);
  w->place({0.5f, 0.5f}, {0.0f, -198.0f}, {host_sprites::kBarWidth, host_sprites::kBarHeight});
  sprite(track, host_sprites::kBarTrack);
  GameObject* fill = node(track, "VideoProgressFill", &w);
  w->stretch();
  progressFill_ = sprite(fill, host_sprites::kBarFill);
  progressFill_->fillMethod = engine::FillMethod::Horizontal;
  progressFill_->fillOrigin = engine::FillOrigin::Left;
  progressFill_->fillAmount = 0.0f;

  GameObject* left = node(video_, "VideoTimeLeft", &w);
  w->place({0.5f, 0.5f}, {0.0f, -244.0f}, {640.0f, 44.0f});
  timeLeft_ = label(left, "", 36.0f, {1.0f, 1.0f, 1.0f, 1.0f});
  GameObject* hint = node(video_, "VideoHint", &w);
  w->place({0.5f, 0.5f}, {0.0f, -292.0f}, {640.0f, 36.0f});
  label(hint, "Close it early and there is no reward", 24.0f, {0.62f, 0.66f, 0.76f, 1.0f});

  // Last, so that it lies above the backdrop.
  GameObject* close = node(video_, "VideoCloseBtn", &w);
  // A touch target of a phone's guidance (48 points: 84 units, with some more to spare).
  w->place({1.0f, 1.0f}, {-kSafe, -24.0f}, {96.0f, 96.0f}, {1.0f, 1.0f});
  sprite(close, host_sprites::kClose);
  close->addComponent<engine::Button>()->onClick.push_back([this] { host_.closeVideo(); });

  // --- notice toast (no backdrop: a notice never stops the game) -------------------------
  // Above the hall's play button and its row of tiles, over the tagline: it covers no control.
  notice_ = node(root, "NoticeToast", &noticeWidget_);
  noticeWidget_->place({0.5f, 0.0f}, {0.0f, kNoticeBottom}, {kNoticeWidth, 100.0f}, {0.5f, 0.0f});
  sprite(notice_, host_sprites::kToast)->sliced = true;
  GameObject* noticeText = node(notice_, "NoticeText", &w);
  w->stretch(kNoticePad);
  noticeText_ = label(noticeText, "", kNoticeFont, {1.0f, 1.0f, 1.0f, 1.0f});

  // --- message box, on top of everything ------------------------------------------------
  dialog_ = node(root, "DialogBox", &w);
  w->stretch();
  backdrop(dialog_, "DialogBackdrop", kDim);
  dialogBody_ = node(dialog_, "DialogPanel", &w);
  w->place({0.5f, 0.5f}, {0.0f, 0.0f}, {kDialogWidth, kDialogMinHeight});
  sprite(dialogBody_, host_sprites::kPanel)->sliced = true;
  dialogTextObj_ = node(dialogBody_, "DialogText", &w);
  w->rect.anchorMin = Vec2(0.0f);
  w->rect.anchorMax = Vec2(1.0f);
  w->rect.sizeDelta = Vec2(kDialogTextWidth - kDialogWidth, -(kDialogTop + kDialogGap + kDialogButton + kDialogBottom));
  w->rect.anchoredPosition = Vec2(0.0f, (kDialogGap + kDialogButton + kDialogBottom - kDialogTop) * 0.5f);
  dialogText_ = label(dialogTextObj_, "", kDialogFonts[0], kInk);
  GameObject* ok = node(dialogBody_, "DialogOkBtn", &w);
  w->place({0.5f, 0.0f}, {0.0f, kDialogBottom}, {260.0f, kDialogButton}, {0.5f, 0.0f});
  sprite(ok, host_sprites::kButton)->sliced = true;
  ok->addComponent<engine::Button>()->onClick.push_back([this] { host_.dismissDialog(); });
  GameObject* okText = node(ok, "Label", &w);
  w->place({0.5f, 0.5f}, {0.0f, 5.0f}, {240.0f, 76.0f});
  l = label(okText, "OK", 50.0f, {1.0f, 1.0f, 1.0f, 1.0f});
  l->outline = true;
  l->outlineColor = {0.55f, 0.20f, 0.0f, 1.0f};
  l->outlineWidth = 3.0f;

  video_->setActive(false);
  notice_->setActive(false);
  dialog_->setActive(false);
}

// ------------------------------------------------------------------------ each frame

void HostOverlay::update() {
  auto* eng = engine::Engine::current();
  // The quitApp sent on the last frame has been delivered in this frame's first step.
  if (quitPending_ && eng) eng->quit();

  // A watched run's frames carry the recording's keys: the host's back key is the player's,
  // which the replay takes as its leave key.
  const bool own = eng && !eng->frameDriver();
  const bool escape = own && eng->input().keyDown(engine::Key::Escape);
  const bool padBack = own && eng->input().buttonDown(engine::PadButton::Back);
  // A back press quits only when it has nothing to close: the host's own order.
  if ((escape || padBack) && !host_.dialogShowing() && !host_.videoShowing() && host_.escapeCanWork())
    quitPending_ = true;
  // Escape is the host's own key (update reads it); one press per frame either way, and
  // before the video advances, as the host orders it.
  if (padBack && !escape) host_.backKey();
  host_.update(engine::Time::unscaledDeltaTime());

  showVideo();
  showDialog();
  showNotice();
}

void HostOverlay::showVideo() {
  const bool on = host_.videoShowing();
  if (video_->activeSelf() != on) {
    video_->setActive(on);
    shownSeconds_ = -1;
  }
  if (!on) return;

  const double left = host_.videoTimeLeft();
  const float elapsed = static_cast<float>(DesktopHost::kVideoSeconds - left);
  progressFill_->fillAmount = std::clamp(elapsed / static_cast<float>(DesktopHost::kVideoSeconds), 0.0f, 1.0f);
  const int seconds = std::max(1, static_cast<int>(std::ceil(left - 1e-6)));
  if (seconds != shownSeconds_) {
    shownSeconds_ = seconds;
    timeLeft_->text = "Reward in " + std::to_string(seconds) + " s";
  }

  // The ad plays: the car weaves between lanes, coins roll in from the horizon.
  constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
  adCar_->rect.anchoredPosition.x = 150.0f * kAdScale * std::sin(kTau * elapsed / 2.0f);
  const float phase = std::fmod(elapsed, 1.0f);
  const float t = phase * phase;
  adCoin_->rect.anchoredPosition.y = kAdHorizon - (kAdHorizon - 190.0f * kAdScale) * t;
  adCoin_->rect.sizeDelta = Vec2((18.0f + 70.0f * t) * kAdScale);
  adCoin_->alpha = std::min(1.0f, phase * 6.0f);
  adCoin_->transform().setLocalScale(Vec3(std::max(0.2f, std::abs(std::cos(elapsed * 7.0f))), 1.0f, 1.0f));
}

void HostOverlay::showDialog() {
  const bool on = host_.dialogShowing();
  if (dialog_->activeSelf() != on) dialog_->setActive(on);
  if (!on) return;
  const std::string& text = host_.dialogText();
  if (dialogLaidOut_ && text == shownDialog_) return;
  shownDialog_ = text;
  dialogLaidOut_ = true;

  // The largest type at which the whole message fits the screen.
  std::string wrapped;
  float size = kDialogFonts[0];
  for (float candidate : kDialogFonts) {
    size = candidate;
    wrapped = wordWrap(text, kDialogTextWidth, size);
    if (static_cast<float>(countLines(wrapped)) * size * kLineHeight <= kDialogMaxText) break;
  }
  dialogText_->text = std::move(wrapped);
  dialogText_->fontSize = size;
  const float textHeight = static_cast<float>(countLines(dialogText_->text)) * size * kLineHeight;
  dialogBody_->getComponent<Widget>()->rect.sizeDelta.y =
      std::max(kDialogMinHeight, kDialogTop + textHeight + kDialogGap + kDialogButton + kDialogBottom);
}

void HostOverlay::showNotice() {
  const bool on = host_.noticeShowing();
  if (notice_->activeSelf() != on) notice_->setActive(on);
  if (!on) return;
  const std::string& text = host_.noticeText();
  if (text != shownNotice_ || noticeText_->text.empty()) {
    shownNotice_ = text;
    noticeText_->text = wordWrap(text, kNoticeWidth - 2.0f * kNoticePad - 8.0f, kNoticeFont);
    const float lines = static_cast<float>(countLines(noticeText_->text));
    noticeWidget_->rect.sizeDelta.y = lines * kNoticeFont * kLineHeight + 2.0f * kNoticePad + 8.0f;
  }
  noticeWidget_->alpha =
      std::clamp(static_cast<float>(host_.noticeTimeLeft() / kNoticeFadeSeconds), 0.0f, 1.0f);
}

engine::GameObject* buildHostOverlay(engine::World& world, DesktopHost& host) {
  if (GameObject* existing = world.find(HostOverlay::kObjectName, true))
    if (existing->getComponent<HostOverlay>()) return existing;
  GameObject* o = world.create(std::string(HostOverlay::kObjectName));
  o->setDontDestroyOnLoad();
  o->addComponent<engine::Canvas>()->sortOrder = HostOverlay::kSortOrder;
  o->addComponent<HostOverlay>(host);
  return o;
}
