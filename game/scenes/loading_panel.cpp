/*
 * Lays out the loading picture as a column of children pinned to the middle of the parent, from
 * the title down to the optional tip. It keeps no pointers and animates nothing: the loading scene
 * looks up "Rotate" and "ProgressFront" by name, so renaming either here leaves the ring or the
 * bar undriven there.
 */
#include "game/scenes/loading_panel.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/scenes/canvas_builder.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec4;
namespace sp = ui_sprites;

const Vec4 kTipInk{0.85f, 0.9f, 1.0f, 1.0f};

}  // namespace

void buildLoadingPanel(engine::World& w, GameObject* parent, bool withTip) {
  CanvasBuilder b(w);
  // A column down the middle of the picture, whatever its width.
  auto mid = [&](GameObject* o) { return b.pin(o, kMiddle); };
  engine::Label* title = b.label(parent, "Title", "HIGHWAY", Vec2(0, 214), Vec2(700, 120), 104, kGold);
  title->outlineWidth = 5.0f;
  mid(&title->gameObject());
  mid(b.image(parent, "Rotate", sp::kLoadingRing, Vec2(0, 50), Vec2(160)));
  mid(&b.label(parent, "LoadingText", "LOADING...", Vec2(0, -82), Vec2(500, 56), 44, kInk)->gameObject());
  mid(b.image(parent, "ProgressBack", sp::kBarBack, Vec2(0, -150), Vec2(560, 48), Vec4(1.0f), true));
  // Shares the trough's centre but is 20 narrower and 16 lower, which leaves a rim of 10 at each
  // end and 8 above and below.
  engine::Sprite* front = b.sprite(mid(b.node(parent, "ProgressFront", Vec2(0, -150), Vec2(540, 32))), sp::kBarFill);
  front->fillMethod = engine::FillMethod::Horizontal;
  front->fillAmount = 0.0f;
  if (withTip) mid(&b.label(parent, "Tip", kLoadingTip, Vec2(0, -268), Vec2(kNarrowCanvas - 2 * kSafeMargin, 80), 28, kTipInk)->gameObject());
}

}  // namespace scenes
