#include "game/scenes/hall_ui.h"

#include <string>
#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/scenes/canvas_builder.h"
#include "game/scenes/loading_panel.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
namespace sp = ui_sprites;

// The canvas is laid out in canvas units from its bottom-left corner (y up); windows
// stretch over the whole canvas, so their children use the same numbers.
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
};

void shades(Builder& b, GameObject* win, float topHeight, float bottomHeight) {
  if (topHeight > 0) b.image(win, "ShadeTop", sp::kShadeTop, Vec2(360, 1280 - topHeight * 0.5f), Vec2(720, topHeight));
  if (bottomHeight > 0) b.image(win, "ShadeBottom", sp::kShadeBottom, Vec2(360, bottomHeight * 0.5f), Vec2(720, bottomHeight));
}

// A square menu button with its caption underneath; five fit across with margins.
constexpr float kTile = 120.0f, kTileStep = 138.0f;
void menuTile(Builder& b, GameObject* menu, std::string_view name, std::string_view style, std::string_view icon,
              std::string_view caption, int slot) {
  const float x = 360.0f + (static_cast<float>(slot) - 2.0f) * kTileStep;
  b.button(menu, name, style, Vec2(x, 184), Vec2(kTile, kTile), icon);
  b.label(menu, std::string(name) + "Caption", caption, Vec2(x, 98), Vec2(kTileStep - 4.0f, 36), 24);
}

void buildMainMenu(Builder& b, GameObject* canvas) {
  GameObject* menu = b.window(canvas, "GameWindow_MainMenu", true);
  shades(b, menu, 380, 520);
  b.image(menu, "TitleRoad", sp::kTitleRoad, Vec2(360, 1024), Vec2(620, 70));
  engine::Label* title = b.label(menu, "Title", "HIGHWAY", Vec2(360, 1132), Vec2(700, 150), 136, kGold);
  title->outlineWidth = 6.0f;
  title->shadowOffset = Vec2(4.0f, -7.0f);
  b.label(menu, "Tagline", "ENDLESS TRAFFIC RACER", Vec2(360, 1026), Vec2(600, 44), 32);

  b.button(menu, "PlayBtn", sp::kBtnGreen, Vec2(360, 366), Vec2(460, 156), sp::kIconPlay, "PLAY", 80);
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

// One row of the settings window: caption on the left, the on/off pair on the right.
void settingRow(Builder& b, GameObject* panel, std::string_view caption, std::string_view onName,
                std::string_view offName, std::string_view icon, float y) {
  b.label(panel, std::string(onName) + "Caption", caption, Vec2(180, y), Vec2(300, 70), 44, kInk, engine::HAlign::Left);
  b.button(panel, onName, sp::kBtnGreen, Vec2(460, y), Vec2(230, 108), icon, "ON", 44);
  GameObject* off = b.button(panel, offName, sp::kBtnGrey, Vec2(460, y), Vec2(230, 108), icon, "OFF", 44);
  // The strike over the icon says "off" at a glance.
  b.image(off, "Off", sp::kIconOff, Vec2(22.0f + 33.0f, 57.0f), Vec2(70));
  off->setActive(false);
}

// A window's back button: its size and the distance of its centre from the panel's corner.
constexpr float kBackSize = 96.0f, kBackInset = 34.0f + kBackSize * 0.5f;

void buildSettings(Builder& b, GameObject* canvas) {
  GameObject* set = b.window(canvas, "GameWindow_Set", false);
  GameObject* panel = b.node(set, "Panel", Vec2(360, 650), Vec2(640, 900));
  b.sprite(panel, sp::kPanel, true);
  b.label(panel, "Title", "SETTINGS", Vec2(320, 820), Vec2(500, 90), 66, kGold);
  // Inside the frame with a margin: the panel's gold border stays whole around it.
  b.button(panel, "BackBtn", sp::kBtnRed, Vec2(kBackInset, 900 - kBackInset), Vec2(kBackSize), sp::kIconBack);

  settingRow(b, panel, "MUSIC", "MusicBtn", "MusicEnableBtn", sp::kIconMusic, 680);
  settingRow(b, panel, "SOUND", "SoundBtn", "SoundEnableBtn", sp::kIconSound, 550);
  settingRow(b, panel, "VIBRATE", "VibrationBtn", "VibrationEnableBtn", sp::kIconVibrate, 420);

  b.label(panel, "SteeringCaption", "STEERING", Vec2(320, 312), Vec2(500, 60), 44, kGold);
  // Each option: the selected look (a plain mark) and, in the same place, the idle look
  // that selects it. Tilt is the default.
  const Vec2 tilt(178, 168), keys(462, 168), tile(250, 170);
  b.mark(panel, "Control_01Btn", sp::kTileOn, tilt, tile);
  GameObject* t0 = b.button(panel, "Control_01EnableBtn", sp::kTileOff, tilt, tile);
  b.mark(panel, "Control_02Btn", sp::kTileOn, keys, tile)->setActive(false);
  GameObject* k0 = b.button(panel, "Control_02EnableBtn", sp::kTileOff, keys, tile);
  t0->setActive(false);
  for (GameObject* o : {panel->child("Control_01Btn"), t0}) {
    b.image(o, "Icon", sp::kIconTilt, Vec2(125, 100), Vec2(96));
    b.label(o, "Text", "TILT", Vec2(125, 34), Vec2(230, 44), 34);
  }
  for (GameObject* o : {panel->child("Control_02Btn"), k0}) {
    b.image(o, "Icon", sp::kIconArrows, Vec2(125, 100), Vec2(96));
    b.label(o, "Text", "BUTTONS", Vec2(125, 34), Vec2(230, 44), 34);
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
  b.label(panel, std::string(name) + "Caption", caption, Vec2(100, y), Vec2(170, 40), 30, kInk, engine::HAlign::Left);
  b.image(panel, std::string(name) + "Back", sp::kBarBack, Vec2(400, y), Vec2(380, 30), Vec4(1.0f), true);
  engine::Sprite* s = b.sprite(b.node(panel, name, Vec2(400, y), Vec2(368, 20)), sp::kStatFill);
  s->fillMethod = engine::FillMethod::Horizontal;
  s->fillAmount = 0.2f;
}

// One item card: icon, owned count, description and the buy button with its price. The
// description keeps clear of the card's gold frame (about 20 units wide on each side).
constexpr float kCardWidth = 228.0f, kCardTextMargin = 24.0f, kCardTextSize = 17.0f;
void itemCard(Builder& b, GameObject* win, float x, std::string_view icon, std::string_view countName,
              std::string_view infoName, std::string_view info, std::string_view buyName, std::string_view price) {
  GameObject* card = b.node(win, std::string(buyName) + "Card", Vec2(x, 196), Vec2(kCardWidth, 300));
  b.sprite(card, sp::kPanel, true);
  const float mid = kCardWidth * 0.5f;
  b.image(card, "Icon", icon, Vec2(mid - 30, 234), Vec2(84));
  b.label(card, countName, "0", Vec2(mid + 60, 238), Vec2(80, 50), 36, kGold);
  b.label(card, infoName, info, Vec2(mid, 150), Vec2(kCardWidth - 2 * kCardTextMargin, 70), kCardTextSize);
  b.button(card, buyName, sp::kBtnGreen, Vec2(mid, 58), Vec2(180, 76), sp::kIconCoin, price, 30);
}

void buildChoose(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Choose", false);
  shades(b, win, 260, 640);
  b.button(win, "BackBtn", sp::kBtnRed, Vec2(74, 1204), Vec2(104, 104), sp::kIconBack);
  b.label(win, "Title", "GARAGE", Vec2(330, 1206), Vec2(320, 80), 58, kGold);
  GameObject* chip = b.image(win, "Coins", sp::kChip, Vec2(590, 1206), Vec2(230, 76), Vec4(1.0f), true);
  b.image(chip, "Coin", sp::kIconCoin, Vec2(40, 38), Vec2(58));
  b.label(chip, "jinbiCount", "0", Vec2(138, 38), Vec2(150, 60), 38, kGold, engine::HAlign::Right);

  b.label(win, "carName", "Dreamer", Vec2(360, 1088), Vec2(600, 90), 72, kInk);
  b.button(win, "LeftBtn", sp::kBtnBlue, Vec2(70, 820), Vec2(110, 130), sp::kIconLeft);
  b.button(win, "RightBtn", sp::kBtnBlue, Vec2(650, 820), Vec2(110, 130), sp::kIconRight);
  // Beside the name, clear of the car on show below it.
  b.image(win, "Lock", sp::kIconLock, Vec2(96, 1088), Vec2(72))->setActive(false);

  GameObject* stats = b.node(win, "Stats", Vec2(360, 612), Vec2(660, 170));
  b.sprite(stats, sp::kChip, true);
  statBar(b, stats, "LIFE", "lifeBar", 126);
  statBar(b, stats, "POWER", "carBar", 86);
  statBar(b, stats, "SPEED", "biaoBar", 46);

  b.button(win, "DriveBtn", sp::kBtnGreen, Vec2(360, 442), Vec2(380, 112), sp::kIconCheck, "DRIVE", 54)->setActive(false);
  b.mark(win, "Drived", sp::kBtnGrey, Vec2(360, 442), Vec2(380, 112), sp::kIconCheck, "IN USE", 50);
  GameObject* coins = b.button(win, "UnlockNormalBtn", sp::kBtnOrange, Vec2(190, 442), Vec2(320, 112), sp::kIconCoin, "5000", 44);
  coins->child("Text")->name = "carPrice";
  coins->setActive(false);
  GameObject* video = b.button(win, "UnlockFreeBtn", sp::kBtnPurple, Vec2(530, 442), Vec2(320, 112), sp::kIconVideo, "0/5", 44);
  video->child("Text")->name = "carPrice";
  video->setActive(false);

  itemCard(b, win, 123, sp::kIconFog, "wudengCount", "jieshao01", "Clear up one fog.", "BuyBtnFog", "1000");
  itemCard(b, win, 360, sp::kIconShield, "protectCount", "jieshao02", "Protect the car from\ncrash for 10 seconds.",
           "BuyBtnProtect", "1500");
  itemCard(b, win, 597, sp::kIconWrench, "repaireCount", "jieshao03", "Repair your car and\nlet you go on.",
           "BuyBtnRepair", "2000");
}

void buildRateDialoge(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_RateDialoge", false);
  GameObject* panel = b.node(win, "Panel", Vec2(360, 660), Vec2(620, 600));
  b.sprite(panel, sp::kPanel, true);
  b.label(panel, "Title", "RATE US", Vec2(310, 532), Vec2(500, 80), 62, kGold);
  for (int i = 0; i < 5; ++i)
    b.image(panel, "Star" + std::to_string(i), sp::kIconStar, Vec2(110.0f + i * 100.0f, 430), Vec2(86), kGold);
  b.label(panel, "E", "Enjoying Highway?\nRate it five stars and get\n10000 coins!", Vec2(310, 290), Vec2(560, 150), 36);
  b.label(panel, "C", "Like the game?\nGive it five stars for\na gift of 10000 coins!", Vec2(310, 290), Vec2(560, 150), 36)
      ->gameObject().setActive(false);
  b.button(panel, "CancelBtn", sp::kBtnGrey, Vec2(160, 100), Vec2(240, 104), {}, "LATER", 44);
  b.button(panel, "ConfirmBtn", sp::kBtnGreen, Vec2(460, 100), Vec2(240, 104), sp::kIconStar, "RATE", 44);
}

// Our own window: the stored runs (score and car, best first) and the best coin count.
// Rows "Record0" .. "Record9" each hold "Rank", "Score" and "CarName"; "NoRecords" shows
// while the history is empty.
void buildRecords(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Records", false);
  GameObject* panel = b.node(win, "Panel", Vec2(360, 650), Vec2(640, 900));
  b.sprite(panel, sp::kPanel, true);
  b.label(panel, "Title", "RECORDS", Vec2(330, 866 - kBackInset + 34), Vec2(420, 90), 66, kGold);
  b.button(panel, "BackBtn", sp::kBtnRed, Vec2(kBackInset, 900 - kBackInset), Vec2(kBackSize), sp::kIconBack);

  GameObject* best = b.image(panel, "Best", sp::kChip, Vec2(320, 714), Vec2(540, 76), Vec4(1.0f), true);
  b.label(best, "BestCaption", "BEST RUN", Vec2(150, 38), Vec2(240, 50), 36, kInk, engine::HAlign::Left);
  b.image(best, "Coin", sp::kIconCoin, Vec2(330, 38), Vec2(50));
  b.label(best, "BestCount", "0", Vec2(430, 38), Vec2(170, 50), 38, kGold, engine::HAlign::Right);

  constexpr float kTop = 624.0f, kStep = 56.0f;
  for (int i = 0; i < 10; ++i) {
    const float y = kTop - static_cast<float>(i) * kStep;
    GameObject* row = b.node(panel, "Record" + std::to_string(i), Vec2(320, y), Vec2(540, kStep - 6));
    if (i % 2 == 0) b.sprite(row, "", false, Vec4(1.0f, 1.0f, 1.0f, 0.06f));
    b.label(row, "Rank", std::to_string(i + 1) + ".", Vec2(40, 23), Vec2(60, 40), 30, kInk, engine::HAlign::Right);
    b.label(row, "Score", "-", Vec2(160, 23), Vec2(160, 40), 32, kGold, engine::HAlign::Right);
    b.label(row, "CarName", "", Vec2(410, 23), Vec2(240, 40), 30, kInk, engine::HAlign::Left);
  }
  b.label(panel, "NoRecords", "No runs yet.\nDrive one to set a record!", Vec2(320, 420), Vec2(520, 100), 34, kInk)
      ->gameObject().setActive(false);
}

void buildAdNotice(Builder& b, GameObject* canvas) {
  GameObject* win = b.window(canvas, "GameWindow_Ad", false);
  b.sprite(win, "", false, Vec4(0.0f, 0.02f, 0.08f, 0.6f));
  win->getComponent<engine::Widget>()->raycastTarget = true;
  GameObject* panel = b.node(win, "Panel", Vec2(360, 660), Vec2(560, 300));
  b.sprite(panel, sp::kPanel, true);
  b.image(panel, "Icon", sp::kIconVideo, Vec2(280, 200), Vec2(100), kGold);
  b.label(panel, "Text", "Loading the video...", Vec2(280, 92), Vec2(520, 60), 40);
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
