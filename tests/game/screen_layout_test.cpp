// Every window of the hall, the race and the native host laid out over a table of window
// shapes (4:3 to 21:9, two phones and a portrait desktop window) by a phone's own
// guidance, in canvas units (720 to the height; one unit is 0.090 mm on a 6.1-inch
// 2340x1080 phone): texts at least 24 units high (30 for what is read while driving),
// buttons at least 84 units on both sides with 14 units between neighbours, buttons and
// read-outs 72 units clear of the left and right edges (a notch or a hole-punch), inside
// the screen and inside the frame that holds them; no two panels side by side on top of
// each other and no text over another or over a panel it is not written on; and in the
// race the road ahead left free of the HUD in every framing, the car in any lane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/screen_shape.h"
#include "engine/net/http_client.h"
#include "engine/render/camera.h"
#include "engine/store/leaderboard_store.h"
#include "engine/ui/font.h"
#include "engine/ui/layout.h"
#include "game/art/ui_sprites.h"
#include "game/native/desktop_host.h"
#include "game/native/host_overlay.h"
#include "game/online/board_client.h"
#include "game/online/hall_pages.h"
#include "game/race/game_controller.h"
#include "game/replay/replay_bar.h"
#include "game/road/road_controller.h"
#include "game/camera/camera_mode.h"
#include "game/data/control_settings.h"
#include "game/shared/lane.h"
#include "game/scenes/race_rig.h"
#include "game/scenes/race_ui.h"
#include "game/scenes/window_rows.h"
#include "game/ui/page_switch.h"
#include "game/ui/race/ui_controller.h"
#include "support/hall_fixture.h"
#include "support/race_ui_fixture.h"
#include "support/temp_store.h"
#include "support/text_width.h"

namespace {

using engine::GameObject;
using engine::ScreenRect;
using engine::Vec2;
using engine::Vec3;

struct Screen {
  int w, h;
};
const Screen kScreens[] = {{960, 540}, {1024, 768}, {1170, 540}, {1260, 540}, {2340, 1080}, {2400, 1080}, {540, 960}};
// The frame of a panel and its shading are about 20 units wide: keep clear of them.
constexpr float kFrameMargin = 20.0f;
// The phone's rules in canvas units: 14 sp text (24 units), 48 dp targets (84), 8 dp
// between them (14), and the cut-out margin at the left and right (72).
constexpr float kMinText = 24.0f, kMinDrivingText = 30.0f, kMinTarget = 84.0f, kMinGap = 14.0f, kEdgeMargin = 72.0f;

std::string where(const Screen& s, const GameObject& o) {
  return std::to_string(s.w) + "x" + std::to_string(s.h) + " " + o.path();
}

bool within(const ScreenRect& in, const ScreenRect& out) {
  return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.w <= out.x + out.w + 0.5f &&
         in.y + in.h <= out.y + out.h + 0.5f;
}

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 1.0f && h > 1.0f;
}

bool stretched(const GameObject& o) {
  auto* w = o.getComponent<engine::Widget>();
  return !w || w->rect.anchorMin != w->rect.anchorMax;
}

// The layout rules, over the objects shown below one window.
class LayoutRules {
 public:
  LayoutRules() { EXPECT_TRUE(font_.load(HIGHWAY_FONT_DIR "/DejaVuSans-Bold.ttf")); }

  // Shown: active up to `root` (the window as if open) and not faded out.
  static bool shownBelow(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p && p != &root; p = p->parent())
      if (!p->activeSelf()) return false;
    return engine::inheritedAlpha(o) > 0.0f;
  }
  static bool drawsSomething(const GameObject& o) {
    if (auto* l = o.getComponent<engine::Label>(); l && !l->text.empty()) return true;
    auto* s = o.getComponent<engine::Sprite>();
    return s && s->color.a > 0.0f;
  }
  static bool showsSomething(const GameObject& o, const GameObject& root) {
    if (!shownBelow(o, root)) return false;
    if (drawsSomething(o)) return true;
    for (const GameObject* c : o.children())
      if (showsSomething(*c, root)) return true;
    return false;
  }

  // Every rule for what `root` shows on screen `s`; its texts at least `minText` high.
  void check(const GameObject& root, const Screen& s, float minText = kMinText) {
    const engine::Canvas* canvas = engine::canvasOf(root);
    ASSERT_NE(canvas, nullptr) << root.path();
    const engine::CanvasFit fit = engine::fitCanvas(canvas->referenceSize, s.w, s.h);
    const engine::PixelArea area = engine::gameArea(s.w, s.h);
    const float left = fit.offset.x + kEdgeMargin * fit.scale;
    const float right = fit.offset.x + (fit.size.x - kEdgeMargin) * fit.scale;
    std::vector<std::pair<const GameObject*, ScreenRect>> targets, texts;
    visit(root, [&](const GameObject& o) {
      auto* label = o.getComponent<engine::Label>();
      auto* button = o.getComponent<engine::Button>();
      if (!(label && !label->text.empty()) && !button) return;
      ScreenRect r = engine::screenBounds(o, s.w, s.h);
      if (label && !label->text.empty()) {
        const ScreenRect text = textBox(*label, r, fit.scale);
        if (!button) r = ScreenRect{text.x, r.y, text.w, r.h};
        // A caption stays on its button.
        if (const GameObject* p = o.parent(); p && p->getComponent<engine::Button>() && !button) {
          const ScreenRect pr = engine::screenBounds(*p, s.w, s.h);
          EXPECT_GE(r.x, pr.x - 0.5f) << where(s, o) << " \"" << label->text << "\" on its button";
          EXPECT_LE(r.x + r.w, pr.x + pr.w + 0.5f) << where(s, o) << " \"" << label->text << "\" on its button";
        }
        // A text written on a chip, a ribbon or a card stays on it.
        if (const GameObject* p = o.parent(); p && !button && !stretched(*p) && p->getComponent<engine::Sprite>() &&
                                              !p->getComponent<engine::Button>()) {
          const ScreenRect pr = engine::screenBounds(*p, s.w, s.h);
          EXPECT_TRUE(within(ScreenRect{text.x, pr.y, text.w, pr.h}, pr)) << where(s, o) << " \"" << label->text << "\" off its " << p->name;
        }
        EXPECT_GE(label->fontSize, minText - 0.01f) << where(s, o) << " \"" << label->text << "\" is too small to read";
        texts.emplace_back(&o, text);
      }
      if (button) {
        EXPECT_GE(r.w, kMinTarget * fit.scale - 0.5f) << where(s, o) << " is too narrow to touch";
        EXPECT_GE(r.h, kMinTarget * fit.scale - 0.5f) << where(s, o) << " is too low to touch";
        targets.emplace_back(&o, r);
      }
      EXPECT_GE(r.x, left - 0.5f) << where(s, o) << " keeps the edge margin";
      EXPECT_LE(r.x + r.w, right + 0.5f) << where(s, o) << " keeps the edge margin";
      EXPECT_GE(r.y, static_cast<float>(area.y) - 0.5f) << where(s, o);
      EXPECT_LE(r.y + r.h, static_cast<float>(area.y + area.h) + 0.5f) << where(s, o);
      if (const GameObject* frame = framedAncestor(o)) {
        const ScreenRect f = engine::screenBounds(*frame, s.w, s.h);
        const float m = kFrameMargin * fit.scale;
        EXPECT_GE(r.x, f.x + m - 0.5f) << where(s, o) << " inside " << frame->path();
        EXPECT_LE(r.x + r.w, f.x + f.w - m + 0.5f) << where(s, o) << " inside " << frame->path();
        if (button) {
          EXPECT_GE(r.y, f.y + m - 0.5f) << where(s, o) << " inside " << frame->path();
          EXPECT_LE(r.y + r.h, f.y + f.h - m + 0.5f) << where(s, o) << " inside " << frame->path();
        }
      }
      ++checked;
    });
    // Neighbouring targets: a finger meant for one does not land on the other.
    for (size_t i = 0; i < targets.size(); ++i)
      for (size_t j = i + 1; j < targets.size(); ++j)
        EXPECT_GE(gap(targets[i].second, targets[j].second), kMinGap * fit.scale - 0.5f)
            << where(s, *targets[i].first) << " and " << targets[j].first->name << " are too close";
    // No text over another.
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(overlaps(texts[i].second, texts[j].second))
            << where(s, *texts[i].first) << " \"" << texts[i].first->getComponent<engine::Label>()->text << "\" over "
            << texts[j].first->path() << " \"" << texts[j].first->getComponent<engine::Label>()->text << "\"";
    // Panels side by side: the children of any shown object that show something, other
    // than full-width layers, never cover each other in part (a bar's fill lies wholly
    // on its trough, as meant).
    visitAll(root, [&](const GameObject& parent) {
      if (!shownBelow(parent, root)) return;
      std::vector<const GameObject*> panels;
      for (const GameObject* c : parent.children())
        if (!stretched(*c) && showsSomething(*c, root) &&
            (c->getComponent<engine::Sprite>() || c->getComponent<engine::Button>() || !c->children().empty()))
          panels.push_back(c);
      // A text beside a panel keeps off it, unless it is written on it.
      for (const GameObject* c : parent.children()) {
        auto* l = c->getComponent<engine::Label>();
        if (!l || l->text.empty() || !shownBelow(*c, root) || c->getComponent<engine::Button>()) continue;
        const ScreenRect text = textBox(*l, engine::screenBounds(*c, s.w, s.h), fit.scale);
        for (const GameObject* p : panels) {
          if (p == c) continue;
          const ScreenRect pr = engine::screenBounds(*p, s.w, s.h);
          EXPECT_TRUE(!overlaps(text, pr) || within(text, pr)) << where(s, *c) << " \"" << l->text << "\" and " << p->name;
        }
      }
      if (!stretched(parent) && !isFrame(parent) && &parent != &root) return;
      for (size_t i = 0; i < panels.size(); ++i)
        for (size_t j = i + 1; j < panels.size(); ++j) {
          const ScreenRect a = engine::screenBounds(*panels[i], s.w, s.h), b = engine::screenBounds(*panels[j], s.w, s.h);
          EXPECT_TRUE(!overlaps(a, b) || within(a, b) || within(b, a)) << where(s, *panels[i]) << " and " << panels[j]->name;
        }
    });
  }

  // The letters of a label (about 0.72 of the line height, at the label's alignment), in
  // pixels.
  ScreenRect textBox(const engine::Label& l, const ScreenRect& r, float scale) {
    const float tw = testsupport::textWidth(font_, l) * scale, th = 0.72f * l.fontSize * scale;
    const float lines = 1.0f + static_cast<float>(std::count(l.text.begin(), l.text.end(), '\n'));
    const float h = th + (lines - 1.0f) * l.fontSize * 1.17f * scale;
    const float x = l.hAlign == engine::HAlign::Left    ? r.x
                    : l.hAlign == engine::HAlign::Right ? r.x + r.w - tw
                                                        : r.x + (r.w - tw) * 0.5f;
    return ScreenRect{x, r.y + (r.h - h) * 0.5f, tw, h};
  }
  // The distance between two rectangles (0 when they touch or overlap).
  static float gap(const ScreenRect& a, const ScreenRect& b) {
    const float dx = std::max({a.x - (b.x + b.w), b.x - (a.x + a.w), 0.0f});
    const float dy = std::max({a.y - (b.y + b.h), b.y - (a.y + a.h), 0.0f});
    return std::sqrt(dx * dx + dy * dy);
  }

  int checked = 0;

 private:
  static bool isFrame(const GameObject& o) {
    auto* s = o.getComponent<engine::Sprite>();
    return s && s->spriteName == ui_sprites::kPanel;
  }
  static const GameObject* framedAncestor(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
      if (isFrame(*p)) return p;
    return nullptr;
  }
  template <class F>
  void visit(const GameObject& root, F fn) {
    visitAll(root, [&](const GameObject& o) {
      if (shownBelow(o, root)) fn(o);
    });
  }
  static void visitAll(const GameObject& o, const std::function<void(const GameObject&)>& fn) {
    fn(o);
    for (const GameObject* c : o.children()) visitAll(*c, fn);
  }
  engine::Font font_;
};

// --- the hall --------------------------------------------------------------------------------

class HallScreens : public testsupport::HallTest {
 protected:
  void checkWindow(const char* name) {
    GameObject* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    for (const Screen& s : kScreens) rules.check(*w, s);
  }
  // Each page of a list window in turn.
  void checkPages(const char* name) {
    GameObject* w = find(name);
    ASSERT_NE(w, nullptr) << name;
    auto* pages = w->findDeep("Panel")->getComponent<PageSwitch>();
    ASSERT_NE(pages, nullptr) << name;
    for (int i = 0; i < pages->pageCount(); ++i) {
      pages->show(i);
      checkWindow(name);
    }
    pages->show(0);
  }
  LayoutRules rules;
};

TEST_F(HallScreens, EveryWindowFitsEveryScreen) {
  // Ten stored runs of seven digits with the longest car name, a large balance and best
  // coin count.
  GameDate::scoreHistroy.clear();
  for (int i = 0; i < GameDate::HistoryMax; ++i) GameDate::scoreHistroy.push_back({9999999 - i, "Lightning"});
  GameDate::goldAmounts = 2147483647;
  GameDate::bestScore = 2147483647;
  openHall();
  frames(2);
  checkWindow("GameWindow_MainMenu");
  click("RecordsBtn");
  frames(1);
  // Every row with its play button, as when each run's recording is kept.
  for (int i = 0; i < GameDate::HistoryMax; ++i) find("GameWindow_Records")->findDeep("Record" + std::to_string(i))->findDeep("WatchBtn")->setActive(true);
  checkPages("GameWindow_Records");
  click("BackBtn");
  click("SetBtn");
  frames(1);
  checkPages("GameWindow_Set");
  for (const char* n : {"GameWindow_RateDialoge", "GameWindow_Ad", "GameWindow_Loading", "GameWindow_Choose"})
    checkWindow(n);
  // Each locked car: the two unlock buttons, with its price, instead of the drive button.
  click("BackBtn");
  click("CarBtn");
  for (int car = 1; car < 8; ++car) {
    click("RightBtn");
    frames(1);
    ASSERT_TRUE(shown("UnlockNormalBtn"));
    checkWindow("GameWindow_Choose");
  }
  EXPECT_GT(rules.checked, 300);
}

// A board the game never hears back from: its pages say they are loading.
class SilentHttp : public engine::HttpClient {
 public:
  void send(engine::HttpRequest, Done) override {}
  void poll() override {}
  int pending() const override { return 0; }
  void drain(double) override {}
};

// What a board adds to the hall: DAILY beside PLAY, the NAME and GHOST rows of the
// settings, the records' WORLD and TODAY pages while their boards load.
TEST_F(HallScreens, TheBoardsAdditionsFitEveryScreen) {
  online::BoardClient client("http://127.0.0.1:9", std::make_unique<SilentHttp>());
  online::HallPages pages(client);
  openHall();
  pages.update();
  frames(2);
  ASSERT_TRUE(shown("DailyBtn"));
  checkWindow("GameWindow_MainMenu");
  click("SetBtn");
  frames(1);
  ASSERT_NE(find("NameBtn"), nullptr);
  checkPages("GameWindow_Set");
  click("BackBtn");
  click("RecordsBtn");
  frames(1);
  pages.update();  // sees the window open
  frames(1);
  // The board's pages trade the window's own read-out for theirs when they come up.
  auto* list = find("GameWindow_Records")->findDeep("Panel")->getComponent<PageSwitch>();
  ASSERT_EQ(list->pageCount(), 3);
  for (int i = 0; i < list->pageCount(); ++i) {
    list->show(i);
    pages.update();
    frames(1);
    checkWindow("GameWindow_Records");
  }
}

TEST_F(HallScreens, TheLockSitsJustBesideEachLockedCarsName) {
  openHall();
  frames(2);
  click("CarBtn");
  for (int car = 1; car < 8; ++car) {
    click("RightBtn");
    frames(2);
    GameObject* lock = find("Lock");
    ASSERT_TRUE(lock && lock->activeInHierarchy()) << car;
    auto* name = find("carName")->getComponent<engine::Label>();
    for (const Screen& s : kScreens) {
      const float scale = engine::fitCanvas(engine::canvasOf(*lock)->referenceSize, s.w, s.h).scale;
      const ScreenRect text = rules.textBox(*name, engine::screenBounds(name->gameObject(), s.w, s.h), scale);
      const ScreenRect l = engine::screenBounds(*lock, s.w, s.h);
      EXPECT_NEAR((text.x - (l.x + l.w)) / scale, 14.0f, 1.0f) << where(s, *lock) << " beside \"" << name->text << "\"";
    }
  }
}

TEST_F(HallScreens, AListWindowOpensOnItsFirstPageAndItsButtonTurnsThePages) {
  openHall();
  frames(2);
  click("SetBtn");
  frames(1);
  GameObject* panel = find("GameWindow_Set")->findDeep("Panel");
  auto* pages = panel->getComponent<PageSwitch>();
  ASSERT_NE(pages, nullptr);
  // A second page, as a later row makes one.
  GameObject* extra = panel->findDeep("Page2");
  if (!extra) {
    scenes::CanvasBuilder b(world());
    extra = scenes::listPage(b, panel, 1);
  }
  pages->show(0);
  EXPECT_TRUE(find("GameWindow_Set")->findDeep("PageBtn")->activeInHierarchy());
  EXPECT_TRUE(panel->findDeep("Page1")->activeSelf());
  EXPECT_FALSE(extra->activeSelf());
  click("PageBtn");
  EXPECT_FALSE(panel->findDeep("Page1")->activeSelf());
  EXPECT_TRUE(extra->activeSelf());
  EXPECT_EQ(panel->findDeep("PageNumber")->getComponent<engine::Label>()->text, "2/" + std::to_string(pages->pageCount()));
  // Closed on another page, opened again on the first.
  click("BackBtn");
  frames(1);
  click("SetBtn");
  frames(1);
  EXPECT_TRUE(panel->findDeep("Page1")->activeSelf());
  EXPECT_FALSE(extra->activeSelf());
  EXPECT_TRUE(shown("MusicBtn"));
}

TEST_F(HallScreens, TheHostsNoticeCoversNoButtonOfTheMainMenu) {
  engine::LeaderboardStore board;
  board.open(data_.dir().prefsFile());
  DesktopHost desktop(board);
  NativeHost::setCurrent(&desktop);
  buildHostOverlay(world(), desktop);
  openHall();
  desktop.internalShowApp();
  frames(1);
  GameObject* toast = world().find("NoticeToast", true);
  ASSERT_TRUE(toast && toast->activeInHierarchy());
  const GameObject* menu = find("GameWindow_MainMenu");
  for (const Screen& s : kScreens) {
    const ScreenRect t = engine::screenBounds(*toast, s.w, s.h);
    int buttons = 0;
    world().forEachObject([&](const GameObject& o) {
      bool inMenu = false;
      for (const GameObject* p = &o; p; p = p->parent()) inMenu = inMenu || p == menu;
      if (!inMenu || !o.getComponent<engine::Button>() || !o.activeInHierarchy()) return;
      EXPECT_FALSE(overlaps(engine::screenBounds(o, s.w, s.h), t)) << where(s, o);
      ++buttons;
    });
    EXPECT_EQ(buttons, 6);
  }
  NativeHost::setCurrent(&host);
}

TEST_F(HallScreens, TheHostsOverlaysFitEveryScreen) {
  engine::LeaderboardStore board;
  board.open(data_.dir().prefsFile());
  DesktopHost desktop(board);
  NativeHost::setCurrent(&desktop);
  GameObject* overlay = buildHostOverlay(world(), desktop);
  openHall();
  desktop.internalShowApp();
  // The longest message the host shows.
  std::string text;
  while (text.size() < 700) text += "The leaderboard answered with a long message. ";
  desktop.internalShowDialoge(text);
  desktop.internalShowVedioAds();
  frames(2);
  for (const char* n : {"VideoOverlay", "DialogBox", "NoticeToast"}) {
    GameObject* o = overlay->findDeep(n);
    ASSERT_TRUE(o && o->activeInHierarchy()) << n;
    for (const Screen& s : kScreens) rules.check(*o, s);
  }
  NativeHost::setCurrent(&host);
}

// --- the race --------------------------------------------------------------------------------

class RaceScreens : public racetest::RaceUi {
 protected:
  void SetUp() override {
    RaceUi::SetUp();
    GameDate::CameraMode = 2;
  }
  // The race's camera rig and the race with its interface, driving steadily.
  void driving() {
    rig = buildRaceRig(world());
    build();
    toPlay();
    frames(120);  // the controls have faded in, "GO!" has gone
  }
  // Nothing drawn covers the road ahead: in each framing, with the car in each lane.
  void roadAheadFree();
  // The HUD as it drives, then with the widest read-outs and every passing one up at once:
  // all of it is read while driving.
  void hudFits();
  void TearDown() override {
    ControlSettings::leftHanded = false;
    RaceUi::TearDown();
  }
  RaceRig rig{};
  LayoutRules rules;
};

// Every read-out that shows for a moment while driving, up at once.
void showPassingReadouts(GameObject* root) {
  for (const char* n : {"UI_FuHuo", "UI_Magnet", "LuzhangCenter", "SpeedUpContainer"}) root->findDeep(n)->setActive(true);
  root->findDeep("newBestContainer")->getComponent<engine::Widget>()->alpha = 1.0f;
}

// The widest read-outs of a long run: six-digit coins and score, four-digit kilometres.
void showLongRunReadouts(GameObject* root) {
  for (auto [name, text] : {std::pair{"currentCoins", "999999"}, std::pair{"curretnScore", "999999"},
                            std::pair{"currentKm", "9999.9"}, std::pair{"curretnSpeed", "999"}})
    root->findDeep(name)->getComponent<engine::Label>()->text = text;
}

void RaceScreens::roadAheadFree() {
  auto* cam = rig.camera->getComponent<engine::Camera>();
  auto* mode = rig.camera->getComponent<CameraMode>();
  struct Case {
    int framing;
    float lane;  // the car's lane, -2 (left) to 2
  };
  std::vector<Case> cases;
  for (int framing = 0; framing < 3; ++framing)
    for (float lane : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}) cases.push_back({framing, lane});
  for (const Case& c : cases) {
    // The camera at rest over the car in its lane.
    const float carX = c.lane * Lane::kWidth;
    rig.camera->transform().setPosition(mode->CamPosArray[c.framing] + Vec3(carX, 0.0f, 0.0f));
    rig.camera->transform().setRotation(mode->CamRotArray[c.framing]);
    for (const Screen& s : kScreens) {
      const engine::PixelArea area = engine::gameArea(s.w, s.h);
      // On a 4:3 picture the road ahead of a car in another lane than the middle one
      // reaches into both top corners (the camera keeps its 60-degree height, so the
      // road fills the narrow width): there only the middle lane is held free.
      if (c.lane != 0.0f && area.w * 3 < area.h * 4 + 8) continue;
      cam->setPixelSize(area.w, area.h);
      // The three middle lanes (between the outer lane lines) from 15 to 100 units ahead
      // of the car, sampled densely enough that no panel slips between the samples.
      const float x0 = -1.5f * Lane::kWidth, x1 = 1.5f * Lane::kWidth;
      std::vector<Vec2> road;
      for (float ahead = 15.0f; ahead <= 100.0f; ahead += ahead < 40.0f ? 0.5f : 2.0f)
        for (float x = x0; x <= x1 + 0.01f; x += 0.39f) {
          const Vec3 p = cam->worldToScreenPoint(Vec3(x, 0.0f, 6.0f + ahead));
          if (p.z <= 0.0f) continue;
          road.push_back(Vec2(p.x + static_cast<float>(area.x), p.y + static_cast<float>(area.y)));
        }
      ASSERT_GT(road.size(), 500u);
      int panels = 0;
      world().forEachObject([&](const GameObject& o) {
        if (!engine::canvasOf(o) || !o.activeInHierarchy() || stretched(o) || !LayoutRules::drawsSomething(o) ||
            engine::inheritedAlpha(o) <= 0.0f)
          return;
        ++panels;
        const ScreenRect r = engine::screenBounds(o, s.w, s.h);
        for (const Vec2& p : road)
          if (p.y < static_cast<float>(area.y + area.h) && r.contains(p)) {
            ADD_FAILURE() << where(s, o) << " covers the road ahead at " << p.x << "," << p.y << " in framing "
                          << c.framing << " with the car in lane " << c.lane;
            break;
          }
      });
      EXPECT_GT(panels, 20);
    }
  }
}

void RaceScreens::hudFits() {
  GameObject* root = &ui->gameObject();
  for (const Screen& s : kScreens) rules.check(*root, s, kMinDrivingText);
  showLongRunReadouts(root);
  showPassingReadouts(root);
  for (const Screen& s : kScreens) rules.check(*root, s, kMinDrivingText);
}

TEST_F(RaceScreens, TheLeftHandedHudFitsAndLeavesTheRoadAheadFree) {
  ControlSettings::leftHanded = true;
  driving();
  // The shield has come under the left thumb.
  const ScreenRect shield = engine::screenBounds(*ui->gameObject().findDeep("ProtectBtn"), 960, 540);
  ASSERT_LT(shield.x + shield.w, 480.0f);
  hudFits();
  roadAheadFree();
}

TEST_F(RaceScreens, TheHudLeavesTheRoadAheadFree) {
  driving();
  showPassingReadouts(&ui->gameObject());
  // The replay's bar too, as over a watched run.
  replay::ReplayBar::build(world(), {});
  roadAheadFree();
}

TEST_F(RaceScreens, EveryWindowFitsEveryScreen) {
  driving();
  GameObject* root = &ui->gameObject();
  hudFits();
  for (const char* n : {"GameWindow_Pause", "GameWindow_GameOver", "GameWindow_RateDialoge", "GameWindow_Ad",
                        "GameWindow_Loading"}) {
    GameObject* w = root->findDeep(n);
    for (const Screen& s : kScreens) rules.check(*w, s);
  }
  // The rate dialog's second text and the game over with a new record and the widest
  // results.
  GameObject* rate = root->findDeep("GameWindow_RateDialoge");
  rate->findDeep("E")->setActive(false);
  rate->findDeep("C")->setActive(true);
  root->findDeep("newRecord")->setActive(true);
  GameObject* over = root->findDeep("GameWindow_GameOver");
  for (auto [name, text] : {std::pair{"winCoinsCount", "999999"}, std::pair{"driveDistance", "9999.9KM"},
                            std::pair{"RepaireDaoJuCount", "99"}})
    over->findDeep(name)->getComponent<engine::Label>()->text = text;
  if (GameObject* score = over->findDeep("overScore")) score->getComponent<engine::Label>()->text = "9999999";
  for (const Screen& s : kScreens) {
    rules.check(*rate, s);
    rules.check(*over, s);
  }
  EXPECT_GT(rules.checked, 300);
}

// The replay's bar with each of its marks.
TEST_F(RaceScreens, TheReplayBarFitsEveryScreen) {
  driving();
  GameObject* bar = replay::ReplayBar::build(world(), {});
  struct Mark {
    bool paused;
    int speed, skip;
  };
  for (const Mark& m : {Mark{false, 1, 0}, Mark{false, 4, 0}, Mark{true, 2, 0}, Mark{false, 1, 8}}) {
    replay::ReplayBar::show(bar, m.paused, m.speed, m.skip);
    for (const Screen& s : kScreens) rules.check(*bar, s);
  }
}

// The countdown's overlay at each step ("READY", a digit, "GO!"), over the HUD as it fades in.
TEST_F(RaceScreens, TheCountdownFitsEveryScreen) {
  rig = buildRaceRig(world());
  build();
  GameObject* root = &ui->gameObject();
  float now = 0.0f;
  for (float at : {0.5f, 1.5f, 3.95f}) {
    seconds(at - now);
    now = at;
    for (const Screen& s : kScreens) rules.check(*root, s, kMinDrivingText);
  }
}

TEST_F(RaceScreens, AnEmptyItemChipGoesWithItsButtonAndContinueShowsTheVideoMark) {
  GameDate::saverepairCount(0);
  driving();
  GameObject* root = &ui->gameObject();
  game->setState(GameState::State::Crash);
  game->setState(GameState::State::Over);
  ui->ShowGameOverAfterJudge();
  frames(2);
  // The game-over window hides both looks of each item: their chips go too.
  for (const char* n : {"WudengChip", "ProtectChip"}) EXPECT_FALSE(root->findDeep(n)->activeInHierarchy()) << n;
  GameObject* repair = root->findDeep("RepaireBtn");
  EXPECT_TRUE(repair->findDeep("VideoMark")->activeSelf());
  EXPECT_FALSE(repair->findDeep("CountChip")->activeSelf());
  GameDate::saverepairCount(2);
  frames(1);
  EXPECT_FALSE(repair->findDeep("VideoMark")->activeSelf());
  EXPECT_TRUE(repair->findDeep("CountChip")->activeSelf());
}

}  // namespace
