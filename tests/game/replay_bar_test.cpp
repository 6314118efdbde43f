// The replay's controls over the real race interface, on the window shapes a phone has
// (4:3, 16:9, 19.5:9, 21:9) and in the three camera framings: they cover no road ahead of
// the car, none of the HUD's read-outs, none of the recorded windows' texts and buttons,
// and they are phone-sized. The race's own controls, dead in a replay, are not drawn, and
// only the picture changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/screen_shape.h"
#include "engine/render/camera.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"
#include "game/camera/camera_mode.h"
#include "game/replay/hud_veil.h"
#include "game/replay/replay_bar.h"
#include "game/scenes/race_rig.h"
#include "support/race_ui_fixture.h"

namespace {

using engine::GameObject;
using engine::ScreenRect;
using engine::Vec2;
using engine::Vec3;
using replay::ReplayBar;

struct Screen {
  const char* name;
  int w, h;
};
const Screen kScreens[] = {{"4:3", 960, 720}, {"16:9", 960, 540}, {"19.5:9", 1170, 540}, {"21:9", 1260, 540}};

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0.5f && h > 0.5f;
}

bool below(const GameObject& o, const GameObject* root) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == root) return true;
  return false;
}

class ReplayBarLayout : public racetest::RaceUi {
 protected:
  void driving() {
    rig = buildRaceRig(world());
    build();
    toPlay();
    frames(120);
    bar = ReplayBar::build(world(), {[this] { ++pauses; }, [this] { ++speeds; }, [this] { ++leaves; }});
    frames(1);
  }
  // The bar's parts: each button and the mark.
  std::vector<const GameObject*> parts() const {
    return {bar->findDeep(ReplayBar::kPauseName), bar->findDeep(ReplayBar::kSpeedName), bar->findDeep(ReplayBar::kLeaveName),
            bar->findDeep(ReplayBar::kMarkName)};
  }
  // What the race interface draws that the bar must leave free: every read-out and every
  // window's text and button, not the race's own controls (not drawn in a replay), not the
  // windows' backdrops and frames, not what fills the screen (fog, the red frame).
  void eachShown(const std::function<void(const GameObject&)>& fn) {
    std::vector<const GameObject*> veiled;
    for (const char* n : replay::HudVeil::kControls) veiled.push_back(world().find(n, true));
    GameObject* root = &ui->gameObject();
    world().forEachObject([&](const GameObject& o) {
      if (!below(o, root) || !o.activeInHierarchy() || engine::inheritedAlpha(o) <= 0.0f) return;
      for (const GameObject* v : veiled)
        if (below(o, v)) return;
      auto* w = o.getComponent<engine::Widget>();
      if (!w || w->rect.anchorMin != w->rect.anchorMax) return;  // stretched over its parent
      if (o.name == "Panel" && o.parent() && o.parent()->name.rfind("GameWindow_", 0) == 0) return;
      const auto* l = o.getComponent<engine::Label>();
      const auto* s = o.getComponent<engine::Sprite>();
      if (!(l && !l->text.empty()) && !(s && s->color.a > 0.0f) && !o.getComponent<engine::Button>()) return;
      fn(o);
    });
  }
  void checkClearOfInterface(const char* what) {
    for (const Screen& s : kScreens) {
      int seen = 0;
      eachShown([&](const GameObject& o) {
        ++seen;
        const ScreenRect r = engine::screenBounds(o, s.w, s.h);
        for (const GameObject* p : parts())
          EXPECT_FALSE(overlaps(engine::screenBounds(*p, s.w, s.h), r)) << s.name << " " << what << ": " << p->name << " covers " << o.path();
      });
      EXPECT_GT(seen, 10) << s.name << " " << what;
    }
  }
  RaceRig rig{};
  GameObject* bar = nullptr;
  int pauses = 0, speeds = 0, leaves = 0;
};

TEST_F(ReplayBarLayout, LeavesTheRoadAheadFreeInEveryFramingAndShape) {
  driving();
  auto* cam = rig.camera->getComponent<engine::Camera>();
  auto* framing = rig.camera->getComponent<CameraMode>();
  ASSERT_NE(framing, nullptr);
  for (int mode = 0; mode < 3; ++mode) {
    framing->ChangeCameraMode();
    frames(120);  // the camera has moved to the framing
    for (const Screen& s : kScreens) {
      const engine::PixelArea area = engine::gameArea(s.w, s.h);
      cam->setPixelSize(area.w, area.h);
      // All five lanes and their shoulders, from just ahead of the car's nose to 150 units.
      std::vector<Vec2> road;
      for (float ahead = 3.0f; ahead <= 150.0f; ahead += ahead < 40.0f ? 0.5f : 2.0f)
        for (float x = -9.75f; x <= 9.76f; x += 0.39f) {
          const Vec3 p = cam->worldToScreenPoint(Vec3(x, 0.0f, 6.0f + ahead));
          if (p.z <= 0.0f) continue;
          road.push_back(Vec2(p.x + static_cast<float>(area.x), p.y + static_cast<float>(area.y)));
        }
      ASSERT_GT(road.size(), 1000u);
      for (const GameObject* part : parts()) {
        const ScreenRect r = engine::screenBounds(*part, s.w, s.h);
        for (const Vec2& p : road)
          if (r.contains(p)) {
            ADD_FAILURE() << s.name << " framing " << GameDate::CameraMode << ": " << part->name << " covers the road at " << p.x << "," << p.y;
            break;
          }
      }
    }
  }
}

TEST_F(ReplayBarLayout, CoversNoReadOutAndNoRecordedWindow) {
  driving();
  GameObject* root = &ui->gameObject();
  checkClearOfInterface("driving");
  // Every read-out that comes and goes, at once.
  for (const char* n : {"UI_FuHuo", "UI_Magnet", "LuzhangCenter", "SpeedUpContainer", "AnimationStartContainer"})
    root->findDeep(n)->setActive(true);
  root->findDeep("newBestContainer")->getComponent<engine::Widget>()->alpha = 1.0f;
  checkClearOfInterface("every read-out");
  // The windows a recorded run opens, one at a time, with their variants.
  struct Window {
    const char* name;
    std::vector<const char*> alsoShown;
  };
  const Window windows[] = {{"GameWindow_Pause", {}},
                            {"GameWindow_RateDialoge", {}},
                            {"GameWindow_GameOver", {"newRecord"}},
                            {"GameWindow_Ad", {}}};
  for (const Window& w : windows) {
    GameObject* win = root->findDeep(w.name);
    ASSERT_NE(win, nullptr) << w.name;
    win->setActive(true);
    for (const char* n : w.alsoShown) win->findDeep(n)->setActive(true);
    checkClearOfInterface(w.name);
    win->setActive(false);
  }
  GameObject* rate = root->findDeep("GameWindow_RateDialoge");
  rate->setActive(true);
  rate->findDeep("E")->setActive(false);
  rate->findDeep("C")->setActive(true);
  checkClearOfInterface("the rate dialog's second text");
}

TEST_F(ReplayBarLayout, IsPhoneSized) {
  driving();
  for (const Screen& s : kScreens) {
    const engine::PixelArea area = engine::gameArea(s.w, s.h);
    const float units = 720.0f / static_cast<float>(area.h);  // canvas units per pixel
    std::vector<ScreenRect> buttons;
    for (const char* n : {ReplayBar::kPauseName, ReplayBar::kSpeedName, ReplayBar::kLeaveName}) {
      const ScreenRect r = engine::screenBounds(*bar->findDeep(n), s.w, s.h);
      EXPECT_GE(r.w * units, 84.0f - 0.01f) << s.name << " " << n;
      EXPECT_GE(r.h * units, 84.0f - 0.01f) << s.name << " " << n;
      EXPECT_GE((r.x - static_cast<float>(area.x)) * units, 72.0f - 0.01f) << s.name << " " << n << " from the left edge";
      EXPECT_GE((static_cast<float>(area.x + area.w) - r.x - r.w) * units, 72.0f - 0.01f) << s.name << " " << n << " from the right edge";
      EXPECT_GE(r.y - static_cast<float>(area.y), 0.0f) << s.name << " " << n << " on screen";
      buttons.push_back(r);
    }
    for (size_t i = 0; i < buttons.size(); ++i)
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const ScreenRect &a = buttons[i], &b = buttons[j];
        const float gapX = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
        const float gapY = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
        EXPECT_GE(std::max(gapX, gapY) * units, 14.0f - 0.01f) << s.name << " buttons " << i << " and " << j;
      }
    const auto* mark = bar->findDeep(ReplayBar::kMarkName)->getComponent<engine::Label>();
    EXPECT_GE(mark->fontSize, 24.0f);
    EXPECT_GE(engine::screenBounds(mark->gameObject(), s.w, s.h).h * units, 24.0f - 0.01f) << s.name;
  }
}

TEST_F(ReplayBarLayout, ButtonsActAndTheMarkSaysWhatPlays) {
  driving();
  for (const char* n : {ReplayBar::kPauseName, ReplayBar::kSpeedName, ReplayBar::kLeaveName})
    bar->findDeep(n)->getComponent<engine::Button>()->fireClick();
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(speeds, 1);
  EXPECT_EQ(leaves, 1);
  struct Case {
    bool paused;
    int speed, skip;
    const char* mark;
  };
  const Case cases[] = {{false, 1, 0, "REPLAY"}, {false, 4, 0, "REPLAY x4"}, {false, 1, 8, "SKIP x8"}, {true, 2, 8, "PAUSED"}};
  for (const Case& c : cases) {
    ReplayBar::show(bar, c.paused, c.speed, c.skip);
    EXPECT_EQ(bar->findDeep(ReplayBar::kMarkName)->getComponent<engine::Label>()->text, c.mark);
  }
}

TEST_F(ReplayBarLayout, TheRacesDeadControlsAreUndrawnForThePictureAlone) {
  driving();
  replay::HudVeil veil;
  veil.find(world());
  // A control mid-fade keeps its own alpha.
  auto* left = world().find("leftArrowBtn", true)->getComponent<engine::Widget>();
  left->alpha = 0.4f;
  std::vector<float> before;
  for (const char* n : replay::HudVeil::kControls) before.push_back(world().find(n, true)->getComponent<engine::Widget>()->alpha);
  veil.beforeDraw();
  veil.beforeDraw();  // twice in one frame is once
  for (const char* n : replay::HudVeil::kControls)
    EXPECT_EQ(engine::inheritedAlpha(*world().find(n, true)), 0.0f) << n << " is drawn in a replay";
  veil.afterDraw();
  for (size_t i = 0; i < std::size(replay::HudVeil::kControls); ++i)
    EXPECT_EQ(world().find(replay::HudVeil::kControls[i], true)->getComponent<engine::Widget>()->alpha, before[i])
        << replay::HudVeil::kControls[i];
}

}  // namespace
