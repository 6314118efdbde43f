// Key names and touch phases of the per-frame input state.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Checks how key names become codes and how InputState turns raw key and touch reports into
// per-frame edges and phases. The tests play the platform's part: beginFrame() opens a frame,
// setKey(), touchDown() and touchUp() report into it, and the queries are read before the next
// beginFrame(). The last test lets the engine's own loop open the frames and reports through
// inputHook instead.
TEST(InputTest, KeyNamesOfScriptsMapToTheirCodes) {
  struct Case { const char* name; int code; };
  // Lookup ignores case, so "LEFT" and "d" resolve, but it needs the whole name: "Leftt" gives -1,
  // as does an empty name.
  for (Case c : {Case{"Left", static_cast<int>(Key::Left)}, Case{"Right", static_cast<int>(Key::Right)},
                 Case{"Up", static_cast<int>(Key::Up)}, Case{"Down", static_cast<int>(Key::Down)},
                 Case{"Escape", static_cast<int>(Key::Escape)}, Case{"Space", static_cast<int>(Key::Space)},
                 Case{"Return", static_cast<int>(Key::Return)}, Case{"Backspace", static_cast<int>(Key::Backspace)},
                 Case{"F11", static_cast<int>(Key::F11)}, Case{"A", static_cast<int>(Key::A)},
                 Case{"d", static_cast<int>(Key::D)}, Case{"P", static_cast<int>(Key::P)}, Case{"1", 30},
                 Case{"0", 39}, Case{"Left Shift", 225}, Case{"AC Back", 270}, Case{"LEFT", static_cast<int>(Key::Left)},
                 Case{"Leftt", -1}, Case{"", -1}, Case{"F13", -1}}) {
    EXPECT_EQ(keyCodeFromName(c.name), c.code) << '"' << c.name << '"';
  }
}

TEST(InputTest, KeyEdgesLastOneFrame) {
  InputState in;
  in.setKey(keyCodeFromName("Left"), true);
  EXPECT_TRUE(in.key(Key::Left));
  EXPECT_TRUE(in.keyDown(Key::Left));
  in.beginFrame();
  // Reporting a held key again must not raise a second keyDown edge.
  in.setKey(keyCodeFromName("Left"), true);  // held
  EXPECT_TRUE(in.key(Key::Left));
  EXPECT_FALSE(in.keyDown(Key::Left));
  in.beginFrame();
  in.setKey(keyCodeFromName("Left"), false);
  EXPECT_TRUE(in.keyUp(Key::Left));
  EXPECT_FALSE(in.key(Key::Left));
  // -1 is also what keyCodeFromName() returns for an unknown name, and kKeyCount is the first code
  // past the end.
  in.setKey(-1, true);
  in.setKey(kKeyCount, true);  // out of range: ignored
}

TEST(InputTest, TouchPhasesOverFrames) {
  InputState in;
  // Searches by finger id because a touch's slot can change once an ended one is dropped; -1 means
  // the id is not listed.
  auto phase = [&](int id) {
    for (int i = 0; i < in.touchCount; ++i)
      if (in.touches[i].id == id) return static_cast<int>(in.touches[i].phase);
    return -1;
  };
  in.beginFrame();
  in.touchDown(0, Vec2(100, 200));
  EXPECT_EQ(phase(0), static_cast<int>(TouchPhase::Began));
  in.beginFrame();
  in.touchDown(0, Vec2(100, 200));
  EXPECT_EQ(phase(0), static_cast<int>(TouchPhase::Stationary));
  in.beginFrame();
  in.touchDown(0, Vec2(120, 200));
  in.touchDown(1, Vec2(5, 5));
  EXPECT_EQ(phase(0), static_cast<int>(TouchPhase::Moved));
  EXPECT_EQ(phase(1), static_cast<int>(TouchPhase::Began));
  EXPECT_EQ(in.touches[0].position, Vec2(120, 200));
  in.beginFrame();
  // With no new report, beginFrame() alone turns Moved into Stationary.
  EXPECT_EQ(phase(0), static_cast<int>(TouchPhase::Stationary));
  in.touchUp(0);
  EXPECT_EQ(phase(0), static_cast<int>(TouchPhase::Ended));
  EXPECT_EQ(in.touchCount, 2);
  in.beginFrame();
  EXPECT_EQ(phase(0), -1);  // reported ended for one frame, then gone
  EXPECT_EQ(phase(1), static_cast<int>(TouchPhase::Stationary));
  EXPECT_EQ(in.touchCount, 1);
  // The same finger id down again starts a new touch.
  in.touchDown(0, Vec2(1, 1));
  EXPECT_EQ(phase(0), static_cast<int>(TouchPhase::Began));
  // No more than the maximum.
  for (int id = 10; id < 30; ++id) in.touchDown(id, Vec2(0.0f));
  // Two live touches plus twenty new ids would make 22, so the surplus is dropped.
  EXPECT_EQ(in.touchCount, InputState::kMaxTouches);
}

TEST(InputTest, TheLoopHandsTheHookTheFrameInput) {
  auto eng = testsupport::makeEngine(60);
  int frame = 0;
  std::vector<int> phases;
  eng->inputHook = [&](InputState& in) {
    ++frame;
    // The comparison counts as 0 or 1, so x is 0, 0, then 10 in frames 1 to 3: Began, Stationary,
    // Moved.
    if (frame <= 3) in.touchDown(7, Vec2(10.0f * (frame == 3), 0));
    if (frame == 4) in.touchUp(7);
    phases.push_back(in.touchCount ? static_cast<int>(in.touches[0].phase) : -1);
  };
  for (int i = 0; i < 5; ++i) eng->frame();
  EXPECT_EQ(phases, (std::vector<int>{static_cast<int>(TouchPhase::Began), static_cast<int>(TouchPhase::Stationary),
                                      static_cast<int>(TouchPhase::Moved), static_cast<int>(TouchPhase::Ended), -1}));
  // The hook sets neither value, so both come from the engine.
  EXPECT_EQ(eng->input().screenWidth, 960);
  EXPECT_EQ(eng->input().platform, PlatformKind::Headless);
}

}  // namespace
