#include <gtest/gtest.h>

#include <atomic>

#include <epoxy/gl.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "engine/core/json.h"
#include "engine/core/screen_shape.h"
#include "engine/platform/engine.h"
#include "engine/ui/fill.h"
#include "engine/ui/layout.h"
#include "engine/ui/overlay.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "support/gl_test_context.h"

using namespace engine;

namespace {

// A headless engine with one 1280x720 canvas and helpers to hang widgets under it.
class UiFixture : public ::testing::Test {
 protected:
  UiFixture() : eng(std::make_unique<HeadlessPlatform>(60, 960, 540)) {
    canvasObj = eng.world().create("Canvas");
    canvas = canvasObj->addComponent<Canvas>();
  }

  GameObject* widget(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Vec2 anchor = Vec2(0.0f)) {
    GameObject* o = eng.world().create(name, parent);
    o->addComponent<Widget>()->place(anchor, pos, size, Vec2(0.0f));
    return o;
  }
  // A button whose bottom-left corner sits at `pos` (canvas units).
  Button* button(GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
    return widget(parent, name, pos, size)->addComponent<Button>();
  }
  // Canvas point to the window pixel of the 540x960 headless window (scale 0.75).
  static Vec2 px(Vec2 canvasPoint) { return canvasPoint * 0.75f; }

  Engine eng;
  GameObject* canvasObj;
  Canvas* canvas;
};

std::string nameAt(World& w, Vec2 p, int sw = 960, int sh = 540) {
  Button* b = topButtonAt(w, p, sw, sh);
  return b ? b->gameObject().name : std::string("-");
}

}  // namespace

// ------------------------------------------------------------------------ letterboxing

TEST(UiLayout, TheCanvasTakesTheWindowsHeightAndAWidthFromFourThirdsToTwentyOneNinths) {
  struct Case { int w, h; float scale, width; Vec2 offset; };
  const Case cases[] = {
      {960, 540, 0.75f, 1280, {0, 0}},             // 16:9, the reference
      {1920, 1080, 1.5f, 1280, {0, 0}},
      {1024, 768, 768.0f / 720, 960, {0, 0}},      // 4:3: the narrowest canvas
      {1260, 540, 0.75f, 1680, {0, 0}},            // 21:9: the widest
      {1170, 540, 0.75f, 1560, {0, 0}},            // a phone's 19.5:9
      {2000, 540, 0.75f, 1680, {370, 0}},          // wider: a centred 21:9 band
      {540, 960, 0.5625f, 960, {0, 277.5f}},       // portrait: a centred 4:3 area
      {800, 800, 600.0f / 720, 960, {0, 100}},     // square: the same
  };
  for (const Case& c : cases) {
    const CanvasFit f = fitCanvas(Vec2(1280, 720), c.w, c.h);
    EXPECT_NEAR(f.scale, c.scale, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(f.size.x, c.width, 1e-2) << c.w << "x" << c.h;
    EXPECT_NEAR(f.size.y, 720.0f, 1e-4);
    EXPECT_NEAR(f.offset.x, c.offset.x, 0.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(f.offset.y, c.offset.y, 0.5f) << c.w << "x" << c.h;
    const Vec2 back = f.toCanvas(f.toScreen(Vec2(300, 200)));
    EXPECT_NEAR(back.x, 300.0f, 1e-3);
    EXPECT_NEAR(back.y, 200.0f, 1e-3);
  }
  EXPECT_EQ(fitCanvas(Vec2(1280, 720), 0, 0).scale, 0.0f);
  // The 3D view: the whole window from 4:3 on, else the centred 4:3 area.
  struct Area { int w, h; PixelArea a; };
  const Area areas[] = {{960, 540, {0, 0, 960, 540}}, {1024, 768, {0, 0, 1024, 768}}, {3000, 540, {0, 0, 3000, 540}},
                        {540, 960, {0, 277, 540, 405}}, {800, 800, {0, 100, 800, 600}}};
  for (const Area& c : areas) {
    const PixelArea a = gameArea(c.w, c.h);
    EXPECT_EQ(a.x, c.a.x);
    EXPECT_EQ(a.y, c.a.y) << c.w << "x" << c.h;
    EXPECT_EQ(a.w, c.a.w);
    EXPECT_EQ(a.h, c.a.h) << c.w << "x" << c.h;
  }
}

TEST_F(UiFixture, WidgetsKeepToTheirAnchorsAtEveryWidth) {
  // 100x100 in the top-right corner: anchor (1,1), pivot (1,1).
  GameObject* corner = eng.world().create("corner", canvasObj);
  corner->addComponent<Widget>()->place(Vec2(1.0f), Vec2(0.0f), Vec2(100.0f), Vec2(1.0f));
  // Stretched over the canvas with a 20-unit inset, and a child centred in it.
  GameObject* panel = eng.world().create("panel", canvasObj);
  panel->addComponent<Widget>()->stretch(20.0f);
  GameObject* inner = eng.world().create("inner", panel);
  inner->addComponent<Widget>()->place(Vec2(0.5f), Vec2(10.0f, -20.0f), Vec2(200.0f, 100.0f));

  struct Case { int w, h; const GameObject* obj; ScreenRect r; };
  const Case cases[] = {
      {960, 540, corner, {885, 465, 75, 75}},
      {1260, 540, corner, {1185, 465, 75, 75}},
      {1024, 768, corner, {1024 - 106.667f, 768 - 106.667f, 106.667f, 106.667f}},
      // Portrait: the corner of the centred 4:3 area.
      {540, 960, corner, {540 - 56.25f, 277.5f + 405 - 56.25f, 56.25f, 56.25f}},
      {1920, 1080, panel, {30, 30, 1860, 1020}},
      // Centre of the window + (10,-20) units, 200x100 around it.
      {1920, 1080, inner, {960 + 15 - 150, 540 - 30 - 75, 300, 150}},
  };
  for (const Case& c : cases) {
    ScreenRect r = screenBounds(*c.obj, c.w, c.h);
    EXPECT_NEAR(r.x, c.r.x, 1e-2) << c.obj->name << " " << c.w << "x" << c.h;
    EXPECT_NEAR(r.y, c.r.y, 1e-2) << c.obj->name << " " << c.w << "x" << c.h;
    EXPECT_NEAR(r.w, c.r.w, 1e-2) << c.obj->name;
    EXPECT_NEAR(r.h, c.r.h, 1e-2) << c.obj->name;
  }
}

TEST_F(UiFixture, TouchesInTheBarsMissACanvasWideButton) {
  GameObject* o = eng.world().create("Full", canvasObj);
  o->addComponent<Widget>()->stretch();
  o->addComponent<Button>();
  EXPECT_EQ(nameAt(eng.world(), {960, 540}, 1920, 1080), "Full");
  EXPECT_EQ(nameAt(eng.world(), {10, 10}, 1920, 1080), "Full");
  EXPECT_EQ(nameAt(eng.world(), {270, 200}, 540, 960), "-");   // below the 4:3 area (277.5 up)
  EXPECT_EQ(nameAt(eng.world(), {270, 700}, 540, 960), "-");   // above it (682.5 up)
  EXPECT_EQ(nameAt(eng.world(), {270, 480}, 540, 960), "Full");
  EXPECT_EQ(nameAt(eng.world(), {100, 270}, 3000, 540), "-");  // beside the 21:9 band
}

// ------------------------------------------------------------------------ hit testing

TEST_F(UiFixture, TopButtonFollowsDrawingOrderAndSkipsWhatCannotBeTouched) {
  World& w = eng.world();
  Button* a = button(canvasObj, "A", {100, 100}, {300, 300});
  Button* b = button(canvasObj, "B", {200, 200}, {300, 300});  // later sibling, on top where they overlap
  const Vec2 overlap = px({250, 250}), onlyA = px({150, 150}), nothing = px({1200, 650});

  EXPECT_EQ(nameAt(w, overlap), "B");
  EXPECT_EQ(nameAt(w, onlyA), "A");
  EXPECT_EQ(nameAt(w, nothing), "-");

  // A label or a decoration over the button does not catch the touch.
  GameObject* deco = widget(canvasObj, "deco", {0, 0}, {1280, 720});
  deco->addComponent<Label>()->text = "hello";
  EXPECT_EQ(nameAt(w, overlap), "B");
  // A backdrop that catches touches swallows them.
  deco->getComponent<Widget>()->raycastTarget = true;
  EXPECT_EQ(nameAt(w, overlap), "-");
  EXPECT_EQ(hitTest(w, overlap, 960, 540).object, deco);
  deco->setActive(false);

  // Inactive, disabled or fully transparent buttons let the touch through to A.
  b->gameObject().setActive(false);
  EXPECT_EQ(nameAt(w, overlap), "A");
  b->gameObject().setActive(true);
  b->setEnabled(false);
  EXPECT_EQ(nameAt(w, overlap), "A");
  b->setEnabled(true);
  b->gameObject().getComponent<Widget>()->alpha = 0.0f;
  EXPECT_EQ(nameAt(w, overlap), "A");
  b->gameObject().getComponent<Widget>()->alpha = 1.0f;

  // A greyed-out button on top swallows the touch: no button, but the object is hit.
  b->interactable = false;
  EXPECT_EQ(nameAt(w, overlap), "-");
  EXPECT_EQ(hitTest(w, overlap, 960, 540).object, &b->gameObject());
  b->interactable = true;

  // A child that catches touches inside a button reports the button.
  GameObject* icon = widget(&a->gameObject(), "icon", {10, 10}, {40, 40});
  icon->getComponent<Widget>()->raycastTarget = true;
  EXPECT_EQ(hitTest(w, px({115, 115}), 960, 540).object, icon);
  EXPECT_EQ(nameAt(w, px({115, 115})), "A");

  // A higher sort order canvas is on top whatever the hierarchy says.
  GameObject* top = w.create("Top");
  top->addComponent<Canvas>()->sortOrder = 5;
  button(top, "C", {100, 100}, {300, 300});
  EXPECT_EQ(nameAt(w, overlap), "C");
  canvas->sortOrder = 10;
  EXPECT_EQ(nameAt(w, overlap), "B");
  canvasObj->setActive(false);
  EXPECT_EQ(nameAt(w, overlap), "C");
}

TEST_F(UiFixture, HitAreasFollowTransformScaleAndRotation) {
  GameObject* o = eng.world().create("Bar", canvasObj);
  o->addComponent<Widget>()->place(Vec2(0.5f), Vec2(0.0f), Vec2(400, 40));  // centred, wide and flat
  o->addComponent<Button>();
  World& w = eng.world();
  Vec2 c(640, 360);
  EXPECT_EQ(nameAt(w, px(c + Vec2(180, 0))), "Bar");
  EXPECT_EQ(nameAt(w, px(c + Vec2(0, 100))), "-");
  o->transform().setLocalEulerAngles(Vec3(0, 0, 90));  // now tall and narrow
  EXPECT_EQ(nameAt(w, px(c + Vec2(180, 0))), "-");
  EXPECT_EQ(nameAt(w, px(c + Vec2(0, 180))), "Bar");
  o->transform().setLocalEulerAngles(Vec3(0));
  o->transform().setLocalScale(Vec3(1, 5, 1));  // 400x200 about the centre
  EXPECT_EQ(nameAt(w, px(c + Vec2(0, 90))), "Bar");
  o->transform().setLocalScale(Vec3(0));
  EXPECT_EQ(nameAt(w, px(c)), "-");
}

TEST_F(UiFixture, AlphaAndColourMultiplyDownTheHierarchy) {
  GameObject* panel = widget(canvasObj, "panel", {0, 0}, {100, 100});
  auto* pw = panel->getComponent<Widget>();
  pw->alpha = 0.5f;
  pw->color = Vec4(1.0f, 0.5f, 1.0f, 0.8f);
  GameObject* mid = eng.world().create("mid", panel);  // no widget: passes the tint on
  GameObject* leaf = widget(mid, "leaf", {0, 0}, {10, 10});
  leaf->getComponent<Widget>()->alpha = 0.5f;

  Vec4 t = inheritedTint(*leaf);
  EXPECT_FLOAT_EQ(t.r, 1.0f);
  EXPECT_FLOAT_EQ(t.g, 0.5f);
  EXPECT_FLOAT_EQ(t.a, 0.8f * 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(inheritedAlpha(*mid), 0.4f);
  // Widgets above the canvas are outside the interface tree.
  GameObject* outer = eng.world().create("outer");
  outer->addComponent<Widget>()->alpha = 0.1f;
  canvasObj->setParent(outer);
  EXPECT_FLOAT_EQ(inheritedAlpha(*leaf), 0.2f);
  Placement p;
  ASSERT_TRUE(placeObject(*leaf, 960, 540, p));
  EXPECT_FLOAT_EQ(p.tint.a, 0.2f);
}

// ---------------------------------------------------------------------- fill geometry

namespace {
bool covered(const Vec2* pts, int n, Vec2 p) {
  for (int i = 0; i + 2 < n; i += 3) {
    Vec2 a = pts[i], b = pts[i + 1], c = pts[i + 2];
    auto cross = [](Vec2 u, Vec2 v, Vec2 q) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
    float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}
float area(const Vec2* pts, int n) {
  float s = 0.0f;
  for (int i = 0; i + 2 < n; i += 3) {
    Vec2 u = pts[i + 1] - pts[i], v = pts[i + 2] - pts[i];
    s += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
  }
  return s;
}
Vec2 atAngle(float deg, float r = 0.3f) { return Vec2(0.5f) + r * Vec2(std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)); }
}  // namespace

TEST(UiFill, CoversTheExpectedPartOfTheSquare) {
  using M = FillMethod;
  using O = FillOrigin;
  struct Case { M m; O o; bool cw; float amount; Vec2 p; bool in; };
  const Case cases[] = {
      // A quarter sweep clockwise from the top covers the top-right quadrant only.
      {M::Radial360, O::Top, true, 0.25f, {0.75f, 0.75f}, true},
      {M::Radial360, O::Top, true, 0.25f, {0.25f, 0.75f}, false},
      {M::Radial360, O::Top, true, 0.25f, {0.75f, 0.25f}, false},
      {M::Radial360, O::Top, true, 0.25f, {0.25f, 0.25f}, false},
      {M::Radial360, O::Top, false, 0.25f, {0.25f, 0.75f}, true},
      {M::Radial360, O::Top, false, 0.25f, {0.75f, 0.75f}, false},
      // From the bottom, clockwise turns towards the left.
      {M::Radial360, O::Bottom, true, 0.25f, {0.25f, 0.25f}, true},
      {M::Radial360, O::Bottom, true, 0.25f, {0.75f, 0.25f}, false},
      // An eighth from the top ends at the top-right corner (45 degrees).
      {M::Radial360, O::Top, true, 0.125f, atAngle(60), true},
      {M::Radial360, O::Top, true, 0.125f, atAngle(30), false},
      {M::Radial360, O::Left, true, 0.5f, {0.5f, 0.8f}, true},
      {M::Radial360, O::Left, true, 0.5f, {0.5f, 0.2f}, false},
      // Three quarters from the right, clockwise: all but the top-right quadrant.
      {M::Radial360, O::Right, true, 0.75f, {0.75f, 0.75f}, false},
      {M::Radial360, O::Right, true, 0.75f, {0.25f, 0.75f}, true},
      {M::Radial360, O::Right, true, 0.75f, {0.75f, 0.25f}, true},
      {M::Radial360, O::Top, true, 0.0f, {0.75f, 0.75f}, false},
      {M::Radial360, O::Top, true, 1.0f, {0.25f, 0.75f}, true},
      {M::Horizontal, O::Right, true, 0.3f, {0.8f, 0.5f}, true},
      {M::Horizontal, O::Right, true, 0.3f, {0.6f, 0.5f}, false},
      {M::Horizontal, O::Bottom, true, 0.3f, {0.2f, 0.5f}, true},
      {M::Horizontal, O::Bottom, true, 0.3f, {0.4f, 0.5f}, false},
      {M::Vertical, O::Top, true, 0.3f, {0.5f, 0.8f}, true},
      {M::Vertical, O::Top, true, 0.3f, {0.5f, 0.6f}, false},
      {M::Vertical, O::Bottom, true, 0.3f, {0.5f, 0.2f}, true},
      {M::None, O::Bottom, true, 0.0f, {0.9f, 0.9f}, true},
  };
  for (const Case& c : cases) {
    Vec2 pts[kMaxFillPoints];
    int n = fillTriangles(c.m, c.o, c.cw, c.amount, pts);
    EXPECT_EQ(covered(pts, n, c.p), c.in) << int(c.m) << " origin " << int(c.o) << " cw " << c.cw << " amount "
                                          << c.amount << " at " << c.p.x << "," << c.p.y;
  }
}

TEST(UiFill, RadialAreaMatchesTheAmountAtEighthsAndBadAmountsAreSafe) {
  for (float a : {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 0.875f}) {
    for (FillOrigin o : {FillOrigin::Bottom, FillOrigin::Right, FillOrigin::Top, FillOrigin::Left})
      for (bool cw : {true, false}) {
        Vec2 pts[kMaxFillPoints];
        int n = fillTriangles(FillMethod::Radial360, o, cw, a, pts);
        EXPECT_NEAR(area(pts, n), a, 1e-5) << a;
      }
  }
  Vec2 pts[kMaxFillPoints];
  EXPECT_EQ(fillTriangles(FillMethod::Radial360, FillOrigin::Top, true, std::nanf(""), pts), 0);
  EXPECT_EQ(fillTriangles(FillMethod::Radial360, FillOrigin::Top, true, -3.0f, pts), 0);
  EXPECT_NEAR(area(pts, fillTriangles(FillMethod::Radial360, FillOrigin::Top, true, 0.9999f, pts)), 0.9999f, 1e-3);
  EXPECT_NEAR(area(pts, fillTriangles(FillMethod::Radial360, FillOrigin::Top, true, 7.0f, pts)), 1.0f, 1e-6);
}

// ------------------------------------------------------------ press, release and click

namespace {

// Drives touches through the real loop: the input hook applies this frame's step.
class TouchFixture : public UiFixture {
 protected:
  TouchFixture() {
    eng.setUi(std::make_unique<UiSystem>(eng.world()));
    eng.inputHook = [this](InputState& in) {
      if (!steps.empty()) {
        steps.front()(in);
        steps.pop_front();
      }
    };
  }
  struct Counts { int press = 0, release = 0, click = 0; };
  Button* counted(const char* name, Vec2 pos, Vec2 size) {
    Button* b = button(canvasObj, name, pos, size);
    Counts* c = &counts[name];
    b->onPress.push_back([c] { ++c->press; });
    b->onRelease.push_back([c] { ++c->release; });
    b->onClick.push_back([c] { ++c->click; });
    return b;
  }
  void frame(std::function<void(InputState&)> step) {
    steps.push_back(std::move(step));
    eng.frame();
  }
  void down(int id, Vec2 canvasPoint) { frame([=](InputState& in) { in.touchDown(id, px(canvasPoint)); }); }
  void up(int id) { frame([=](InputState& in) { in.touchUp(id); }); }
  std::string tally(const char* name) {
    Counts& c = counts[name];
    return std::to_string(c.press) + "/" + std::to_string(c.release) + "/" + std::to_string(c.click);
  }

  std::deque<std::function<void(InputState&)>> steps;
  std::map<std::string, Counts> counts;
};

}  // namespace

TEST_F(TouchFixture, ClickNeedsPressAndReleaseOverTheSameButton) {
  Button* a = counted("A", {0, 0}, {200, 200});
  counted("B", {400, 0}, {200, 200});

  down(1, {100, 100});
  EXPECT_EQ(tally("A"), "1/0/0");
  EXPECT_TRUE(a->held());
  frame([](InputState&) {});  // holding still
  EXPECT_EQ(tally("A"), "1/0/0");
  up(1);
  EXPECT_EQ(tally("A"), "1/1/1");
  EXPECT_FALSE(a->held());

  // Slide off onto B and lift: A lets go without a click, B gets nothing.
  down(1, {100, 100});
  down(1, {500, 100});
  up(1);
  EXPECT_EQ(tally("A"), "2/2/1");
  EXPECT_EQ(tally("B"), "0/0/0");

  // Going down on nothing and sliding onto a button presses nothing.
  down(2, {300, 600});
  down(2, {100, 100});
  up(2);
  EXPECT_EQ(tally("A"), "2/2/1");

  // Down and up within one frame is a tap.
  frame([](InputState& in) { in.touchDown(3, px({500, 100})); in.touchUp(3); });
  EXPECT_EQ(tally("B"), "1/1/1");

  // Lifting over the button after it was hidden: released, not clicked.
  down(4, {100, 100});
  a->gameObject().setActive(false);
  up(4);
  EXPECT_EQ(tally("A"), "3/3/1");
}

TEST_F(TouchFixture, FingersAreTrackedApartAndLostFingersLetGo) {
  Button* a = counted("A", {0, 0}, {200, 200});
  counted("B", {400, 0}, {200, 200});
  down(1, {100, 100});
  down(2, {500, 100});
  EXPECT_EQ(tally("A"), "1/0/0");
  EXPECT_EQ(tally("B"), "1/0/0");
  up(2);
  EXPECT_EQ(tally("B"), "1/1/1");
  EXPECT_EQ(tally("A"), "1/0/0");
  // A second finger on the same button does not press it again; it lets go with the last.
  down(3, {50, 50});
  up(1);
  EXPECT_EQ(tally("A"), "1/0/0");
  up(3);
  EXPECT_EQ(tally("A"), "1/1/1");

  // A finger that disappears without an end releases without a click.
  down(5, {100, 100});
  frame([](InputState& in) { in.touchCount = 0; });
  EXPECT_EQ(tally("A"), "2/2/1");
  EXPECT_FALSE(a->held());
  // Cancelled: no click either.
  down(6, {100, 100});
  frame([](InputState& in) { in.touches[0].phase = TouchPhase::Canceled; });
  EXPECT_EQ(tally("A"), "3/3/1");
}

TEST_F(TouchFixture, DestroyingAHeldButtonIsSafe) {
  Button* a = counted("A", {0, 0}, {200, 200});
  // Its own press handler destroys it: the object lives to the end of the frame.
  a->onPress.push_back([this, a] { eng.world().destroy(&a->gameObject()); });
  down(1, {100, 100});
  EXPECT_EQ(tally("A"), "1/0/0");
  up(1);  // the button is gone: nothing to release, nothing crashes
  EXPECT_EQ(eng.world().find("A"), nullptr);
}

TEST_F(UiFixture, HandlersAddedWhileFiringWaitForTheNextTime) {
  Button* b = button(canvasObj, "B", {0, 0}, {10, 10});
  int first = 0, added = 0;
  b->onClick.push_back([&] {
    ++first;
    for (int i = 0; i < 20; ++i) b->onClick.push_back([&] { ++added; });  // forces reallocation
  });
  b->fireClick();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(added, 0);
  b->fireClick();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(added, 20);
}

// ----------------------------------------------------------------------- script verbs

TEST_F(UiFixture, ScriptVerbsActOnTheFirstActiveButtonOfThatName) {
  World& w = eng.world();
  std::string log;
  GameObject* windowA = eng.world().create("WindowA", canvasObj);
  GameObject* windowB = eng.world().create("WindowB", canvasObj);
  eng.world().create("PlayBtn", canvasObj);  // no button: not a candidate
  Button* hidden = button(windowA, "PlayBtn", {0, 0}, {10, 10});
  Button* shown = button(windowB, "PlayBtn", {0, 0}, {10, 10});
  hidden->onClick.push_back([&] { log += "hidden "; });
  shown->onClick.push_back([&] { log += "click "; });
  shown->onPress.push_back([&] { log += "press "; });
  shown->onRelease.push_back([&] { log += "release "; });
  windowA->setActive(false);

  EXPECT_TRUE(clickByName(w, "PlayBtn"));
  EXPECT_TRUE(pressByName(w, "PlayBtn"));
  EXPECT_TRUE(shown->held());
  EXPECT_TRUE(releaseByName(w, "PlayBtn"));
  EXPECT_FALSE(shown->held());
  EXPECT_EQ(log, "click press release ");

  windowA->setActive(true);
  EXPECT_TRUE(clickByName(w, "PlayBtn"));
  EXPECT_EQ(log, "click press release hidden ");

  EXPECT_FALSE(clickByName(w, "NoSuchBtn"));
  EXPECT_FALSE(pressByName(w, "NoSuchBtn"));
  EXPECT_FALSE(releaseByName(w, "NoSuchBtn"));
  // A greyed-out button is found but does not react.
  windowA->setActive(false);
  shown->interactable = false;
  EXPECT_TRUE(clickByName(w, "PlayBtn"));
  EXPECT_EQ(log, "click press release hidden ");
}

TEST_F(UiFixture, ComponentsDescribeTheirVisibleState) {
  GameObject* o = widget(canvasObj, "coins", {0, 0}, {100, 50});
  o->getComponent<Widget>()->alpha = 0.5f;
  auto* l = o->addComponent<Label>();
  l->text = "12 \"x\"";
  auto* s = o->addComponent<Sprite>();
  s->spriteName = "InGame_speed_3";
  s->fillMethod = FillMethod::Radial360;
  s->fillAmount = 0.25f;
  auto* b = o->addComponent<Button>();
  b->interactable = false;
  auto dump = [](const Component& c) {
    JsonWriter j;
    j.beginObject();
    c.describe(j);
    j.endObject();
    return std::string(c.typeName()) + j.str();
  };
  EXPECT_EQ(dump(*o->getComponent<Widget>()).rfind("Widget{\"alpha\":0.5,\"color\":[1,1,1,1]", 0), 0u);
  EXPECT_EQ(dump(*l), "Label{\"text\":\"12 \\\"x\\\"\",\"fontSize\":40,\"color\":[1,1,1,1]}");
  EXPECT_EQ(dump(*s),
            "Sprite{\"sprite\":\"InGame_speed_3\",\"color\":[1,1,1,1],\"fillMethod\":\"radial360\",\"fillAmount\":0.25}");
  EXPECT_EQ(dump(*b), "Button{\"interactable\":false,\"held\":false}");
}

// ----------------------------------------------------------------------- sprite atlas

TEST(UiAtlas, PaintHelpersDrawAntiAliasedShapes) {
  SpriteBitmap img(64, 64);
  paint::circle(img, {32, 32}, 20.3f, {1, 0, 0, 1});
  EXPECT_EQ(img.pixel(32, 32), Vec4(1, 0, 0, 1));
  EXPECT_EQ(img.pixel(2, 2).a, 0.0f);
  // A pixel straddling the edge is partly covered.
  float edge = img.pixel(52, 32).a;  // its centre lies 0.2 outside the circle
  EXPECT_GT(edge, 0.2f);
  EXPECT_LT(edge, 0.8f);

  SpriteBitmap box(40, 20);
  paint::roundedRect(box, {0, 0}, {40, 20}, 8, {0, 1, 0, 1});
  EXPECT_EQ(box.pixel(0, 0).a, 0.0f);      // the corner is cut off
  EXPECT_EQ(box.pixel(20, 10).a, 1.0f);
  EXPECT_EQ(box.pixel(20, 0).a, 1.0f);     // straight edge fully inside

  // Compositing keeps what lies below where the new shape is translucent.
  paint::rect(box, {0, 0}, {40, 20}, {0, 0, 1, 0.5f});
  Vec4 mid = box.pixel(20, 10);
  EXPECT_NEAR(mid.g, 0.5f, 0.01f);
  EXPECT_NEAR(mid.b, 0.5f, 0.01f);
  EXPECT_EQ(mid.a, 1.0f);

  SpriteBitmap arrow(32, 32);
  paint::arrow(arrow, {4, 16}, {28, 16}, 6, 10, 16, {1, 1, 1, 1});
  EXPECT_EQ(arrow.pixel(8, 16).a, 1.0f);   // shaft
  EXPECT_EQ(arrow.pixel(8, 22).a, 0.0f);   // beside the shaft
  EXPECT_EQ(arrow.pixel(19, 21).a, 1.0f);  // the wider head
}

// The colour at the middle of a sprite as its page holds it (premultiplied, opaque here).
Vec4 middleOf(const SpriteAtlas& atlas, std::string_view name) {
  const SpriteFrame& f = atlas.frame(atlas.index(name));
  const SpriteBitmap& pg = atlas.page(f.page);
  int x = static_cast<int>(std::lround(f.uvMin.x * pg.width)) + f.width / 2;
  int y = static_cast<int>(std::lround(f.uvMin.y * pg.height)) + f.height / 2;
  const uint8_t* p = pg.at(x, y);
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

TEST(UiAtlas, BackgroundPaintKeepsWhatWasReplacedOrAddedMeanwhile) {
  SpriteAtlas atlas;
  auto solid = [](Vec4 c) { return [c](SpriteBitmap& b) { paint::clear(b, c); }; };
  atlas.add("red", 32, 32, solid(Vec4(1, 0, 0, 1)));
  atlas.add("green", 32, 32, solid(Vec4(0, 1, 0, 1)));
  for (int i = 0; i < 8; ++i) atlas.add("grey" + std::to_string(i), 16, 16, solid(Vec4(0.5f, 0.5f, 0.5f, 1)));
  atlas.paintInBackground();
  // While it paints: one sprite is replaced, one is new.
  atlas.add("green", 32, 32, solid(Vec4(0, 0, 1, 1)));
  atlas.add("yellow", 24, 24, solid(Vec4(1, 1, 0, 1)));
  atlas.build();
  EXPECT_EQ(middleOf(atlas, "red"), Vec4(1, 0, 0, 1));
  EXPECT_EQ(middleOf(atlas, "green"), Vec4(0, 0, 1, 1)) << "the replaced sprite kept its old painting";
  EXPECT_EQ(middleOf(atlas, "yellow"), Vec4(1, 1, 0, 1));
  EXPECT_NEAR(middleOf(atlas, "grey3").r, 0.5f, 0.01f);
}

TEST(UiAtlas, PacksManySpritesWithoutOverlapAndRejectsBadOnes) {
  SpriteAtlas atlas;
  EXPECT_FALSE(atlas.add("", 10, 10, [](SpriteBitmap&) {}));
  EXPECT_FALSE(atlas.add("zero", 0, 10, [](SpriteBitmap&) {}));
  EXPECT_FALSE(atlas.add("huge", SpriteAtlas::kMaxSpriteSize + 1, 10, [](SpriteBitmap&) {}));
  EXPECT_FALSE(atlas.add("nopainter", 10, 10, nullptr));
  EXPECT_FALSE(atlas.addPixels("short", SpriteBitmap()));
  // A painter that swaps its bitmap for another size is contained.
  EXPECT_TRUE(atlas.add("resizer", 16, 16, [](SpriteBitmap& b) { b = SpriteBitmap(3, 900); }));

  std::atomic<int> painted{0};  // painters run side by side on worker threads
  for (int i = 0; i < 60; ++i) {
    int w = 40 + (i * 37) % 300, h = 30 + (i * 53) % 400;
    atlas.add(std::string("s").append(std::to_string(i)), w, h, [&painted, i](SpriteBitmap& b) {
      ++painted;
      paint::clear(b, Vec4(i / 60.0f, 0, 0, 1));
    });
  }
  EXPECT_EQ(painted, 0);  // painting waits for the build
  atlas.build();
  EXPECT_EQ(painted, 60);
  atlas.build();
  EXPECT_EQ(painted, 60);  // nothing new: nothing repainted

  struct Box { int page; float x0, y0, x1, y1; };
  std::vector<Box> boxes;
  for (int i = 0; i < 60; ++i) {
    int idx = atlas.index(std::string("s").append(std::to_string(i)));
    ASSERT_GE(idx, 0);
    const SpriteFrame& f = atlas.frame(idx);
    const SpriteBitmap& pg = atlas.page(f.page);
    // The page holds the sprite's pixels where the frame says.
    int x = static_cast<int>(std::lround(f.uvMin.x * pg.width)), y = static_cast<int>(std::lround(f.uvMin.y * pg.height));
    EXPECT_EQ(pg.at(x + f.width / 2, y + f.height / 2)[0], static_cast<uint8_t>(std::lround(i / 60.0f * 255)));
    boxes.push_back({f.page, f.uvMin.x, f.uvMin.y, f.uvMax.x, f.uvMax.y});
    EXPECT_LE(f.uvMax.x, 1.0f);
    EXPECT_LE(f.uvMax.y, 1.0f);
  }
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      bool overlap = a.page == b.page && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
      EXPECT_FALSE(overlap) << i << " " << j;
    }
  EXPECT_LE(atlas.pageCount(), 3);
  EXPECT_EQ(atlas.index("nothing"), -1);
  EXPECT_EQ(*atlas.sizeOf("s1"), Vec2(77, 83));
}

// The GPU keeps a copy of every page: a page is no larger than its sprites need, and a
// sprite wider than a small page pushes the page wider instead of running off its edge.
TEST(UiAtlas, PagesAreOnlyAsLargeAsTheirSpritesNeed) {
  struct Case { const char* what; std::vector<Vec2> sprites; int maxWidth, maxHeight; };
  const Case cases[] = {
      {"a few small sprites", {{40, 30}, {50, 20}, {30, 30}}, 256, 40},
      {"one wide banner among small ones", {{600, 12}, {20, 20}, {20, 20}}, 1024, 40},
      {"a tall column", {{30, 1500}}, 256, 1504},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteAtlas atlas;
    for (size_t i = 0; i < c.sprites.size(); ++i) {
      const uint8_t shade = static_cast<uint8_t>(100 + 40 * i);
      atlas.add(std::string("s").append(std::to_string(i)), static_cast<int>(c.sprites[i].x), static_cast<int>(c.sprites[i].y),
                [shade](SpriteBitmap& b) { paint::clear(b, Vec4(shade / 255.0f, 0, 0, 1)); });
    }
    atlas.build();
    ASSERT_EQ(atlas.pageCount(), 1);
    const SpriteBitmap& pg = atlas.page(0);
    EXPECT_LE(pg.width, c.maxWidth);
    EXPECT_LE(pg.height, c.maxHeight);
    for (size_t i = 0; i < c.sprites.size(); ++i) {
      const SpriteFrame& f = atlas.frame(atlas.index(std::string("s").append(std::to_string(i))));
      EXPECT_LE(f.uvMax.x, 1.0f);
      EXPECT_LE(f.uvMax.y, 1.0f);
      // The sprite's far corner holds its own colour: nothing was cut or wrapped.
      const int x = static_cast<int>(std::lround(f.uvMax.x * pg.width)) - 1, y = static_cast<int>(std::lround(f.uvMax.y * pg.height)) - 1;
      EXPECT_EQ(pg.at(x, y)[0], static_cast<uint8_t>(100 + 40 * i)) << "sprite " << i;
    }
  }
}

// A renderer uploads pages in bands: bands of any height, laid end to end, are the page,
// also where a band ends inside a sprite's padding or the page's last band is short.
TEST(UiAtlas, PageRowsInBandsMatchTheWholePage) {
  SpriteAtlas atlas;
  for (int i = 0; i < 7; ++i)
    atlas.add(std::string("s").append(std::to_string(i)), 30 + 11 * i, 17 + 9 * i, [i](SpriteBitmap& b) {
      for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
          uint8_t* p = b.at(x, y);
          p[0] = static_cast<uint8_t>(x * 7 + i);
          p[1] = static_cast<uint8_t>(y * 5);
          p[2] = static_cast<uint8_t>(40 * i);
          p[3] = static_cast<uint8_t>(128 + (x + y) % 128);
        }
    });
  atlas.build();
  ASSERT_GE(atlas.pageCount(), 1);
  const SpriteBitmap& pg = atlas.page(0);
  ASSERT_EQ(pg.width, atlas.pageWidth(0));
  ASSERT_EQ(pg.height, atlas.pageHeight(0));
  for (int band : {1, 3, 64, pg.height, pg.height + 5}) {
    SCOPED_TRACE(band);
    std::vector<uint8_t> rows, all;
    for (int y = 0; y < pg.height; y += band) {
      const int n = std::min(band, pg.height - y);
      rows.assign(size_t(pg.width) * size_t(n) * 4, 0xAB);  // stale bytes must be overwritten
      atlas.pagePixelRows(0, y, n, rows.data());
      all.insert(all.end(), rows.begin(), rows.end());
    }
    EXPECT_TRUE(all == pg.rgba);
  }
}

// ------------------------------------------------------------------------ GL drawing

namespace {

// The interface drawn into the suite's offscreen GL context.
class UiGlFixture : public testsupport::WithGlContext<UiFixture> {
 protected:
  static constexpr int W = kWidth, H = kHeight;
  void SetUp() override {
    if (!hasGl()) GTEST_SKIP() << noGlReason();
    ui = std::make_unique<UiSystem>(eng.world(), atlas);
    ui->enableDrawing(true);
  }
  void TearDown() override {
    ui.reset();  // frees its GL objects while the context is current
  }
  // Clears to black, draws the interface, reads the frame back.
  void render() {
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ui->draw(eng.world(), W, H);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    frame = testsupport::readFrame(W, H);
    ASSERT_FALSE(frame.empty());
  }
  const uint8_t* at(int x, int y) const { return frame.fromBottom(x, y); }
  // Counts pixels matching `pred` inside and outside a rectangle (grown by `margin`).
  template <class P>
  std::pair<int, int> count(ScreenRect r, P pred, float margin = 1.0f) const {
    int in = 0, out = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (!pred(at(x, y))) continue;
        bool inside = x + 0.5f >= r.x - margin && x + 0.5f <= r.x + r.w + margin && y + 0.5f >= r.y - margin &&
                      y + 0.5f <= r.y + r.h + margin;
        (inside ? in : out)++;
      }
    return {in, out};
  }

  SpriteAtlas atlas;
  std::unique_ptr<UiSystem> ui;
  testsupport::Frame frame;
};

bool reddish(const uint8_t* p) { return p[0] > 60 && p[1] < 40 && p[2] < 40; }
bool lit(const uint8_t* p) { return p[0] > 0 || p[1] > 0 || p[2] > 0; }

}  // namespace

TEST_F(UiGlFixture, LabelTextLandsInsideItsRectangleOnly) {
  GameObject* o = widget(canvasObj, "score", {200, 500}, {320, 140});
  auto* l = o->addComponent<Label>();
  l->text = "88";
  l->fontSize = 90;
  l->color = Vec4(1, 0, 0, 1);
  render();
  ASSERT_TRUE(ui->fontLoaded());
  ScreenRect r = screenBounds(*o, W, H);
  auto [in, out] = count(r, reddish);
  EXPECT_GT(in, 500);   // two bold eights at about 67 pixels tall
  EXPECT_EQ(out, 0);
  EXPECT_EQ(count(r, lit).second, 0);
  EXPECT_LE(ui->drawCallsLastFrame(), 1u);

  // Right and top alignment move the ink; the outline adds dark-edged ink in the same box.
  auto [inCentre, _] = count(ScreenRect{r.x, r.y, r.w * 0.5f, r.h}, reddish, 0.0f);
  l->hAlign = HAlign::Right;
  l->vAlign = VAlign::Top;
  render();
  auto [inLeft, __] = count(ScreenRect{r.x, r.y, r.w * 0.5f, r.h}, reddish, 0.0f);
  EXPECT_LT(inLeft, inCentre / 4);
  auto [inTop, ___] = count(ScreenRect{r.x, r.y + r.h * 0.5f, r.w, r.h * 0.5f}, reddish, 0.0f);
  EXPECT_GT(inTop, in / 2);

  // Alpha from a parent fades the text; zero hides it.
  canvasObj->addComponent<Widget>()->alpha = 0.0f;
  render();
  EXPECT_EQ(count(r, lit).first, 0);
}

TEST_F(UiGlFixture, MissingFontDrawsNoTextAndDoesNotFail) {
  ui->setFontFile("/nonexistent/font.ttf");
  GameObject* o = widget(canvasObj, "score", {200, 500}, {320, 140});
  o->addComponent<Label>()->text = "88";
  render();
  EXPECT_FALSE(ui->fontLoaded());
  EXPECT_EQ(count(ScreenRect{}, lit).second, 0);
}

TEST_F(UiGlFixture, SpritesDrawUprightWithFillsAndUnknownNamesShowTheChecker) {
  // Top half red, bottom half blue, as the painter sees it (y down).
  atlas.add("TwoTone", 64, 64, [](SpriteBitmap& b) {
    paint::rect(b, {0, 0}, {64, 32}, {1, 0, 0, 1});
    paint::rect(b, {0, 32}, {64, 64}, {0, 0, 1, 1});
  });
  GameObject* two = widget(canvasObj, "two", {40, 40}, {200, 200});
  two->addComponent<Sprite>()->spriteName = "TwoTone";
  GameObject* missing = widget(canvasObj, "missing", {400, 40}, {200, 200});
  missing->addComponent<Sprite>()->spriteName = "InGame_no_such_sprite";
  GameObject* gauge = widget(canvasObj, "gauge", {700, 40}, {200, 200});
  auto* g = gauge->addComponent<Sprite>();  // no name: plain colour
  g->color = Vec4(0, 1, 0, 1);
  g->fillMethod = FillMethod::Radial360;
  g->fillOrigin = FillOrigin::Top;
  g->fillAmount = 0.25f;
  render();

  auto sample = [&](const GameObject* o, float fx, float fy) {
    ScreenRect r = screenBounds(*o, W, H);
    return at(static_cast<int>(r.x + r.w * fx), static_cast<int>(r.y + r.h * fy));
  };
  const uint8_t* top = sample(two, 0.5f, 0.8f);
  const uint8_t* bottom = sample(two, 0.5f, 0.2f);
  EXPECT_TRUE(top[0] > 200 && top[2] < 50) << int(top[0]) << "," << int(top[2]);
  EXPECT_TRUE(bottom[2] > 200 && bottom[0] < 50);

  // The checker: every pixel inside is magenta or black, and both appear.
  ScreenRect mr = screenBounds(*missing, W, H);
  int magenta = 0, black = 0, other = 0;
  for (int y = static_cast<int>(mr.y) + 2; y < static_cast<int>(mr.y + mr.h) - 2; ++y)
    for (int x = static_cast<int>(mr.x) + 2; x < static_cast<int>(mr.x + mr.w) - 2; ++x) {
      const uint8_t* p = at(x, y);
      if (p[1] != 0 || p[0] != p[2]) ++other;
      else if (p[0] > 200) ++magenta;
      else if (p[0] < 30) ++black;
    }
  EXPECT_EQ(other, 0);
  EXPECT_GT(magenta, 1000);
  EXPECT_GT(black, 1000);

  // A quarter radial fill from the top, clockwise, lights the top-right quadrant only.
  EXPECT_GT(sample(gauge, 0.75f, 0.75f)[1], 200);
  EXPECT_EQ(sample(gauge, 0.25f, 0.75f)[1], 0);
  EXPECT_EQ(sample(gauge, 0.75f, 0.25f)[1], 0);
  EXPECT_EQ(sample(gauge, 0.25f, 0.25f)[1], 0);
  // One call per run of one kind: the two sprites share their page's call, the plain
  // fill has a shader of its own.
  EXPECT_EQ(ui->drawCallsLastFrame(), 2u);
}

TEST_F(UiGlFixture, OverlaysDrawOverEveryCanvasInOrder) {
  struct Fade : Overlay {
    Vec4 color;
    void drawOverlay(OverlayPainter& p) override {
      ScreenRect left = p.screen();
      left.w *= 0.5f;
      p.fill(left, color);
    }
  };
  GameObject* full = widget(canvasObj, "full", {0, 0}, {1280, 720});
  full->addComponent<Sprite>()->color = Vec4(1, 1, 1, 1);
  GameObject* fo = eng.world().create("SceneFadeIn");
  auto* red = fo->addComponent<Fade>();
  red->color = Vec4(1, 0, 0, 1);
  red->overlayOrder = 1;
  auto* blue = fo->addComponent<Fade>();  // earlier order: drawn first, under red
  blue->color = Vec4(0, 0, 1, 1);
  render();
  EXPECT_EQ(at(100, 500)[0], 255);
  EXPECT_EQ(at(100, 500)[1], 0);
  EXPECT_EQ(at(700, 500)[1], 255);  // the widget shows on the right half
  fo->setActive(false);
  render();
  EXPECT_EQ(at(100, 500)[1], 255);
}

TEST_F(UiGlFixture, HeldButtonsDrawDarker) {
  GameObject* o = widget(canvasObj, "btn", {100, 100}, {300, 300});
  o->addComponent<Sprite>();
  Button* b = o->addComponent<Button>();
  render();
  uint8_t before = at(190, 190)[0];
  ASSERT_TRUE(pressByName(eng.world(), "btn"));
  render();
  EXPECT_LT(at(190, 190)[0], before);
  EXPECT_TRUE(b->held());
}
