// The rate dialog's and the video notice's panels, shared by the hall and the race.
#include "game/scenes/dialog_panels.h"

#include <string>

#include "game/art/ui_sprites.h"
#include "game/scenes/canvas_builder.h"

namespace scenes {

namespace sp = ui_sprites;
using engine::Vec2;

// Positions count from the panel's bottom-left corner and assume its width is kRatePanelWidth:
// with mid at 380, the stars' centres run from 196 to 564 in steps of 92.
void buildRatePanel(CanvasBuilder& b, engine::GameObject* panel, const char* textE, const char* textC) {
  const float mid = kRatePanelWidth * 0.5f;
  b.label(panel, "Title", "RATE US", Vec2(mid, 448), Vec2(500, 76), 60, kGold);
  for (int i = 0; i < 5; ++i)
    b.image(panel, "Star" + std::to_string(i), sp::kIconStar, Vec2(mid + (static_cast<float>(i) - 2.0f) * 92.0f, 366),
            Vec2(76), kGold);
  b.label(panel, "E", textE, Vec2(mid, 236), Vec2(680, 130), 34);
  // Shares its place with "E", so it starts hidden; showing both would print one text over the
  // other.
  b.label(panel, "C", textC, Vec2(mid, 236), Vec2(680, 130), 34)->gameObject().setActive(false);
  b.button(panel, "CancelBtn", sp::kBtnGrey, Vec2(mid - 170, 84), Vec2(260, 96), {}, "LATER", 42);
  b.button(panel, "ConfirmBtn", sp::kBtnGreen, Vec2(mid + 170, 84), Vec2(260, 96), sp::kIconStar, "RATE", 42);
}

// Centres both items on kAdPanelWidth, so the panel passed in must have that width.
void buildAdNoticePanel(CanvasBuilder& b, engine::GameObject* panel) {
  b.image(panel, "Icon", sp::kIconVideo, Vec2(kAdPanelWidth * 0.5f, 196), Vec2(100), kGold);
  b.label(panel, "Text", "Loading the video...", Vec2(kAdPanelWidth * 0.5f, 90), Vec2(520, 60), 40);
}

}  // namespace scenes
