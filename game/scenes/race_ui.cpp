#include "game/scenes/race_ui.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/anim/animation.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/widgets.h"
#include "game/art/race_sprites.h"
#include "game/art/ui_sprites.h"
#include "game/scenes/canvas_builder.h"
#include "game/scenes/dialog_panels.h"
#include "game/scenes/left_handed_layout.h"
#include "game/scenes/loading_panel.h"
#include "game/data/control_settings.h"
#include "game/data/game_date.h"
#include "game/shared/coin_total.h"
#include "game/ui/race/animation_start.h"
#include "game/ui/race/ui_blood.h"
#include "game/ui/race/ui_controller.h"
#include "game/ui/race/ui_fog.h"
#include "game/ui/race/ui_fuhuo.h"
#include "game/ui/race/ui_km_h.h"
#include "game/ui/race/ui_magnet.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
namespace sp = ui_sprites;
namespace rs = race_sprites;

// CJK fonts of the distribution, in order of preference (fonts-wqy-microhei is the one the
// set-up script installs).
constexpr const char* kCjkFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

const Vec4 kGreenText{0.55f, 1.0f, 0.45f, 1.0f};

// --- clips -------------------------------------------------------------------------------

// A curve through the points, straight between them (each key's tangents are the slopes
// of its two segments; a step is two keys at nearly the same time).
engine::Curve polyline(std::initializer_list<std::pair<float, float>> pts) {
  std::vector<std::pair<float, float>> p(pts);
  engine::Curve c;
  for (size_t i = 0; i < p.size(); ++i) {
    auto slope = [&](size_t a, size_t b) {
      const float dt = p[b].first - p[a].first;
      return dt > 0.0f ? (p[b].second - p[a].second) / dt : 0.0f;
    };
    const float in = i > 0 ? slope(i - 1, i) : 0.0f;
    const float out = i + 1 < p.size() ? slope(i, i + 1) : 0.0f;
    c.addKey(p[i].first, p[i].second, in, out);
  }
  return c;
}

void setAlpha(GameObject& o, float a) {
  if (auto* w = o.getComponent<engine::Widget>()) w->alpha = a;
}
void setScale(GameObject& o, float s) { o.transform().setLocalScale(Vec3(s, s, 1.0f)); }

engine::AnimationTrack track(engine::Curve c, std::function<void(GameObject&, float)> apply) {
  return engine::AnimationTrack{std::move(c), std::move(apply)};
}

// A track on a child of the animated object.
engine::AnimationTrack childTrack(std::string name, engine::Curve c, void (*apply)(GameObject&, float)) {
  return track(std::move(c), [name = std::move(name), apply](GameObject& target, float v) {
    if (GameObject* o = target.findDeep(name)) apply(*o, v);
  });
}

std::shared_ptr<const engine::AnimationClip> coinPulseClip() {
  auto c = std::make_shared<engine::AnimationClip>();
  c->name = "goldAdd";
  c->length = 0.18f;
  c->tracks.push_back(track(polyline({{0.0f, 1.35f}, {0.18f, 1.0f}}), setScale));
  return c;
}

// A banner that pops in, holds and fades: SPEED UP and NEW BEST.
std::shared_ptr<const engine::AnimationClip> bannerClip(const char* name, float hold) {
  auto c = std::make_shared<engine::AnimationClip>();
  c->name = name;
  c->length = hold + 0.7f;
  c->tracks.push_back(track(polyline({{0.0f, 0.3f}, {0.18f, 1.15f}, {0.3f, 1.0f}}), setScale));
  c->tracks.push_back(track(polyline({{0.0f, 0.0f}, {0.12f, 1.0f}, {hold + 0.3f, 1.0f}, {hold + 0.7f, 0.0f}}), setAlpha));
  return c;
}

// The countdown: "READY" with the first lamp, then 3, 2, 1 a second apart, each with one
// more lamp, and "Go" as the car's 4-second countdown ends (the clip starts with the
// interface's reset, in the same frame as the countdown).
constexpr float kEventTimes[4] = {0.9f, 1.9f, 2.9f, 3.9f};
constexpr float kStartClipLength = 4.4f;

std::shared_ptr<const engine::AnimationClip> startClip() {
  auto c = std::make_shared<engine::AnimationClip>();
  c->name = "N_AnimationStart";
  c->length = kStartClipLength;
  auto on = [](void (AnimationStart::*ev)()) {
    return [ev](GameObject& t) {
      if (auto* a = t.getComponent<AnimationStart>()) (a->*ev)();
    };
  };
  c->events.push_back({0.0f, on(&AnimationStart::Begin)});
  c->events.push_back({kEventTimes[0], on(&AnimationStart::Event01)});
  c->events.push_back({kEventTimes[1], on(&AnimationStart::Event02)});
  c->events.push_back({kEventTimes[2], on(&AnimationStart::Event03)});
  c->events.push_back({kEventTimes[3], on(&AnimationStart::Event04)});
  // The digit punches in at each step.
  c->tracks.push_back(childTrack("timeToDaoJiShi",
                                 polyline({{0.0f, 0.6f}, {0.2f, 1.0f}, {0.899f, 1.0f}, {0.9f, 1.7f}, {1.15f, 1.0f},
                                           {1.899f, 1.0f}, {1.9f, 1.7f}, {2.15f, 1.0f}, {2.899f, 1.0f}, {2.9f, 1.7f},
                                           {3.15f, 1.0f}}),
                                 setScale));
  // Lamp k lights (alpha 1) at its step; dim (0.25) before.
  const char* lamps[4] = {"01", "02", "03", "04"};
  const float lit[4] = {0.0f, kEventTimes[0], kEventTimes[1], kEventTimes[2]};
  for (int i = 0; i < 4; ++i) {
    const float t = lit[i];
    engine::Curve curve = t <= 0.0f ? polyline({{0.0f, 1.0f}}) : polyline({{0.0f, 0.25f}, {t - 0.001f, 0.25f}, {t, 1.0f}});
    c->tracks.push_back(childTrack(lamps[i], std::move(curve), setAlpha));
  }
  c->tracks.push_back(childTrack("Go", polyline({{kEventTimes[3], 1.8f}, {kEventTimes[3] + 0.2f, 1.0f}}), setScale));
  return c;
}

// The shield ring's last three seconds: it spins and blinks.
std::shared_ptr<const engine::AnimationClip> ringCloseClip() {
  auto c = std::make_shared<engine::AnimationClip>();
  c->name = "ringClose";
  c->length = 2.9f;
  c->tracks.push_back(track(polyline({{0.0f, 0.0f}, {2.9f, -720.0f}}), [](GameObject& o, float deg) {
    o.transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, deg));
  }));
  c->tracks.push_back(track(polyline({{0.0f, 1.0f}, {0.25f, 0.35f}, {0.5f, 1.0f}, {0.75f, 0.35f}, {1.0f, 1.0f},
                                      {1.25f, 0.35f}, {1.5f, 1.0f}, {1.75f, 0.35f}, {2.0f, 1.0f}, {2.25f, 0.35f},
                                      {2.5f, 1.0f}, {2.9f, 0.3f}}),
                            [](GameObject& o, float a) {
                              if (auto* s = o.getComponent<engine::Sprite>()) s->color.a = a;
                            }));
  return c;
}

// --- small looks of the layout ------------------------------------------------------------

// An item's count chip belongs to whichever look of the item is up (the button or its
// unavailable mark): when the race hides both, as over the game-over window, the chip
// goes with them instead of floating there empty.
class ItemChipShown : public engine::Component {
 public:
  void setStem(std::string_view stem) {
    GameObject& c = gameObject();
    chip_ = c.child(std::string(stem) + "Chip");
    btn_ = c.child(std::string(stem) + "Btn");
    mark_ = c.child(std::string(stem) + "Enable");
  }
  void lateUpdate() override {
    if (!chip_) return;
    const bool shown = (btn_ && btn_->activeSelf()) || (mark_ && mark_->activeSelf());
    if (chip_->activeSelf() != shown) chip_->setActive(shown);
  }
  const char* typeName() const override { return "ItemChipShown"; }

 private:
  // Children of this container, which live as long as it does.
  GameObject* chip_ = nullptr;
  GameObject* btn_ = nullptr;
  GameObject* mark_ = nullptr;
};

// With no repair item left the continue button asks for a rewarded video: it then wears
// the video mark in place of its count.
class RepairLook : public engine::Component {
 public:
  void lateUpdate() override {
    const bool video = GameDate::repairCount <= 0;
    GameObject& b = gameObject();
    if (GameObject* m = b.child("VideoMark"); m && m->activeSelf() != video) m->setActive(video);
    if (GameObject* c = b.child("CountChip"); c && c->activeSelf() == video) c->setActive(!video);
  }
  const char* typeName() const override { return "RepairLook"; }
};

// --- building blocks ---------------------------------------------------------------------

class Builder : public CanvasBuilder {
 public:
  using CanvasBuilder::CanvasBuilder;

  // A node anchored to a point of the canvas (a corner, an edge's middle), so that it
  // keeps to it at every width.
  GameObject* corner(GameObject* parent, std::string_view name, Vec2 anchor, Vec2 offset, Vec2 size) {
    return node(parent, name, offset, size, anchor);
  }
  // Looks like a button, catches nothing (an item's unavailable look).
  GameObject* mark(GameObject* parent, std::string_view name, std::string_view style, Vec2 pos, Vec2 size,
                   std::string_view icon = {}, Vec4 iconColor = Vec4(1.0f)) {
    GameObject* o = node(parent, name, pos, size);
    sprite(o, style, true);
    if (!icon.empty()) image(o, "Icon", icon, size * 0.5f + Vec2(0.0f, 3.0f), Vec2(std::min(size.y * 0.62f, 96.0f)), iconColor);
    return o;
  }
  // A window: a dim backdrop that keeps touches off the race, and its centred panel.
  GameObject* window(GameObject* canvas, std::string_view name, Vec2 panelSize) {
    GameObject* win = layer(canvas, name, false);
    sprite(win, "", false, Vec4(0.0f, 0.02f, 0.08f, 0.62f));
    win->getComponent<engine::Widget>()->raycastTarget = true;
    GameObject* panel = node(win, "Panel", Vec2(0.0f), panelSize, kMiddle);
    sprite(panel, sp::kPanel, true);
    return panel;
  }
};

const Vec4 kCaptionInk{0.75f, 0.85f, 1.0f, 1.0f};

// --- the HUD --------------------------------------------------------------------------------
//
// The road ahead stays free: from about 15 units ahead of the car to the far end it lies in
// the top quarter of the picture, within 160 units either side of the middle (at any width,
// since the canvas keeps its height), and that is where traffic, coins and road events
// first show. So the read-outs sit in the corners: coins, distance, score and lives at the
// top left; pause and the camera at the top right; items and arrows at the bottom corners;
// the speedometer at the bottom middle, under the car. Warnings and the shield ring keep
// to the sides at the car's height; banners show briefly just under the road ahead.

constexpr float kTopInset = 14.0f;  // from the top edge
constexpr float kBottomInset = 24.0f;

void buildTopBar(Builder& b, GameObject* root) {
  const Vec2 size(250, 300);
  GameObject* top = b.corner(root, "TopBar", kTopLeft, Vec2(kSafeMargin + size.x * 0.5f, -kTopInset - size.y * 0.5f), size);

  // Coins of the run, with the pulsing coin.
  GameObject* coins = b.node(top, "CoinsChip", Vec2(125, 267), Vec2(250, 66));
  b.sprite(coins, sp::kChip, true);
  GameObject* coin = b.image(coins, "goldAnimation", sp::kIconCoin, Vec2(36, 34), Vec2(54));
  auto* pulse = coin->addComponent<engine::Animation>();
  pulse->addClip(coinPulseClip());
  pulse->setDefaultClip("goldAdd");
  b.label(coins, "currentCoins", "0", Vec2(152, 35), Vec2(172, 58), 40, kGold, engine::HAlign::Right);

  // Distance, under the coins: the number ends where the unit begins. Narrower than the
  // coins, as the road ahead widens towards the bottom of the picture.
  GameObject* dist = b.node(top, "DistanceChip", Vec2(112, 196), Vec2(224, 60));
  b.sprite(dist, sp::kChip, true);
  b.image(dist, "Icon", rs::kIconRoad, Vec2(28, 30), Vec2(36));
  b.label(dist, "currentKm", "0.0", Vec2(104, 31), Vec2(124, 52), 34, kInk, engine::HAlign::Right);
  b.label(dist, "Unit", "KM", Vec2(194, 29), Vec2(54, 40), 30, kCaptionInk);

  // Score: its caption over it, both from the left, so that a long score grows away from
  // the caption. Then lives.
  b.label(top, "ScoreCaption", "SCORE", Vec2(60, 146), Vec2(112, 34), 30, kCaptionInk, engine::HAlign::Left);
  b.label(top, "curretnScore", "0", Vec2(128, 104), Vec2(248, 50), 44, kInk, engine::HAlign::Left);
  GameObject* blood = b.node(top, "UI_Blood", Vec2(85, 44), Vec2(170, 52));
  for (int i = 0; i < 3; ++i)
    b.image(blood, "blood" + std::to_string(i + 1), rs::kLifeFull, Vec2(28.0f + 57.0f * i, 26.0f), Vec2(50));
  blood->addComponent<UI_Blood>();

  b.pin(b.button(root, "PauseBtn", sp::kBtnBlue, Vec2(-kSafeMargin - 52, -kTopInset - 52), Vec2(104, 104), rs::kIconPause),
        kTopRight);
}

// The speedometer at the bottom middle, between the item buttons, under the car.
void buildSpeedometer(Builder& b, GameObject* root) {
  const Vec2 size(230, 180);
  GameObject* km = b.corner(root, "UI_KM_H", kBottomMid, Vec2(0.0f, 4.0f + size.y * 0.5f), size);
  b.image(km, "speed", "InGame_speed_1", size * 0.5f, size);
  b.label(km, "curretnSpeed", "0", Vec2(115, 102), Vec2(180, 70), 62, kInk);
  b.label(km, "Unit", "KM/H", Vec2(115, 50), Vec2(110, 34), 30, kCaptionInk);
  km->addComponent<UI_KM_H>();
}

// One item: its button, its unavailable look in the same place, the count on a chip. The
// shield also has its cooldown gauge, over the unavailable look and under the chip.
GameObject* itemContainer(Builder& b, GameObject* panel, std::string_view container, std::string_view stem,
                          std::string_view style, std::string_view icon, Vec2 anchor, Vec2 pos, bool withCooldown) {
  GameObject* c = b.corner(panel, container, anchor, pos, Vec2(132, 132));
  const Vec2 mid(66, 66), size(124, 124);
  b.button(c, std::string(stem) + "Btn", style, mid, size, icon);
  b.mark(c, std::string(stem) + "Enable", sp::kBtnGrey, mid, size, icon, Vec4(1, 1, 1, 0.45f))->setActive(false);
  if (withCooldown) {
    // Sweeps clockwise from the top as the cooldown runs.
    GameObject* cold = b.node(c, std::string(stem) + "Cold", Vec2(66, 68), Vec2(106, 106));
    engine::Sprite* gauge = b.sprite(cold, rs::kDisc, false, Vec4(0.45f, 1.0f, 0.5f, 0.55f));
    gauge->fillMethod = engine::FillMethod::Radial360;
    gauge->fillOrigin = engine::FillOrigin::Top;
    gauge->fillAmount = 0.0f;
    cold->setActive(false);
  }
  GameObject* chip = b.node(c, std::string(stem) + "Chip", Vec2(106, 20), Vec2(56, 42));
  b.sprite(chip, sp::kChip, true);
  b.label(chip, std::string(stem) + "DaoJuCount", "", Vec2(28, 22), Vec2(56, 40), 30, kGold);
  c->addComponent<ItemChipShown>()->setStem(stem);
  return c;
}

void buildControls(Builder& b, GameObject* root) {
  GameObject* panel = b.layer(root, "ControllerContainer", true);
  panel->getComponent<engine::Widget>()->alpha = 0.0f;

  const float arrowX = kSafeMargin + 80.0f, arrowY = kBottomInset + 80.0f;
  b.corner(panel, "leftArrowBtn", kBottomLeft, Vec2(arrowX, arrowY), Vec2(160, 160));
  b.corner(panel, "rightArrowBtn", kBottomRight, Vec2(-arrowX, arrowY), Vec2(160, 160));
  for (auto [name, icon] : {std::pair{"leftArrowBtn", sp::kIconLeft}, std::pair{"rightArrowBtn", sp::kIconRight}}) {
    GameObject* o = panel->child(name);
    b.sprite(o, sp::kBtnBlue, true, Vec4(1.0f, 1.0f, 1.0f, 0.92f));
    o->addComponent<engine::Button>();
    b.image(o, "Icon", icon, Vec2(80, 83), Vec2(90));
  }

  // Beside the arrows, towards the middle: under the thumbs, clear of the speedometer.
  const float itemX = kSafeMargin + 160.0f + 14.0f + 66.0f, itemY = kBottomInset + 66.0f;
  itemContainer(b, panel, "WudengContainer", "Wudeng", sp::kBtnOrange, sp::kIconFog, kBottomLeft, Vec2(itemX, itemY), false);
  itemContainer(b, panel, "ProtectContainer", "Protect", sp::kBtnGreen, sp::kIconShield, kBottomRight,
                Vec2(-itemX, itemY), true);

  // Under the pause button, at the edge: beside it, it would reach over the road ahead on
  // a 4:3 screen with the car in an outer lane.
  b.corner(panel, "ChangeCameraModeBtn", kTopRight, Vec2(-kSafeMargin - 52.0f, -kTopInset - 104.0f - 16.0f - 48.0f),
           Vec2(96, 96));
  GameObject* cam = panel->child("ChangeCameraModeBtn");
  b.sprite(cam, sp::kBtnPurple, true);
  cam->addComponent<engine::Button>();
  b.image(cam, "Icon", rs::kIconCamera, Vec2(48, 50), Vec2(60));
}

// Height of the side column (shield ring, road-block warning) above the bottom controls.
constexpr float kSideY = 268.0f;

void buildItemsAndWarnings(Builder& b, GameObject* root) {
  // Shield ring on the right, above the shield button.
  GameObject* fuhuo = b.corner(root, "UI_FuHuo", kBottomRight, Vec2(-kSafeMargin - 75.0f, kSideY), Vec2(150, 150));
  GameObject* ring = b.image(fuhuo, "ring", rs::kRing, Vec2(75, 75), Vec2(150));
  auto* ringAnim = ring->addComponent<engine::Animation>();
  ringAnim->addClip(ringCloseClip());
  ringAnim->setDefaultClip("ringClose");
  b.image(fuhuo, "Icon", sp::kIconShield, Vec2(75, 112), Vec2(34), Vec4(0.7f, 0.95f, 1.0f, 1.0f));
  b.label(fuhuo, "timeLeft", "10", Vec2(75, 68), Vec2(120, 70), 62, kInk);
  fuhuo->addComponent<UI_FuHuo>();
  fuhuo->setActive(false);

  // Magnet gauge on the left, under the top-left group.
  GameObject* magnet = b.corner(root, "UI_Magnet", kTopLeft, Vec2(kSafeMargin + 118.0f, -kTopInset - 300.0f - 34.0f),
                                Vec2(236, 56));
  b.sprite(magnet, sp::kChip, true);
  b.image(magnet, "Icon", rs::kIconMagnet, Vec2(30, 28), Vec2(40));
  b.image(magnet, "Back", sp::kBarBack, Vec2(136, 28), Vec2(166, 26), Vec4(1.0f), true);
  engine::Sprite* fill = b.sprite(b.node(magnet, "magnetChange", Vec2(136, 28), Vec2(158, 18)), rs::kMagnetFill);
  fill->fillMethod = engine::FillMethod::Horizontal;
  magnet->addComponent<UI_Magnet>();
  magnet->setActive(false);

  // Road-block warning: it does not say which lane, so it keeps off the lane in front of
  // the car, on the left at the car's height.
  const Vec2 warnSize(340, 150);
  GameObject* warn = b.corner(root, "LuzhangCenter", kBottomLeft, Vec2(kSafeMargin + warnSize.x * 0.5f, kSideY), warnSize);
  b.image(warn, "Sign", rs::kWarning, Vec2(170, 100), Vec2(86));
  b.label(warn, "Text", "ROAD BLOCK AHEAD", Vec2(170, 26), Vec2(340, 44), 30, Vec4(1.0f, 0.85f, 0.3f, 1.0f));
  warn->setActive(false);

  // The banners at the right edge, between the shield ring and the camera button: over
  // the side of the road beside the car, clear of the road ahead in every framing.
  const Vec2 bannerSize(280, 56);
  const float bannerX = -kSafeMargin - bannerSize.x * 0.5f, bannerY = kSideY + 75.0f + 8.0f + bannerSize.y * 0.5f;
  GameObject* speedUp = b.corner(root, "SpeedUpContainer", kBottomRight, Vec2(bannerX, bannerY), bannerSize);
  b.sprite(speedUp, rs::kRibbon, true);
  b.label(speedUp, "Text", "SPEED UP!", Vec2(140, 30), Vec2(280, 52), 44, kInk);
  auto* su = speedUp->addComponent<engine::Animation>();
  su->addClip(bannerClip("N_SpeedUp", 1.0f));
  su->setDefaultClip("N_SpeedUp");
  speedUp->setActive(false);

  GameObject* best = b.corner(root, "newBestContainer", kBottomRight, Vec2(bannerX, bannerY + bannerSize.y + 8.0f), bannerSize);
  b.sprite(best, rs::kRibbon, true, Vec4(1.0f, 0.85f, 0.3f, 1.0f));
  b.label(best, "Text", "NEW BEST!", Vec2(140, 30), Vec2(280, 52), 44, kGold);
  best->getComponent<engine::Widget>()->alpha = 0.0f;
  auto* nb = best->addComponent<engine::Animation>();
  nb->addClip(bannerClip("newBestWarnint", 1.3f));
  nb->setDefaultClip("newBestWarnint");
}

void buildStartOverlay(Builder& b, GameObject* root) {
  // As wide as the lamps (the words overflow it): beside the top-left group on a 4:3
  // screen, the words under it.
  const Vec2 size(316, 360);
  GameObject* start = b.corner(root, "AnimationStartContainer", kMiddle, Vec2(0, 20), size);
  // The lamps are the counted parts: each sits in its own socket, which dims with it; at
  // "GO!" they give way to a strip of four lit lamps that comes with the word.
  GameObject* plate = b.node(start, "Lamps", Vec2(158, 306), Vec2(316, 84));
  const Vec4 lampColors[4] = {{1.0f, 0.25f, 0.2f, 1.0f}, {1.0f, 0.55f, 0.15f, 1.0f}, {1.0f, 0.85f, 0.2f, 1.0f},
                              {0.4f, 1.0f, 0.35f, 1.0f}};
  const char* lampNames[4] = {"01", "02", "03", "04"};
  auto lamp = [&](GameObject* parent, std::string_view name, float x, Vec4 color) {
    GameObject* socket = b.image(parent, name, sp::kChip, Vec2(x, 42), Vec2(76, 76), Vec4(1.0f), true);
    b.image(socket, "Bulb", rs::kLamp, Vec2(38, 38), Vec2(60), color);
  };
  for (int i = 0; i < 4; ++i) lamp(plate, lampNames[i], 40.0f + 78.0f * i, lampColors[i]);
  engine::Label* digit = b.label(start, "timeToDaoJiShi", "READY", Vec2(158, 140), Vec2(480, 180), 160, kGold);
  digit->outlineWidth = 7.0f;
  digit->shadowOffset = Vec2(5.0f, -8.0f);
  engine::Label* go = b.label(start, "Go", "GO!", Vec2(158, 140), Vec2(480, 200), 190, kGreenText);
  go->outlineWidth = 8.0f;
  go->shadowOffset = Vec2(5.0f, -8.0f);
  // The lit strip, where the lamps were (the word's rectangle starts 40 units up).
  GameObject* lit = b.node(&go->gameObject(), "GoLamps", Vec2(240, 306 - 40), Vec2(316, 84));
  for (int i = 0; i < 4; ++i) lamp(lit, lampNames[i], 40.0f + 78.0f * i, lampColors[3]);
  go->gameObject().setActive(false);
  start->addComponent<AnimationStart>();
  start->addComponent<engine::Animation>()->addClip(startClip());
}

// --- windows --------------------------------------------------------------------------------

// A settings toggle: the "on" button and, in the same place, the "off" one.
void toggle(Builder& b, GameObject* panel, std::string_view onName, std::string_view offName, std::string_view icon,
            Vec2 pos) {
  const Vec2 size(140, 108);
  b.button(panel, onName, sp::kBtnGreen, pos, size, icon);
  GameObject* off = b.button(panel, offName, sp::kBtnGrey, pos, size, icon);
  b.image(off, "Off", sp::kIconOff, size * 0.5f + Vec2(0, 3), Vec2(70));
  off->setActive(false);
}

void buildPause(Builder& b, GameObject* root) {
  GameObject* panel = b.window(root, "GameWindow_Pause", Vec2(720, 560));
  b.label(panel, "Title", "PAUSED", Vec2(360, 486), Vec2(500, 90), 70, kGold);
  b.button(panel, "ResumeBtn", sp::kBtnGreen, Vec2(360, 366), Vec2(440, 116), sp::kIconPlay, "RESUME", 54);
  b.button(panel, "RestartBtn", sp::kBtnOrange, Vec2(196, 232), Vec2(310, 100), rs::kIconRestart, "RESTART", 40);
  b.button(panel, "MenuBtn", sp::kBtnBlue, Vec2(524, 232), Vec2(310, 100), rs::kIconHome, "MENU", 40);
  toggle(b, panel, "MusicBtn", "MusicEnableBtn", sp::kIconMusic, Vec2(200, 94));
  toggle(b, panel, "SoundBtn", "SoundEnableBtn", sp::kIconSound, Vec2(360, 94));
  toggle(b, panel, "VibrateBtn", "VibrateEnableBtn", sp::kIconVibrate, Vec2(520, 94));
}

// The run's result on the left, what to do next on the right.
void buildGameOver(Builder& b, GameObject* root) {
  // No wider than the 4:3 canvas less its edge margins.
  GameObject* panel = b.window(root, "GameWindow_GameOver", Vec2(840, 600));
  b.label(panel, "Title", "GAME OVER", Vec2(420, 524), Vec2(600, 96), 76, kGold);
  GameObject* record = b.node(panel, "newRecord", Vec2(220, 440), Vec2(340, 60));
  b.sprite(record, rs::kRibbon, true);
  b.label(record, "Text", "NEW RECORD!", Vec2(170, 32), Vec2(340, 56), 40, kInk);
  record->setActive(false);

  // The run's results: coins, then distance and score (records rank by score).
  GameObject* coins = b.node(panel, "CoinsRow", Vec2(220, 354), Vec2(340, 88));
  b.sprite(coins, sp::kChip, true);
  b.image(coins, "Coin", sp::kIconCoin, Vec2(52, 44), Vec2(60));
  b.label(coins, "winCoinsCount", "0", Vec2(204, 46), Vec2(232, 80), 58, kGold);
  b.label(panel, "DistanceCaption", "DISTANCE", Vec2(220, 282), Vec2(340, 34), 28, kCaptionInk);
  b.label(panel, "driveDistance", "0.0KM", Vec2(220, 242), Vec2(340, 52), 46, kInk);
  b.label(panel, "ScoreCaption", "SCORE", Vec2(220, 186), Vec2(340, 34), 28, kCaptionInk);
  b.label(panel, "overScore", "0", Vec2(220, 146), Vec2(340, 52), 46, kGold);

  GameObject* repair = b.button(panel, "RepaireBtn", sp::kBtnPurple, Vec2(620, 372), Vec2(380, 112), sp::kIconWrench,
                                "CONTINUE", 44);
  // Over the button's top edge, clear of its caption.
  GameObject* chip = b.node(repair, "CountChip", Vec2(346, 108), Vec2(64, 48));
  b.sprite(chip, sp::kChip, true);
  b.label(chip, "RepaireDaoJuCount", "0", Vec2(32, 25), Vec2(64, 44), 30, kGold);
  GameObject* video = b.node(repair, "VideoMark", Vec2(346, 108), Vec2(64, 48));
  b.sprite(video, sp::kChip, true);
  b.image(video, "Icon", sp::kIconVideo, Vec2(32, 24), Vec2(40), kGold);
  video->setActive(false);
  repair->addComponent<RepairLook>();
  b.label(panel, "RepairHint", "Repair the car and drive on", Vec2(620, 292), Vec2(380, 34), 24, Vec4(0.8f, 0.85f, 1.0f, 1.0f));

  b.button(panel, "RestartBtn", sp::kBtnGreen, Vec2(620, 200), Vec2(380, 100), rs::kIconRestart, "RESTART", 44);
  b.button(panel, "MenuBtn", sp::kBtnBlue, Vec2(521, 82), Vec2(184, 88), rs::kIconHome);
  b.button(panel, "ShopBtn", sp::kBtnOrange, Vec2(719, 82), Vec2(184, 88), sp::kIconCar);
}

void buildRateDialoge(Builder& b, GameObject* root) {
  GameObject* panel = b.window(root, "GameWindow_RateDialoge", Vec2(kRatePanelWidth, kRatePanelHeight));
  buildRatePanel(b, panel, kRateTextE, kRateTextRaceC);
}

void buildAdNotice(Builder& b, GameObject* root) {
  buildAdNoticePanel(b, b.window(root, "GameWindow_Ad", Vec2(kAdPanelWidth, kAdPanelHeight)));
}

void buildLoading(Builder& b, GameObject* root) {
  GameObject* win = b.layer(root, "GameWindow_Loading", false);
  b.sprite(win, sp::kLoadingBg);
  win->getComponent<engine::Widget>()->raycastTarget = true;
  buildLoadingPanel(b.world(), win, false);
}

}  // namespace

void registerRaceTexts() {
  if (engine::FontFallback::file().empty()) {
    std::error_code ec;
    for (const char* f : kCjkFonts)
      if (std::filesystem::exists(f, ec)) {
        engine::FontFallback::setFile(f);
        break;
      }
  }
  engine::FontFallback::require(kRateTextRaceC);
}

GameObject* buildRaceCanvas(engine::World& world, GameObject* parent) {
  registerRaceTexts();
  ui_sprites::registerUiSprites(engine::SpriteAtlas::shared());
  race_sprites::registerRaceSprites(engine::SpriteAtlas::shared());
  Builder b(world);
  GameObject* root = world.create("UI Root", parent);
  root->addComponent<engine::Canvas>();
  // The interface camera: the canvas is drawn and hit-tested in its screen space.
  world.create("Camera", root);

  // Drawn in this order: the fog and the red frame under the HUD, the windows on top.
  GameObject* fogLayer = b.layer(root, "UI_Fog", true);
  engine::Sprite* fog = b.sprite(b.layer(fogLayer, "fog", false), rs::kFog, false, Vec4(1.0f, 1.0f, 1.0f, 0.0f));
  (void)fog;
  fogLayer->addComponent<UI_Fog>();
  b.sprite(b.layer(root, "hongkuang", false), rs::kRedFrame, true);

  buildTopBar(b, root);
  buildSpeedometer(b, root);
  buildControls(b, root);
  buildItemsAndWarnings(b, root);
  buildStartOverlay(b, root);
  buildPause(b, root);
  buildGameOver(b, root);
  buildRateDialoge(b, root);
  buildAdNotice(b, root);
  buildLoading(b, root);
  if (ControlSettings::leftHanded) applyLeftHandedLayout(*root);

  auto* ui = root->addComponent<UIController>();
  ui->ui_km_h = root->findDeep("UI_KM_H")->getComponent<UI_KM_H>();
  ui->ui_magnet = root->findDeep("UI_Magnet")->getComponent<UI_Magnet>();
  ui->ui_fuhuo = root->findDeep("UI_FuHuo")->getComponent<UI_FuHuo>();
  ui->ui_blood = root->findDeep("UI_Blood")->getComponent<UI_Blood>();
  ui->ui_fog = fogLayer->getComponent<UI_Fog>();
  // The arrows' press and release drive the four arrow operations.
  auto bindArrow = [ui](const char* name, void (UIController::*press)(), void (UIController::*release)()) {
    auto* btn = ui->gameObject().findDeep(name)->getComponent<engine::Button>();
    btn->onPress.push_back([ui, press] { (ui->*press)(); });
    btn->onRelease.push_back([ui, release] { (ui->*release)(); });
  };
  bindArrow("leftArrowBtn", &UIController::LeftArrowBtnClick, &UIController::LeftArrowBtnRelease);
  bindArrow("rightArrowBtn", &UIController::RightArrowBtnClick, &UIController::RightArrowBtnRelease);
  // In lane-tap steering a press is one lane over; the design's flags above still follow it.
  for (const auto& arrow : {std::pair{"leftArrowBtn", -1}, std::pair{"rightArrowBtn", 1}}) {
    const int dir = arrow.second;  // a plain copy: clang 14 (the web build) cannot capture a structured binding
    ui->gameObject().findDeep(arrow.first)->getComponent<engine::Button>()->onPress.push_back([ui, dir] { ui->LaneArrowPress(dir); });
  }
  return root;
}


}  // namespace scenes
