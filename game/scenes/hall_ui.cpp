#include "game/scenes/hall_ui.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/scenes/canvas_builder.h"
#include "game/scenes/control_settings_rows.h"
#include "game/scenes/dialog_panels.h"
#include "game/scenes/loading_panel.h"
#include "game/scenes/window_rows.h"
#include "game/ui/beside_text.h"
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
constexpr float kCoinChipWidth = 220.0f;
void coinChip(Builder& b, GameObject* win, std::string_view chipName, std::string_view countName, Vec2 anchor, Vec2 pos) {
  // Narrow enough to sit beside a centred title on a 4:3 screen; six digits, or "1.2M".
  GameObject* chip = b.image(win, chipName, sp::kChip, pos, Vec2(kCoinChipWidth, 72), Vec4(1.0f), true);
  b.pin(chip, anchor);
  b.image(chip, "Coin", sp::kIconCoin, Vec2(36, 36), Vec2(54));
  // From the coin's edge to the chip's rim: six digits at this size keep clear of the coin.
  b.label(chip, countName, "0", Vec2(140, 36), Vec2(132, 56), 34, kGold, engine::HAlign::Right);
}

// The square menu buttons with their captions underneath, in a row along the bottom,
// clear of the car on its turntable in the middle of the picture. The row is centred
// and spaced to fit the narrowest canvas, whatever the number of buttons: a new button
// is one more line of kMenuTiles.
struct MenuTile {
  const char* name;
  std::string_view style, icon;
  const char* caption;
};
const MenuTile kMenuTiles[] = {
    {"CarBtn", sp::kBtnOrange, sp::kIconCar, "CARS"},
    {"RecordsBtn", sp::kBtnOrange, sp::kIconTrophy, "RECORDS"},
    {"SetBtn", sp::kBtnBlue, sp::kIconGear, "SETTINGS"},
    {"RateBtn", sp::kBtnBlue, sp::kIconStar, "RATE"},
    {"MoreGameBtn", sp::kBtnPurple, sp::kIconMore, "MORE"},
};
constexpr float kTile = 108.0f, kTileStep = 150.0f, kTileCaptionWidth = 132.0f;

void menuTiles(Builder& b, GameObject* menu) {
  const int n = static_cast<int>(std::size(kMenuTiles));
  // The widest spacing up to kTileStep that keeps the captions inside the edge margins.
  const float room = kNarrowCanvas - 2.0f * kSafeMargin - kTileCaptionWidth;
  const float step = n > 1 ? std::min(kTileStep, room / static_cast<float>(n - 1)) : 0.0f;
  for (int i = 0; i < n; ++i) {
    const MenuTile& t = kMenuTiles[i];
    const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(n - 1)) * step;
    b.pin(b.button(menu, t.name, t.style, Vec2(x, 118), Vec2(kTile, kTile), t.icon), kBottomMid);
    b.pin(&b.label(menu, std::string(t.name) + "Caption", t.caption, Vec2(x, 40), Vec2(kTileCaptionWidth, 34), 24)
               ->gameObject(),
          kBottomMid);
  }
}

void buildMainMenu(Builder& b, GameObject* canvas) {
  GameObject* menu = b.window(canvas, "GameWindow_MainMenu", true);
  shades(b, menu, 190, 330);
  b.pin(b.image(menu, "TitleRoad", sp::kTitleRoad, Vec2(0, -134), Vec2(480, 52)), kTopMid);
  // Clear of the coin chip at the top right of a 4:3 screen.
  engine::Label* title = b.label(menu, "Title", "HIGHWAY", Vec2(0, -62), Vec2(420, 100), 78, kGold);
  b.pin(&title->gameObject(), kTopMid);
  title->outlineWidth = 5.0f;
  title->shadowOffset = Vec2(4.0f, -6.0f);
  b.pin(&b.label(menu, "Tagline", "ENDLESS TRAFFIC RACER", Vec2(0, -134), Vec2(440, 40), 26)->gameObject(), kTopMid);
  coinChip(b, menu, "MenuCoins", "menuJinbiCount", kTopRight, Vec2(-kSafeMargin - kCoinChipWidth * 0.5f, -56));

  b.pin(b.button(menu, "PlayBtn", sp::kBtnGreen, Vec2(0, 262), Vec2(400, 124), sp::kIconPlay, "PLAY", 70), kBottomMid);
  menuTiles(b, menu);
}

void buildBackdrop(Builder& b, GameObject* canvas) {
  GameObject* black = b.window(canvas, "GameWindow_Black", false);
  b.sprite(black, "", false, Vec4(0.0f, 0.02f, 0.08f, 0.72f));
  // Keeps taps from reaching anything below the window over it.
  black->getComponent<engine::Widget>()->raycastTarget = true;
}

// The settings window: two columns of rows, on pages once they outgrow one (see
// window_rows.h). The first page holds the sound switches on the left and the steering
// choice on the right.
void buildSettings(Builder& b, GameObject* canvas) {
  GameObject* set = b.window(canvas, "GameWindow_Set", false);
  GameObject* panel = listPanel(b, set, "SETTINGS");

  struct Toggle {
    const char *row, *caption, *on, *off;
    std::string_view icon;
  };
  const Toggle toggles[] = {{"MusicRow", "MUSIC", "MusicBtn", "MusicEnableBtn", sp::kIconMusic},
                            {"SoundRow", "SOUND", "SoundBtn", "SoundEnableBtn", sp::kIconSound},
                            {"VibrationRow", "VIBRATE", "VibrationBtn", "VibrationEnableBtn", sp::kIconVibrate}};
  int slot = 0;
  for (const Toggle& t : toggles) {
    GameObject* row = listRow(b, panel, t.row, {0, 0, slot++});
    rowCaption(b, row, t.caption);
    rowToggle(b, row, t.on, t.off, t.icon);
  }

  // Steering: a caption row and, under it, one tile a mode over two rows' height. Each
  // option: the selected look (a plain mark) and, in the same place, the idle look that
  // selects it. Tilt is the default.
  GameObject* caption = listRow(b, panel, "SteeringRow", {0, 1, 0});
  b.label(caption, "SteeringCaption", "STEERING", Vec2(kColumnWidth * 0.5f, kRowHeight * 0.5f + 2.0f),
          Vec2(kColumnWidth, kRowHeight), 36, kGold);
  GameObject* tiles = listBlock(b, panel, "SteeringTiles", {0, 1, 1}, 2);
  const float tileW = (kColumnWidth - kTargetGap) * 0.5f, tileH = 2.0f * kRowHeight + kTargetGap;
  const Vec2 tile(tileW, tileH), tilt(tileW * 0.5f, tileH * 0.5f), keys(kColumnWidth - tileW * 0.5f, tileH * 0.5f);
  b.mark(tiles, "Control_01Btn", sp::kTileOn, tilt, tile);
  GameObject* t0 = b.button(tiles, "Control_01EnableBtn", sp::kTileOff, tilt, tile);
  b.mark(tiles, "Control_02Btn", sp::kTileOn, keys, tile)->setActive(false);
  GameObject* k0 = b.button(tiles, "Control_02EnableBtn", sp::kTileOff, keys, tile);
  t0->setActive(false);
  for (GameObject* o : {tiles->child("Control_01Btn"), t0}) {
    b.image(o, "Icon", sp::kIconTilt, Vec2(tile.x * 0.5f, 112), Vec2(90));
    b.label(o, "Text", "TILT", Vec2(tile.x * 0.5f, 40), Vec2(tile.x - 16, 40), 30);
  }
  for (GameObject* o : {tiles->child("Control_02Btn"), k0}) {
    b.image(o, "Icon", sp::kIconArrows, Vec2(tile.x * 0.5f, 112), Vec2(90));
    b.label(o, "Text", "BUTTONS", Vec2(tile.x * 0.5f, 40), Vec2(tile.x - 16, 40), 30);
  }

  buildControlSettingsRows(b, set, panel);
}

void buildLoading(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Loading", false);
  b.sprite(win, sp::kLoadingBg);
  win->getComponent<engine::Widget>()->raycastTarget = true;
  buildLoadingPanel(canvas->world(), win);
}

// One parameter bar of the car on show: caption, trough, the fill named for the field.
constexpr float kStatsWidth = 360.0f, kStatsHeight = 106.0f, kStatCaptionWidth = 140.0f;
void statBar(Builder& b, GameObject* panel, std::string_view caption, std::string_view name, float y) {
  b.label(panel, std::string(name) + "Caption", caption, Vec2(14 + kStatCaptionWidth * 0.5f, y), Vec2(kStatCaptionWidth, 34),
          24, kInk, engine::HAlign::Left);
  const float barX = 14 + kStatCaptionWidth + 8, barW = kStatsWidth - barX - 14;
  b.image(panel, std::string(name) + "Back", sp::kBarBack, Vec2(barX + barW * 0.5f, y), Vec2(barW, 24), Vec4(1.0f), true);
  engine::Sprite* s = b.sprite(b.node(panel, name, Vec2(barX + barW * 0.5f, y), Vec2(barW - 10, 14)), sp::kStatFill);
  s->fillMethod = engine::FillMethod::Horizontal;
  s->fillAmount = 0.2f;
}

// One item card: icon and owned count along the top, the description under them and the
// buy button with its price along the bottom. Three side by side fill the 4:3 canvas
// within its edge margins, the widest description line just inside its card.
constexpr float kCardWidth = 262.0f, kCardHeight = 218.0f, kCardTextSize = 24.0f, kCardBottom = 8.0f;
void itemCard(Builder& b, GameObject* win, float x, std::string_view icon, std::string_view countName,
              std::string_view infoName, std::string_view info, std::string_view buyName, std::string_view price) {
  GameObject* card =
      b.node(win, std::string(buyName) + "Card", Vec2(x, kCardBottom + kCardHeight * 0.5f), Vec2(kCardWidth, kCardHeight));
  b.pin(card, kBottomMid);
  b.sprite(card, sp::kChip, true);
  b.image(card, "Icon", icon, Vec2(kCardWidth * 0.5f - 30, 188), Vec2(44));
  b.label(card, countName, "0", Vec2(kCardWidth * 0.5f + 30, 188), Vec2(60, 36), 30, kGold);
  b.label(card, infoName, info, Vec2(kCardWidth * 0.5f, 132), Vec2(kCardWidth - 6, 64), kCardTextSize);
  GameObject* buy = b.button(card, buyName, sp::kBtnGreen, Vec2(kCardWidth * 0.5f, 52), Vec2(200, 84), sp::kIconCoin, price, 30);
  buy->child("Text")->addComponent<PriceFlash>();
}

void buildChoose(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Choose", false);
  shades(b, win, 200, 360);
  b.pin(b.button(win, "BackBtn", sp::kBtnRed, Vec2(kSafeMargin + 52, -66), Vec2(104, 104), sp::kIconBack), kTopLeft);
  b.pin(&b.label(win, "Title", "GARAGE", Vec2(0, -50), Vec2(300, 64), 48, kGold)->gameObject(), kTopMid);
  coinChip(b, win, "Coins", "jinbiCount", kTopRight, Vec2(-kSafeMargin - kCoinChipWidth * 0.5f, -56));

  // Above the car's roof.
  engine::Label* name = b.label(win, "carName", "Dreamer", Vec2(0, -120), Vec2(480, 56), 48, kInk);
  b.pin(&name->gameObject(), kTopMid);
  b.pin(b.button(win, "LeftBtn", sp::kBtnBlue, Vec2(kSafeMargin + 55, 60), Vec2(110, 130), sp::kIconLeft), kMidLeft);
  b.pin(b.button(win, "RightBtn", sp::kBtnBlue, Vec2(-kSafeMargin - 55, 60), Vec2(110, 130), sp::kIconRight), kMidRight);
  // Just left of the name, whichever car it is.
  GameObject* lock = b.pin(b.image(win, "Lock", sp::kIconLock, Vec2(-160, -120), Vec2(52)), kTopMid);
  lock->addComponent<BesideText>()->follow(name, 14.0f);
  lock->setActive(false);

  // Above the item cards: the car's bars on the left, what to do with it on the right,
  // together as wide as the three cards.
  constexpr float kRowY = kCardBottom + kCardHeight + kTargetGap + kStatsHeight * 0.5f;
  constexpr float kRowWidth = 3.0f * kCardWidth + 2.0f * kTargetGap;
  constexpr float kActWidth = kRowWidth - kStatsWidth - kTargetGap;
  GameObject* stats = b.pin(b.node(win, "Stats", Vec2(-kRowWidth * 0.5f + kStatsWidth * 0.5f, kRowY),
                                   Vec2(kStatsWidth, kStatsHeight)), kBottomMid);
  b.sprite(stats, sp::kChip, true);
  // What each bar shows: the lives, the top speed and the handling of the car.
  statBar(b, stats, "LIFE", "lifeBar", 82);
  statBar(b, stats, "SPEED", "carBar", 53);
  statBar(b, stats, "HANDLING", "biaoBar", 24);

  const Vec2 act(kRowWidth * 0.5f - kActWidth * 0.5f, kRowY);
  b.pin(b.button(win, "DriveBtn", sp::kBtnGreen, act, Vec2(kActWidth, 96), sp::kIconCheck, "DRIVE", 50), kBottomMid)->setActive(false);
  b.pin(b.mark(win, "Drived", sp::kBtnGrey, act, Vec2(kActWidth, 96), sp::kIconCheck, "IN USE", 46), kBottomMid);
  // Side by side, wide enough for the dearest price.
  const float unlockW = (kActWidth - kTargetGap) * 0.5f, unlockDx = (unlockW + kTargetGap) * 0.5f;
  GameObject* coins = b.button(win, "UnlockNormalBtn", sp::kBtnOrange, act - Vec2(unlockDx, 0), Vec2(unlockW, 90),
                               sp::kIconCoin, "5000", 30);
  coins->child("Text")->name = "carPrice";
  coins->child("carPrice")->addComponent<PriceFlash>();
  b.pin(coins, kBottomMid)->setActive(false);
  GameObject* video = b.button(win, "UnlockFreeBtn", sp::kBtnPurple, act + Vec2(unlockDx, 0), Vec2(unlockW, 90),
                               sp::kIconVideo, "0/5", 30);
  video->child("Text")->name = "carPrice";
  b.pin(video, kBottomMid)->setActive(false);

  constexpr float kCardStep = kCardWidth + kTargetGap;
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
// Rows "Record0" .. "Record9" each hold "Rank", "Score" and "CarName" (the score over the
// car's name) and the play button at full row height, in two columns of five on the first
// page; "NoRecords" shows while the history is empty.
void buildRecords(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Records", false);
  GameObject* panel = listPanel(b, win, "RECORDS", kRecordsPanelHeight);

  // Under the rows, a read-out's gap below the last of them.
  const float bestW = 560.0f, bestH = 56.0f;
  GameObject* best = b.image(panel, "Best", sp::kChip, Vec2(kListPanelWidth * 0.5f, kListInset + bestH * 0.5f),
                             Vec2(bestW, bestH), Vec4(1.0f), true);
  b.label(best, "BestCaption", "BEST COINS", Vec2(24 + 100, bestH * 0.5f + 1), Vec2(200, 44), 30, kInk, engine::HAlign::Left);
  b.image(best, "Coin", sp::kIconCoin, Vec2(258, bestH * 0.5f), Vec2(44));
  b.label(best, "BestCount", "0", Vec2(bestW - 20 - 120, bestH * 0.5f + 1), Vec2(240, 44), 32, kGold, engine::HAlign::Right);

  for (int i = 0; i < 10; ++i) {
    GameObject* row = listRow(b, panel, "Record" + std::to_string(i), {0, i / kRowsPerColumn, i % kRowsPerColumn});
    if (i % 2 == 0) b.sprite(row, "", false, Vec4(1.0f, 1.0f, 1.0f, 0.06f));
    const float mid = kRowHeight * 0.5f;
    b.label(row, "Rank", std::to_string(i + 1) + ".", Vec2(36, mid + 2), Vec2(56, 44), 30, kInk, engine::HAlign::Right);
    const float textX = 76.0f, textW = kColumnWidth - textX - kMinTarget - kTargetGap;
    b.label(row, "Score", "-", Vec2(textX + textW * 0.5f, 60), Vec2(textW, 40), 32, kGold, engine::HAlign::Left);
    b.label(row, "CarName", "", Vec2(textX + textW * 0.5f, 22), Vec2(textW, 34), 26, kInk, engine::HAlign::Left);
    // Shown only on rows whose run recording can be played.
    b.button(row, "WatchBtn", sp::kBtnGreen, Vec2(kColumnWidth - kMinTarget * 0.5f, mid), Vec2(kMinTarget),
             sp::kIconPlay)->setActive(false);
  }
  b.label(listPage(b, panel, 0), "NoRecords", "No runs yet.\nDrive one to set a record!",
          Vec2(kListPanelWidth * 0.5f, kBandBottom + kRecordsPanelHeight - kListPanelHeight - 160), Vec2(700, 100), 36, kInk)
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
