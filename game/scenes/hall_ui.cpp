#include "game/scenes/hall_ui.h"

#include <string>
#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/scenes/canvas_builder.h"
#include "game/scenes/dialog_panels.h"
#include "game/scenes/loading_panel.h"
#include "game/ui/price_flash.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
namespace sp = ui_sprites;

// Windows stretch over the whole canvas; what they hold is anchored to the canvas edge or
// corner it belongs to, or centred in a panel (panels lay out from their bottom-left).
class Builder : public CanvasBuilder {
 public:
  using CanvasBuilder::CanvasBuilder;

  GameObject* window(GameObject* parent, std::string_view name, bool shown) { return layer(parent, name, shown); }
  // A mark that looks like a tile but catches nothing.
  GameObject* mark(GameObject* parent, std::string_view name, std::string_view style, Vec2 pos, Vec2 size,
                   std::string_view icon = {}, std::string_view caption = {}, float fontSize = 40.0f) {
    GameObject* o = node(parent, name, pos, size);
    sprite(o, style, true);
    decorate(o, size, icon, caption, fontSize);
    return o;
  }
  // A centred panel of a dialog window.
  GameObject* panel(GameObject* win, Vec2 size, float dy = 0.0f) {
    GameObject* o = node(win, "Panel", Vec2(0.0f, dy), size, kMiddle);
    sprite(o, sp::kPanel, true);
    return o;
  }
};

void shades(Builder& b, GameObject* win, float topHeight, float bottomHeight) {
  if (topHeight > 0) b.band(win, "ShadeTop", sp::kShadeTop, true, topHeight);
  if (bottomHeight > 0) b.band(win, "ShadeBottom", sp::kShadeBottom, false, bottomHeight);
}

// The coin balance: a chip with the coin and the count, right-aligned.
constexpr float kCoinChipWidth = 200.0f;
void coinChip(Builder& b, GameObject* win, std::string_view chipName, std::string_view countName, Vec2 anchor, Vec2 pos) {
  // Narrow enough to sit beside a centred title on a 4:3 screen; six digits, or "1.2M".
  GameObject* chip = b.image(win, chipName, sp::kChip, pos, Vec2(kCoinChipWidth, 72), Vec4(1.0f), true);
  b.pin(chip, anchor);
  b.image(chip, "Coin", sp::kIconCoin, Vec2(36, 36), Vec2(54));
  b.label(chip, countName, "0", Vec2(128, 36), Vec2(124, 56), 34, kGold, engine::HAlign::Right);
}

// A square menu button with its caption underneath; the five sit in a row along the
// bottom, clear of the car on its turntable in the middle of the picture.
constexpr float kTile = 108.0f, kTileStep = 150.0f;
void menuTile(Builder& b, GameObject* menu, std::string_view name, std::string_view style, std::string_view icon,
              std::string_view caption, int slot) {
  const float x = (static_cast<float>(slot) - 2.0f) * kTileStep;
  b.pin(b.button(menu, name, style, Vec2(x, 118), Vec2(kTile, kTile), icon), kBottomMid);
  b.pin(&b.label(menu, std::string(name) + "Caption", caption, Vec2(x, 40), Vec2(kTileStep - 4.0f, 34), 24)->gameObject(),
        kBottomMid);
}

void buildMainMenu(Builder& b, GameObject* canvas) {
  GameObject* menu = b.window(canvas, "GameWindow_MainMenu", true);
  shades(b, menu, 190, 330);
  b.pin(b.image(menu, "TitleRoad", sp::kTitleRoad, Vec2(0, -134), Vec2(480, 52)), kTopMid);
  engine::Label* title = b.label(menu, "Title", "HIGHWAY", Vec2(0, -66), Vec2(500, 110), 96, kGold);
  b.pin(&title->gameObject(), kTopMid);
  title->outlineWidth = 5.0f;
  title->shadowOffset = Vec2(4.0f, -6.0f);
  b.pin(&b.label(menu, "Tagline", "ENDLESS TRAFFIC RACER", Vec2(0, -134), Vec2(440, 40), 26)->gameObject(), kTopMid);
  coinChip(b, menu, "MenuCoins", "menuJinbiCount", kTopRight, Vec2(-kSafeMargin - kCoinChipWidth * 0.5f, -56));

  b.pin(b.button(menu, "PlayBtn", sp::kBtnGreen, Vec2(0, 262), Vec2(400, 124), sp::kIconPlay, "PLAY", 70), kBottomMid);
  menuTile(b, menu, "CarBtn", sp::kBtnOrange, sp::kIconCar, "CARS", 0);
  menuTile(b, menu, "RecordsBtn", sp::kBtnOrange, sp::kIconTrophy, "RECORDS", 1);
  menuTile(b, menu, "SetBtn", sp::kBtnBlue, sp::kIconGear, "SETTINGS", 2);
  menuTile(b, menu, "RateBtn", sp::kBtnBlue, sp::kIconStar, "RATE", 3);
  menuTile(b, menu, "MoreGameBtn", sp::kBtnPurple, sp::kIconMore, "MORE", 4);
}

void buildBackdrop(Builder& b, GameObject* canvas) {
  GameObject* black = b.window(canvas, "GameWindow_Black", false);
  b.sprite(black, "", false, Vec4(0.0f, 0.02f, 0.08f, 0.72f));
  // Keeps taps from reaching anything below the window over it.
  black->getComponent<engine::Widget>()->raycastTarget = true;
}

// One row of the settings window: caption on the left, the on/off pair beside it.
void settingRow(Builder& b, GameObject* panel, std::string_view caption, std::string_view onName,
                std::string_view offName, std::string_view icon, float y) {
  b.label(panel, std::string(onName) + "Caption", caption, Vec2(160, y), Vec2(220, 60), 40, kInk, engine::HAlign::Left);
  const Vec2 pos(380, y), size(200, 96);
  b.button(panel, onName, sp::kBtnGreen, pos, size, icon, "ON", 40);
  GameObject* off = b.button(panel, offName, sp::kBtnGrey, pos, size, icon, "OFF", 40);
  // The strike over the icon says "off" at a glance.
  b.image(off, "Off", sp::kIconOff, Vec2(22.0f + 30.0f, 51.0f), Vec2(64));
  off->setActive(false);
}

// A window's back button: its size and the distance of its centre from the panel's corner.
constexpr float kBackSize = 96.0f, kBackInset = 34.0f + kBackSize * 0.5f;

void buildSettings(Builder& b, GameObject* canvas) {
  GameObject* set = b.window(canvas, "GameWindow_Set", false);
  const Vec2 size(860, 580);
  GameObject* panel = b.panel(set, size);
  b.label(panel, "Title", "SETTINGS", Vec2(430, 500), Vec2(500, 80), 60, kGold);
  // Inside the frame with a margin: the panel's gold border stays whole around it.
  b.button(panel, "BackBtn", sp::kBtnRed, Vec2(kBackInset, size.y - kBackInset), Vec2(kBackSize), sp::kIconBack);

  settingRow(b, panel, "MUSIC", "MusicBtn", "MusicEnableBtn", sp::kIconMusic, 380);
  settingRow(b, panel, "SOUND", "SoundBtn", "SoundEnableBtn", sp::kIconSound, 266);
  settingRow(b, panel, "VIBRATE", "VibrationBtn", "VibrationEnableBtn", sp::kIconVibrate, 152);

  b.label(panel, "SteeringCaption", "STEERING", Vec2(670, 396), Vec2(340, 56), 40, kGold);
  // Each option: the selected look (a plain mark) and, in the same place, the idle look
  // that selects it. Tilt is the default.
  const Vec2 tilt(584, 236), keys(756, 236), tile(164, 200);
  b.mark(panel, "Control_01Btn", sp::kTileOn, tilt, tile);
  GameObject* t0 = b.button(panel, "Control_01EnableBtn", sp::kTileOff, tilt, tile);
  b.mark(panel, "Control_02Btn", sp::kTileOn, keys, tile)->setActive(false);
  GameObject* k0 = b.button(panel, "Control_02EnableBtn", sp::kTileOff, keys, tile);
  t0->setActive(false);
  for (GameObject* o : {panel->child("Control_01Btn"), t0}) {
    b.image(o, "Icon", sp::kIconTilt, Vec2(tile.x * 0.5f, 120), Vec2(90));
    b.label(o, "Text", "TILT", Vec2(tile.x * 0.5f, 40), Vec2(tile.x - 12, 40), 28);
  }
  for (GameObject* o : {panel->child("Control_02Btn"), k0}) {
    b.image(o, "Icon", sp::kIconArrows, Vec2(tile.x * 0.5f, 120), Vec2(90));
    b.label(o, "Text", "BUTTONS", Vec2(tile.x * 0.5f, 40), Vec2(tile.x - 12, 40), 28);
  }
}

void buildLoading(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Loading", false);
  b.sprite(win, sp::kLoadingBg);
  win->getComponent<engine::Widget>()->raycastTarget = true;
  buildLoadingPanel(canvas->world(), win);
}

// One parameter bar of the car on show: caption, trough, the fill named for the field.
void statBar(Builder& b, GameObject* panel, std::string_view caption, std::string_view name, float y) {
  b.label(panel, std::string(name) + "Caption", caption, Vec2(82, y), Vec2(120, 34), 26, kInk, engine::HAlign::Left);
  b.image(panel, std::string(name) + "Back", sp::kBarBack, Vec2(284, y), Vec2(256, 26), Vec4(1.0f), true);
  engine::Sprite* s = b.sprite(b.node(panel, name, Vec2(284, y), Vec2(246, 16)), sp::kStatFill);
  s->fillMethod = engine::FillMethod::Horizontal;
  s->fillAmount = 0.2f;
}

// One item card: icon and owned count along the top, the description under them and the
// buy button with its price along the bottom. The texts keep clear of the card's gold
// frame (about 20 units wide on each side).
constexpr float kCardWidth = 284.0f, kCardHeight = 190.0f, kCardTextSize = 22.0f;
void itemCard(Builder& b, GameObject* win, float x, std::string_view icon, std::string_view countName,
              std::string_view infoName, std::string_view info, std::string_view buyName, std::string_view price) {
  GameObject* card = b.node(win, std::string(buyName) + "Card", Vec2(x, 10 + kCardHeight * 0.5f), Vec2(kCardWidth, kCardHeight));
  b.pin(card, kBottomMid);
  b.sprite(card, sp::kPanel, true);
  b.image(card, "Icon", icon, Vec2(kCardWidth * 0.5f - 30, 154), Vec2(44));
  b.label(card, countName, "0", Vec2(kCardWidth * 0.5f + 30, 154), Vec2(60, 36), 30, kGold);
  b.label(card, infoName, info, Vec2(kCardWidth * 0.5f, 106), Vec2(kCardWidth - 40, 50), kCardTextSize);
  GameObject* buy = b.button(card, buyName, sp::kBtnGreen, Vec2(kCardWidth * 0.5f, 50), Vec2(200, 60), sp::kIconCoin, price, 30);
  buy->child("Text")->addComponent<PriceFlash>();
}

void buildChoose(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Choose", false);
  shades(b, win, 200, 340);
  b.pin(b.button(win, "BackBtn", sp::kBtnRed, Vec2(kSafeMargin + 52, -66), Vec2(104, 104), sp::kIconBack), kTopLeft);
  b.pin(&b.label(win, "Title", "GARAGE", Vec2(0, -50), Vec2(300, 64), 48, kGold)->gameObject(), kTopMid);
  coinChip(b, win, "Coins", "jinbiCount", kTopRight, Vec2(-kSafeMargin - kCoinChipWidth * 0.5f, -56));

  // Above the car's roof.
  b.pin(&b.label(win, "carName", "Dreamer", Vec2(0, -120), Vec2(480, 56), 48, kInk)->gameObject(), kTopMid);
  b.pin(b.button(win, "LeftBtn", sp::kBtnBlue, Vec2(kSafeMargin + 55, 60), Vec2(110, 130), sp::kIconLeft), kMidLeft);
  b.pin(b.button(win, "RightBtn", sp::kBtnBlue, Vec2(-kSafeMargin - 55, 60), Vec2(110, 130), sp::kIconRight), kMidRight);
  // Beside the name, clear of the car on show below it.
  b.pin(b.image(win, "Lock", sp::kIconLock, Vec2(-270, -120), Vec2(56)), kTopMid)->setActive(false);

  // Above the item cards: the car's bars on the left, what to do with it on the right.
  constexpr float kRowY = 258.0f;
  GameObject* stats = b.pin(b.node(win, "Stats", Vec2(-222, kRowY), Vec2(424, 116)), kBottomMid);
  b.sprite(stats, sp::kChip, true);
  statBar(b, stats, "LIFE", "lifeBar", 88);
  statBar(b, stats, "POWER", "carBar", 58);
  statBar(b, stats, "SPEED", "biaoBar", 28);

  const Vec2 act(222, kRowY);
  b.pin(b.button(win, "DriveBtn", sp::kBtnGreen, act, Vec2(380, 100), sp::kIconCheck, "DRIVE", 50), kBottomMid)->setActive(false);
  b.pin(b.mark(win, "Drived", sp::kBtnGrey, act, Vec2(380, 100), sp::kIconCheck, "IN USE", 46), kBottomMid);
  // Side by side, wide enough for the dearest price.
  GameObject* coins = b.button(win, "UnlockNormalBtn", sp::kBtnOrange, act - Vec2(104, 0), Vec2(204, 90), sp::kIconCoin, "5000", 30);
  coins->child("Text")->name = "carPrice";
  coins->child("carPrice")->addComponent<PriceFlash>();
  b.pin(coins, kBottomMid)->setActive(false);
  GameObject* video = b.button(win, "UnlockFreeBtn", sp::kBtnPurple, act + Vec2(104, 0), Vec2(204, 90), sp::kIconVideo, "0/5", 30);
  video->child("Text")->name = "carPrice";
  b.pin(video, kBottomMid)->setActive(false);

  constexpr float kCardStep = kCardWidth + 6.0f;
  itemCard(b, win, -kCardStep, sp::kIconFog, "wudengCount", "jieshao01", "Clear up one fog.", "BuyBtnFog", "1000");
  itemCard(b, win, 0, sp::kIconShield, "protectCount", "jieshao02", "Protect the car from\ncrash for 10 seconds.",
           "BuyBtnProtect", "1500");
  itemCard(b, win, kCardStep, sp::kIconWrench, "repaireCount", "jieshao03", "Repair your car and\nlet you go on.",
           "BuyBtnRepair", "2000");
}

void buildRateDialoge(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_RateDialoge", false);
  buildRatePanel(b, b.panel(win, Vec2(kRatePanelWidth, kRatePanelHeight)), kRateTextE, kRateTextHallC);
}

// Our own window: the stored runs (score and car, best first) and the best coin count.
// Rows "Record0" .. "Record9" each hold "Rank", "Score" and "CarName", in two columns of
// five; "NoRecords" shows while the history is empty.
void buildRecords(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Records", false);
  const Vec2 size(860, 600);
  GameObject* panel = b.panel(win, size);
  b.label(panel, "Title", "RECORDS", Vec2(430, size.y - kBackInset), Vec2(420, 80), 60, kGold);
  b.button(panel, "BackBtn", sp::kBtnRed, Vec2(kBackInset, size.y - kBackInset), Vec2(kBackSize), sp::kIconBack);

  GameObject* best = b.image(panel, "Best", sp::kChip, Vec2(430, 432), Vec2(560, 68), Vec4(1.0f), true);
  b.label(best, "BestCaption", "BEST COINS", Vec2(150, 34), Vec2(260, 50), 34, kInk, engine::HAlign::Left);
  b.image(best, "Coin", sp::kIconCoin, Vec2(340, 34), Vec2(48));
  b.label(best, "BestCount", "0", Vec2(450, 34), Vec2(170, 50), 36, kGold, engine::HAlign::Right);

  constexpr float kTop = 340.0f, kStep = 60.0f, kRowWidth = 384.0f;
  for (int i = 0; i < 10; ++i) {
    const float x = i < 5 ? 228.0f : 632.0f;
    const float y = kTop - static_cast<float>(i % 5) * kStep;
    GameObject* row = b.node(panel, "Record" + std::to_string(i), Vec2(x, y), Vec2(kRowWidth, kStep - 6));
    if (i % 2 == 0) b.sprite(row, "", false, Vec4(1.0f, 1.0f, 1.0f, 0.06f));
    b.label(row, "Rank", std::to_string(i + 1) + ".", Vec2(34, 27), Vec2(52, 40), 28, kInk, engine::HAlign::Right);
    b.label(row, "Score", "-", Vec2(130, 27), Vec2(120, 40), 30, kGold, engine::HAlign::Right);
    b.label(row, "CarName", "", Vec2(286, 27), Vec2(176, 40), 28, kInk, engine::HAlign::Left);
  }
  b.label(panel, "NoRecords", "No runs yet.\nDrive one to set a record!", Vec2(430, 240), Vec2(600, 100), 34, kInk)
      ->gameObject().setActive(false);
}

void buildAdNotice(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Ad", false);
  b.sprite(win, "", false, Vec4(0.0f, 0.02f, 0.08f, 0.6f));
  win->getComponent<engine::Widget>()->raycastTarget = true;
  buildAdNoticePanel(b, b.panel(win, Vec2(kAdPanelWidth, kAdPanelHeight)));
}

}  // namespace

GameObject* buildHallCanvas(engine::World& world, GameObject* parent) {
  ui_sprites::registerUiSprites(engine::SpriteAtlas::shared());
  Builder b(world);
  GameObject* canvas = world.create("HallCanvas", parent);
  canvas->addComponent<engine::Canvas>();
  // Later siblings draw on top: the backdrop goes over the menu, the windows over it, the
  // loading window over everything.
  buildMainMenu(b, canvas);
  buildChoose(b, canvas);
  buildBackdrop(b, canvas);
  buildSettings(b, canvas);
  buildRateDialoge(b, canvas);
  buildRecords(b, canvas);
  buildAdNotice(b, canvas);
  buildLoading(b, canvas);
  return canvas;
}

}  // namespace scenes
