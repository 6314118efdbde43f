// The replay's controls: built in one place, bottom left, phone-sized.
#include "game/replay/replay_bar.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/scenes/canvas_builder.h"

namespace replay {

namespace {
constexpr int kSortOrder = 900;  // over the race's canvas, under the host's overlay
constexpr float kMarkWidth = 168.0f;

void setLabel(engine::GameObject* o, const std::string& text) {
  if (!o) return;
  // An object without a label is passed over, and an unchanged text is not assigned again.
  if (auto* l = o->getComponent<engine::Label>(); l && l->text != text) l->text = text;
}
}  // namespace

engine::GameObject* ReplayBar::build(engine::World& world, const Handlers& on) {
  using engine::Vec2;
  namespace sp = ui_sprites;
  scenes::CanvasBuilder b(world);
  engine::GameObject* root = world.create(kRootName, nullptr);
  root->addComponent<engine::Canvas>()->sortOrder = kSortOrder;
  const float edge = std::max(kEdge, scenes::kSafeMargin);
  const float rowY = kBottom + kTarget * 0.5f;
  // Gives the centre of button i, counted from the left. With the edge at 72 the three centres lie
  // at x = 116, 218 and 320, all at y = 58.
  auto place = [&](int i) { return Vec2(edge + kTarget * 0.5f + static_cast<float>(i) * (kTarget + kGap), rowY); };
  auto bind = [](engine::GameObject* o, const std::function<void()>& fn) {
    // An empty handler is not bound, since calling an empty std::function throws.
    if (auto* btn = o->getComponent<engine::Button>(); btn && fn) btn->onClick.push_back(fn);
  };
  engine::GameObject* pause = b.button(root, kPauseName, sp::kBtnBlue, place(0), Vec2(kTarget), {}, "II", 38.0f);
  b.pin(pause, scenes::kBottomLeft);
  bind(pause, on.pause);
  engine::GameObject* speed = b.button(root, kSpeedName, sp::kBtnOrange, place(1), Vec2(kTarget), {}, ">>", 36.0f);
  b.pin(speed, scenes::kBottomLeft);
  bind(speed, on.speed);
  engine::GameObject* leave = b.button(root, kLeaveName, sp::kBtnRed, place(2), Vec2(kTarget), sp::kIconBack);
  b.pin(leave, scenes::kBottomLeft);
  bind(leave, on.leave);
  // This is a centre too: half the mark's width in from the edge lines its left side up with the
  // first button, and y = 14 + 88 + 6 + 13 = 121 puts it above the row.
  const Vec2 markPos(edge + kMarkWidth * 0.5f, kBottom + kTarget + kTextGap + kTextHeight * 0.5f);
  engine::Label* mark = b.label(root, kMarkName, markText(false, 1, 0), markPos, Vec2(kMarkWidth, kTextHeight), kTextHeight,
                                scenes::kGold, engine::HAlign::Left);
  b.pin(&mark->gameObject(), scenes::kBottomLeft);
  return root;
}

std::string ReplayBar::markText(bool paused, int speed, int skipSpeed) {
  // Pausing hides both speeds, and a skip hides the chosen one: speed 2 with a skip at 8 reads
  // "SKIP x8", and without the skip "REPLAY x2".
  if (paused) return "PAUSED";
  if (skipSpeed > 0) return "SKIP x" + std::to_string(skipSpeed);
  return speed == 1 ? std::string("REPLAY") : "REPLAY x" + std::to_string(speed);
}

void ReplayBar::show(engine::GameObject* root, bool paused, int speed, int skipSpeed) {
  if (!root) return;
  // The parts are found by the names build gave them, so both must use the same constants.
  setLabel(root->findDeep(kMarkName), markText(paused, speed, skipSpeed));
  // The button shows what a press will do, not the present state. Its text is looked up below the
  // button itself, as "Text" is no name of its own.
  if (engine::GameObject* btn = root->findDeep(kPauseName)) setLabel(btn->findDeep("Text"), paused ? ">" : "II");
}

}  // namespace replay
