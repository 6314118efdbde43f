#include "game/scenes/control_settings_rows.h"

#include "engine/scene/game_object.h"
#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/scenes/canvas_builder.h"
#include "game/scenes/loading_panel.h"
#include "game/scenes/window_rows.h"
#include "game/ui/hall/control_settings_panel.h"

namespace scenes {

namespace {
using engine::GameObject;
using engine::Vec2;
namespace sp = ui_sprites;

constexpr float kCaptionSize = 32.0f;
constexpr float kHintSize = 26.0f;
const engine::Vec4 kHintInk{0.8f, 0.87f, 1.0f, 1.0f};

void toggleRow(CanvasBuilder& b, GameObject* panel, const char* row, RowSlot slot, const char* caption, const char* on,
               const char* off, std::string_view icon) {
  GameObject* r = listRow(b, panel, row, slot);
  rowCaption(b, r, caption);
  rowToggle(b, r, on, off, icon);
}
}  // namespace

void buildControlSettingsRows(CanvasBuilder& b, GameObject* settingsWindow, GameObject* panel) {
  toggleRow(b, panel, "LeftHandRow", {0, 0, 3}, "LEFT HAND", "LeftHandBtn", "LeftHandEnableBtn", sp::kIconShield);
  toggleRow(b, panel, "ResumeCountRow", {0, 0, 4}, "COUNTDOWN", "ResumeCountBtn", "ResumeCountEnableBtn", sp::kIconPlay);
  // The longest caption: a size smaller keeps it clear of its switch.
  panel->findDeep("ResumeCountRowCaption")->getComponent<engine::Label>()->fontSize = 28.0f;
  // Under the steering tiles: the arrows (and keys, and the screen halves) then move the
  // car one lane a tap.
  toggleRow(b, panel, "LaneTapsRow", {0, 1, 3}, "LANE TAPS", "LaneTapsBtn", "LaneTapsEnableBtn", sp::kIconArrows);

  // Tilt sensitivity: less, the step (1 to 5), more.
  GameObject* sens = listRow(b, panel, "TiltSensitivityRow", {1, 0, 0});
  const float w = kColumnWidth, h = kRowHeight;
  const float readout = 56.0f, inner = 8.0f;
  const float moreX = w - kMinTarget * 0.5f, stepX = w - kMinTarget - inner - readout * 0.5f;
  const float lessX = w - kMinTarget - 2.0f * inner - readout - kMinTarget * 0.5f;
  const float captionW = lessX - kMinTarget * 0.5f - kTargetGap - 8.0f;
  b.label(sens, "TiltSensitivityCaption", "TILT", Vec2(8.0f + captionW * 0.5f, h * 0.5f + 2.0f), Vec2(captionW, h),
          kCaptionSize, kInk, engine::HAlign::Left);
  b.button(sens, "TiltLessBtn", sp::kBtnBlue, Vec2(lessX, h * 0.5f), Vec2(kMinTarget), {}, "-", 48);
  b.label(sens, "TiltSensitivity", "3", Vec2(stepX, h * 0.5f + 2.0f), Vec2(readout, h), 40, kGold);
  b.button(sens, "TiltMoreBtn", sp::kBtnBlue, Vec2(moreX, h * 0.5f), Vec2(kMinTarget), {}, "+", 48);

  // The level: the hint over two lines, what is stored now, and the button that stores it.
  GameObject* level = listBlock(b, panel, "TiltLevelRow", {1, 0, 1}, 2);
  const float bh = 2.0f * kRowPitch - kTargetGap;
  b.label(level, "TiltLevelHint", "Hold the phone as you like\nto play and tap SET", Vec2(w * 0.5f, bh - 36.0f),
          Vec2(w - 16.0f, 64.0f), kHintSize, kHintInk, engine::HAlign::Left);
  const float setW = 120.0f;
  const float readW = w - setW - kTargetGap - 8.0f;
  b.label(level, "TiltNeutral", "NOW: FLAT", Vec2(8.0f + readW * 0.5f, h * 0.5f + 2.0f), Vec2(readW, h), 26, kInk,
          engine::HAlign::Left);
  b.button(level, "TiltCalibrateBtn", sp::kBtnGreen, Vec2(w - setW * 0.5f, h * 0.5f), Vec2(setW, h), {}, "SET", 40);

  // On the canvas, which is active from the start: the rows work as soon as the window opens.
  auto* driver = (settingsWindow->parent() ? settingsWindow->parent() : settingsWindow)->addComponent<ControlSettingsPanel>();
  driver->plainTip = kLoadingTip;
}

}  // namespace scenes
