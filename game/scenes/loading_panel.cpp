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

void buildLoadingPanel(engine::World& w, GameObject* parent) {
  CanvasBuilder b(w);
  b.label(parent, "Title", "HIGHWAY", Vec2(360, 1090), Vec2(700, 130), 110, kGold)->outlineWidth = 5.0f;
  b.image(parent, "Rotate", sp::kLoadingRing, Vec2(360, 800), Vec2(190));
  b.label(parent, "LoadingText", "LOADING...", Vec2(360, 640), Vec2(500, 60), 48, kInk);
  b.image(parent, "ProgressBack", sp::kBarBack, Vec2(360, 560), Vec2(560, 52), Vec4(1.0f), true);
  engine::Sprite* front = b.sprite(b.node(parent, "ProgressFront", Vec2(360, 560), Vec2(540, 34)), sp::kBarFill);
  front->fillMethod = engine::FillMethod::Horizontal;
  front->fillAmount = 0.0f;
  b.label(parent, "Tip", kLoadingTip, Vec2(360, 160), Vec2(680, 100), 28, kTipInk);
}

}  // namespace scenes
