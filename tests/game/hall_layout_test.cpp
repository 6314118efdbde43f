// The hall's layout keeps its margins: every text and control stays inside the frame of
// the panel or card that holds it, and the host's notice covers no button of the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/store/leaderboard_store.h"
#include "engine/ui/font.h"
#include "engine/ui/layout.h"
#include "game/art/ui_sprites.h"
#include "game/native/desktop_host.h"
#include "game/native/host_overlay.h"
#include "support/hall_fixture.h"

namespace {

using engine::GameObject;
using engine::ScreenRect;

// The canvas is 720 x 1280 units; at that window size a unit is a pixel.
constexpr int W = 720, H = 1280;
// The panel's gold frame and its shading are about 20 units wide: keep clear of them.
constexpr float kMargin = 20.0f;

class HallLayoutTest : public testsupport::HallTest {
 protected:
  void SetUp() override {
    HallTest::SetUp();
    ASSERT_TRUE(font_.load(HIGHWAY_FONT_DIR "/DejaVuSans-Bold.ttf"));
  }
  // The nearest ancestor drawn as a framed panel (a window's panel or an item card).
  static const GameObject* framedAncestor(const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
      if (auto* s = p->getComponent<engine::Sprite>(); s && s->spriteName == ui_sprites::kPanel) return p;
    return nullptr;
  }
  // The widest line of the label as drawn, in canvas units.
  float textWidth(const engine::Label& l) {
    const int size = font_.pickSize(l.fontSize);
    const float k = l.fontSize / font_.bakedHeight(size);
    float widest = 0.0f;
    size_t start = 0;
    while (start <= l.text.size()) {
      size_t end = std::min(l.text.find('\n', start), l.text.size());
      std::string_view line(l.text.data() + start, end - start);
      float w = 0.0f;
      for (size_t i = 0; i < line.size();) w += font_.glyph(size, engine::Font::nextCodepoint(line, i)).advance * k;
      widest = std::max(widest, w + 2.0f * (l.outline ? l.outlineWidth : 0.0f));
      start = end + 1;
    }
    return widest;
  }
  // The horizontal extent of the label's text inside its own rectangle.
  std::pair<float, float> textSpan(const GameObject& o, const engine::Label& l) {
    const ScreenRect r = engine::screenBounds(o, W, H);
    const float w = textWidth(l);
    switch (l.hAlign) {
      case engine::HAlign::Left: return {r.x, r.x + w};
      case engine::HAlign::Right: return {r.x + r.w - w, r.x + r.w};
      default: return {r.x + (r.w - w) * 0.5f, r.x + (r.w + w) * 0.5f};
    }
  }
  engine::Font font_;
};

TEST_F(HallLayoutTest, TextsAndControlsKeepAMarginInsideTheirFrames) {
  openHall();
  int checked = 0;
  world().forEachObject([&](const GameObject& o) {
    const GameObject* frame = framedAncestor(o);
    if (!frame) return;
    const ScreenRect f = engine::screenBounds(*frame, W, H);
    const float left = f.x + kMargin, right = f.x + f.w - kMargin;
    if (auto* l = o.getComponent<engine::Label>(); l && !l->text.empty()) {
      auto [a, b] = textSpan(o, *l);
      EXPECT_GE(a, left) << o.path() << " \"" << l->text << "\"";
      EXPECT_LE(b, right) << o.path() << " \"" << l->text << "\"";
      ++checked;
    }
    if (o.getComponent<engine::Button>() && framedAncestor(o) == o.parent()) {
      const ScreenRect r = engine::screenBounds(o, W, H);
      EXPECT_GE(r.x, left) << o.path();
      EXPECT_LE(r.x + r.w, right) << o.path();
      EXPECT_GE(r.y, f.y + kMargin) << o.path();
      EXPECT_LE(r.y + r.h, f.y + f.h - kMargin) << o.path();
      ++checked;
    }
  });
  EXPECT_GT(checked, 40);
}

TEST_F(HallLayoutTest, TheHostsNoticeCoversNoButtonOfTheMainMenu) {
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
  const ScreenRect t = engine::screenBounds(*toast, W, H);
  int buttons = 0;
  const GameObject* menu = find("GameWindow_MainMenu");
  world().forEachObject([&](const GameObject& o) {
    bool inMenu = false;
    for (const GameObject* p = &o; p; p = p->parent()) inMenu = inMenu || p == menu;
    if (!inMenu || !o.getComponent<engine::Button>() || !o.activeInHierarchy()) return;
    const ScreenRect r = engine::screenBounds(o, W, H);
    const bool overlap = r.x < t.x + t.w && t.x < r.x + r.w && r.y < t.y + t.h && t.y < r.y + r.h;
    EXPECT_FALSE(overlap) << o.name;
    ++buttons;
  });
  EXPECT_EQ(buttons, 6);
  NativeHost::setCurrent(&host);
}

}  // namespace
