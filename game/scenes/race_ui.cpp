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

// The rate dialog's two texts, below "E" and "C".
constexpr const char* kRateTextE = "Enjoying Highway?\nRate it five stars and get\n10000 coins!";
constexpr const char* kRateTextC =
    "\xE5\x96\x9C\xE6\xAC\xA2\xE8\xBF\x99\xE4\xB8\xAA\xE6\xB8\xB8\xE6\x88\x8F\xE5\x90\x97\xEF\xBC\x9F\n"
    "\xE7\xBB\x99\xE4\xBA\x94\xE6\x98\x9F\xE5\xA5\xBD\xE8\xAF\x84\xEF\xBC\x8C\n"
    "\xE5\x8D\xB3\xE9\x80\x81 10000 \xE9\x87\x91\xE5\xB8\x81\xEF\xBC\x81";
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

// --- building blocks (canvas units from the bottom-left, y up) -----------------------------

class Builder : public CanvasBuilder {
 public:
  using CanvasBuilder::CanvasBuilder;

  // A node anchored to a corner of the canvas, so that it keeps to that corner.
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
  // A window: a dim backdrop that keeps touches off the race, and its panel.
  GameObject* window(GameObject* canvas, std::string_view name, Vec2 panelSize, float panelY = 660.0f) {
    GameObject* win = layer(canvas, name, false);
    sprite(win, "", false, Vec4(0.0f, 0.02f, 0.08f, 0.62f));
    win->getComponent<engine::Widget>()->raycastTarget = true;
    GameObject* panel = node(win, "Panel", Vec2(360, panelY), panelSize);
    sprite(panel, sp::kPanel, true);
    return panel;
  }
};

// --- the HUD --------------------------------------------------------------------------------

void buildTopBar(Builder& b, GameObject* root) {
  GameObject* top = b.corner(root, "TopBar", Vec2(0.5f, 1.0f), Vec2(0.0f, -125.0f), Vec2(720, 250));
  b.sprite(top, sp::kShadeTop);

  // Coins of the run, top left, with the pulsing coin.
  GameObject* coins = b.node(top, "CoinsChip", Vec2(132, 200), Vec2(236, 72));
  b.sprite(coins, sp::kChip, true);
  GameObject* coin = b.image(coins, "goldAnimation", sp::kIconCoin, Vec2(38, 37), Vec2(58));
  auto* pulse = coin->addComponent<engine::Animation>();
  pulse->addClip(coinPulseClip());
  pulse->setDefaultClip("goldAdd");
  b.label(coins, "currentCoins", "0", Vec2(140, 38), Vec2(150, 60), 42, kGold, engine::HAlign::Right);

  // Distance, under the coins.
  GameObject* dist = b.node(top, "DistanceChip", Vec2(132, 122), Vec2(236, 64));
  b.sprite(dist, sp::kChip, true);
  b.image(dist, "Icon", rs::kIconRoad, Vec2(34, 32), Vec2(44));
  b.label(dist, "currentKm", "0.0", Vec2(118, 34), Vec2(110, 56), 38, kInk, engine::HAlign::Right);
  b.label(dist, "Unit", "KM", Vec2(198, 30), Vec2(60, 40), 24, Vec4(0.75f, 0.85f, 1.0f, 1.0f));

  // Score in the middle, lives under it.
  b.label(top, "ScoreCaption", "SCORE", Vec2(360, 226), Vec2(200, 30), 24, Vec4(0.75f, 0.85f, 1.0f, 1.0f));
  b.label(top, "curretnScore", "0", Vec2(360, 184), Vec2(260, 64), 58, kInk);
  GameObject* blood = b.node(top, "UI_Blood", Vec2(360, 118), Vec2(170, 52));
  for (int i = 0; i < 3; ++i)
    b.image(blood, "blood" + std::to_string(i + 1), rs::kLifeFull, Vec2(28.0f + 57.0f * i, 26.0f), Vec2(50));
  blood->addComponent<UI_Blood>();

  // Pause and camera framing, top right.
  b.button(top, "PauseBtn", sp::kBtnBlue, Vec2(646, 192), Vec2(104, 104), rs::kIconPause);
}

// The speedometer at the bottom middle, between the arrows.
void buildSpeedometer(Builder& b, GameObject* root) {
  GameObject* km = b.corner(root, "UI_KM_H", Vec2(0.5f, 0.0f), Vec2(0.0f, 118.0f), Vec2(270, 211));
  b.image(km, "speed", "InGame_speed_1", Vec2(135, 105), Vec2(270, 211));
  b.label(km, "curretnSpeed", "0", Vec2(135, 120), Vec2(200, 80), 72, kInk);
  b.label(km, "Unit", "KM/H", Vec2(135, 62), Vec2(120, 34), 26, Vec4(0.75f, 0.85f, 1.0f, 1.0f));
  km->addComponent<UI_KM_H>();
}

// One item: its button, its unavailable look in the same place, the count on a chip. The
// shield also has its cooldown gauge, over the unavailable look and under the chip.
GameObject* itemContainer(Builder& b, GameObject* panel, std::string_view container, std::string_view stem,
                          std::string_view style, std::string_view icon, Vec2 pos, bool withCooldown) {
  GameObject* c = b.corner(panel, container, Vec2(pos.x < 360 ? 0.0f : 1.0f, 0.0f),
                           Vec2(pos.x < 360 ? pos.x : pos.x - 720.0f, pos.y), Vec2(132, 132));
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
  GameObject* chip = b.node(c, std::string(stem) + "Chip", Vec2(112, 18), Vec2(56, 42));
  b.sprite(chip, sp::kChip, true);
  b.label(chip, std::string(stem) + "DaoJuCount", "", Vec2(28, 22), Vec2(56, 40), 30, kGold);
  return c;
}

void buildControls(Builder& b, GameObject* root) {
  GameObject* panel = b.layer(root, "ControllerContainer", true);
  panel->getComponent<engine::Widget>()->alpha = 0.0f;

  b.corner(panel, "leftArrowBtn", Vec2(0.0f, 0.0f), Vec2(104.0f, 118.0f), Vec2(172, 172));
  b.corner(panel, "rightArrowBtn", Vec2(1.0f, 0.0f), Vec2(-104.0f, 118.0f), Vec2(172, 172));
  for (auto [name, icon] : {std::pair{"leftArrowBtn", sp::kIconLeft}, std::pair{"rightArrowBtn", sp::kIconRight}}) {
    GameObject* o = panel->child(name);
    b.sprite(o, sp::kBtnBlue, true, Vec4(1.0f, 1.0f, 1.0f, 0.92f));
    o->addComponent<engine::Button>();
    b.image(o, "Icon", icon, Vec2(86, 89), Vec2(96));
  }

  itemContainer(b, panel, "WudengContainer", "Wudeng", sp::kBtnOrange, sp::kIconFog, Vec2(86, 336), false);
  itemContainer(b, panel, "ProtectContainer", "Protect", sp::kBtnGreen, sp::kIconShield, Vec2(634, 336), true);

  b.corner(panel, "ChangeCameraModeBtn", Vec2(1.0f, 1.0f), Vec2(-74.0f, -270.0f), Vec2(92, 92));
  GameObject* cam = panel->child("ChangeCameraModeBtn");
  b.sprite(cam, sp::kBtnPurple, true);
  cam->addComponent<engine::Button>();
  b.image(cam, "Icon", rs::kIconCamera, Vec2(46, 48), Vec2(56));
}

void buildItemsAndWarnings(Builder& b, GameObject* root) {
  // Shield ring under the top bar.
  GameObject* fuhuo = b.corner(root, "UI_FuHuo", Vec2(0.5f, 1.0f), Vec2(0.0f, -330.0f), Vec2(150, 150));
  GameObject* ring = b.image(fuhuo, "ring", rs::kRing, Vec2(75, 75), Vec2(150));
  auto* ringAnim = ring->addComponent<engine::Animation>();
  ringAnim->addClip(ringCloseClip());
  ringAnim->setDefaultClip("ringClose");
  b.image(fuhuo, "Icon", sp::kIconShield, Vec2(75, 112), Vec2(34), Vec4(0.7f, 0.95f, 1.0f, 1.0f));
  b.label(fuhuo, "timeLeft", "10", Vec2(75, 68), Vec2(120, 70), 62, kInk);
  fuhuo->addComponent<UI_FuHuo>();
  fuhuo->setActive(false);

  // Magnet gauge on the left, under the distance.
  GameObject* magnet = b.corner(root, "UI_Magnet", Vec2(0.0f, 1.0f), Vec2(132.0f, -300.0f), Vec2(236, 56));
  b.sprite(magnet, sp::kChip, true);
  b.image(magnet, "Icon", rs::kIconMagnet, Vec2(30, 28), Vec2(40));
  b.image(magnet, "Back", sp::kBarBack, Vec2(136, 28), Vec2(166, 26), Vec4(1.0f), true);
  engine::Sprite* fill = b.sprite(b.node(magnet, "magnetChange", Vec2(136, 28), Vec2(158, 18)), rs::kMagnetFill);
  fill->fillMethod = engine::FillMethod::Horizontal;
  magnet->addComponent<UI_Magnet>();
  magnet->setActive(false);

  // Road-block warning.
  GameObject* warn = b.corner(root, "LuzhangCenter", Vec2(0.5f, 1.0f), Vec2(0.0f, -470.0f), Vec2(520, 200));
  b.image(warn, "Sign", rs::kWarning, Vec2(260, 128), Vec2(130));
  b.label(warn, "Text", "ROAD BLOCK AHEAD", Vec2(260, 30), Vec2(520, 56), 44, Vec4(1.0f, 0.85f, 0.3f, 1.0f));
  warn->setActive(false);

  // Speed-up banner and the new-best marker.
  GameObject* speedUp = b.node(root, "SpeedUpContainer", Vec2(360, 760), Vec2(470, 112));
  b.sprite(speedUp, rs::kRibbon, true);
  b.label(speedUp, "Text", "SPEED UP!", Vec2(235, 60), Vec2(470, 100), 70, kInk);
  auto* su = speedUp->addComponent<engine::Animation>();
  su->addClip(bannerClip("N_SpeedUp", 1.0f));
  su->setDefaultClip("N_SpeedUp");
  speedUp->setActive(false);

  GameObject* best = b.node(root, "newBestContainer", Vec2(360, 900), Vec2(400, 96));
  b.sprite(best, rs::kRibbon, true, Vec4(1.0f, 0.85f, 0.3f, 1.0f));
  b.label(best, "Text", "NEW BEST!", Vec2(200, 52), Vec2(400, 90), 60, kGold);
  best->getComponent<engine::Widget>()->alpha = 0.0f;
  auto* nb = best->addComponent<engine::Animation>();
  nb->addClip(bannerClip("newBestWarnint", 1.3f));
  nb->setDefaultClip("newBestWarnint");
}

void buildStartOverlay(Builder& b, GameObject* root) {
  GameObject* start = b.node(root, "AnimationStartContainer", Vec2(360, 700), Vec2(520, 420));
  GameObject* plate = b.node(start, "Lamps", Vec2(260, 350), Vec2(330, 96));
  b.sprite(plate, sp::kChip, true);
  const Vec4 lampColors[4] = {{1.0f, 0.25f, 0.2f, 1.0f}, {1.0f, 0.55f, 0.15f, 1.0f}, {1.0f, 0.85f, 0.2f, 1.0f},
                              {0.4f, 1.0f, 0.35f, 1.0f}};
  const char* lampNames[4] = {"01", "02", "03", "04"};
  for (int i = 0; i < 4; ++i) b.image(plate, lampNames[i], rs::kLamp, Vec2(50.0f + 77.0f * i, 48.0f), Vec2(64), lampColors[i]);
  engine::Label* digit = b.label(start, "timeToDaoJiShi", "READY", Vec2(260, 170), Vec2(520, 200), 180, kGold);
  digit->outlineWidth = 7.0f;
  digit->shadowOffset = Vec2(5.0f, -8.0f);
  engine::Label* go = b.label(start, "Go", "GO!", Vec2(260, 170), Vec2(520, 220), 210, kGreenText);
  go->outlineWidth = 8.0f;
  go->shadowOffset = Vec2(5.0f, -8.0f);
  go->gameObject().setActive(false);
  start->addComponent<AnimationStart>();
  start->addComponent<engine::Animation>()->addClip(startClip());
}

// --- windows --------------------------------------------------------------------------------

// A settings toggle: the "on" button and, in the same place, the "off" one.
void toggle(Builder& b, GameObject* panel, std::string_view onName, std::string_view offName, std::string_view icon,
            Vec2 pos) {
  b.button(panel, onName, sp::kBtnGreen, pos, Vec2(140, 120), icon);
  GameObject* off = b.button(panel, offName, sp::kBtnGrey, pos, Vec2(140, 120), icon);
  b.image(off, "Off", sp::kIconOff, Vec2(70, 63), Vec2(74));
  off->setActive(false);
}

void buildPause(Builder& b, GameObject* root) {
  GameObject* panel = b.window(root, "GameWindow_Pause", Vec2(600, 800));
  b.label(panel, "Title", "PAUSED", Vec2(300, 716), Vec2(500, 100), 76, kGold);
  b.button(panel, "ResumeBtn", sp::kBtnGreen, Vec2(300, 570), Vec2(420, 132), sp::kIconPlay, "RESUME", 58);
  b.button(panel, "RestartBtn", sp::kBtnOrange, Vec2(300, 430), Vec2(420, 112), rs::kIconRestart, "RESTART", 48);
  b.button(panel, "MenuBtn", sp::kBtnBlue, Vec2(300, 300), Vec2(420, 112), rs::kIconHome, "MENU", 48);
  toggle(b, panel, "MusicBtn", "MusicEnableBtn", sp::kIconMusic, Vec2(130, 130));
  toggle(b, panel, "SoundBtn", "SoundEnableBtn", sp::kIconSound, Vec2(300, 130));
  toggle(b, panel, "VibrateBtn", "VibrateEnableBtn", sp::kIconVibrate, Vec2(470, 130));
}

void buildGameOver(Builder& b, GameObject* root) {
  GameObject* panel = b.window(root, "GameWindow_GameOver", Vec2(640, 920), 640.0f);
  b.label(panel, "Title", "GAME OVER", Vec2(320, 830), Vec2(600, 100), 80, kGold);
  GameObject* record = b.node(panel, "newRecord", Vec2(320, 738), Vec2(380, 72));
  b.sprite(record, rs::kRibbon, true);
  b.label(record, "Text", "NEW RECORD!", Vec2(190, 40), Vec2(380, 64), 44, kInk);
  record->setActive(false);

  GameObject* coins = b.node(panel, "CoinsRow", Vec2(320, 636), Vec2(520, 100));
  b.sprite(coins, sp::kChip, true);
  b.image(coins, "Coin", sp::kIconCoin, Vec2(70, 50), Vec2(72));
  b.label(coins, "winCoinsCount", "0", Vec2(300, 52), Vec2(360, 90), 72, kGold);
  b.label(panel, "DistanceCaption", "DISTANCE", Vec2(320, 548), Vec2(400, 40), 30, Vec4(0.75f, 0.85f, 1.0f, 1.0f));
  b.label(panel, "driveDistance", "0.0KM", Vec2(320, 496), Vec2(500, 70), 60, kInk);

  GameObject* repair = b.button(panel, "RepaireBtn", sp::kBtnPurple, Vec2(320, 378), Vec2(440, 120), sp::kIconWrench,
                                "CONTINUE", 50);
  GameObject* chip = b.node(repair, "CountChip", Vec2(418, 104), Vec2(72, 52));
  b.sprite(chip, sp::kChip, true);
  b.label(chip, "RepaireDaoJuCount", "0", Vec2(36, 27), Vec2(72, 48), 34, kGold);
  b.label(panel, "RepairHint", "Repair the car and drive on", Vec2(320, 296), Vec2(560, 40), 26,
          Vec4(0.8f, 0.85f, 1.0f, 1.0f));

  b.button(panel, "RestartBtn", sp::kBtnGreen, Vec2(320, 190), Vec2(440, 112), rs::kIconRestart, "RESTART", 48);
  b.button(panel, "MenuBtn", sp::kBtnBlue, Vec2(200, 70), Vec2(200, 96), rs::kIconHome);
  b.button(panel, "ShopBtn", sp::kBtnOrange, Vec2(440, 70), Vec2(200, 96), sp::kIconCar);
}

void buildRateDialoge(Builder& b, GameObject* root) {
  GameObject* panel = b.window(root, "GameWindow_RateDialoge", Vec2(620, 620));
  b.label(panel, "Title", "RATE US", Vec2(310, 548), Vec2(500, 80), 62, kGold);
  for (int i = 0; i < 5; ++i)
    b.image(panel, "Star" + std::to_string(i), sp::kIconStar, Vec2(110.0f + i * 100.0f, 448), Vec2(86), kGold);
  b.label(panel, "E", kRateTextE, Vec2(310, 300), Vec2(560, 150), 36);
  b.label(panel, "C", kRateTextC, Vec2(310, 300), Vec2(560, 150), 36)
      ->gameObject()
      .setActive(false);
  b.button(panel, "CancelBtn", sp::kBtnGrey, Vec2(160, 100), Vec2(240, 104), {}, "LATER", 44);
  b.button(panel, "ConfirmBtn", sp::kBtnGreen, Vec2(460, 100), Vec2(240, 104), sp::kIconStar, "RATE", 44);
}

void buildAdNotice(Builder& b, GameObject* root) {
  GameObject* panel = b.window(root, "GameWindow_Ad", Vec2(560, 300));
  b.image(panel, "Icon", sp::kIconVideo, Vec2(280, 200), Vec2(100), kGold);
  b.label(panel, "Text", "Loading the video...", Vec2(280, 92), Vec2(520, 60), 40);
}

void buildLoading(Builder& b, GameObject* root) {
  GameObject* win = b.layer(root, "GameWindow_Loading", false);
  b.sprite(win, sp::kLoadingBg);
  win->getComponent<engine::Widget>()->raycastTarget = true;
  engine::Label* title = b.label(win, "Title", "HIGHWAY", Vec2(360, 1090), Vec2(700, 130), 110, kGold);
  title->outlineWidth = 5.0f;
  b.image(win, "Rotate", sp::kLoadingRing, Vec2(360, 800), Vec2(190));
  b.label(win, "LoadingText", "LOADING...", Vec2(360, 640), Vec2(500, 60), 48);
  b.image(win, "ProgressBack", sp::kBarBack, Vec2(360, 560), Vec2(560, 52), Vec4(1.0f), true);
  engine::Sprite* front = b.sprite(b.node(win, "ProgressFront", Vec2(360, 560), Vec2(540, 34)), sp::kBarFill);
  front->fillMethod = engine::FillMethod::Horizontal;
  front->fillAmount = 0.0f;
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
  engine::FontFallback::require(kRateTextC);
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
  return root;
}


}  // namespace scenes
