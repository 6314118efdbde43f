/*
 * Lays out the list windows by plain arithmetic from the header's constants and creates the nodes
 * through the canvas builder. A window starts with its panel, since rows read the panel's height
 * to find their place; rows then create the pages they need, and captions, toggles and buttons
 * read the row's size to place themselves inside it. No state is kept here: pages are found again
 * by name among the panel's children.
 */
#include "game/scenes/window_rows.h"

#include <string>

#include "engine/ui/widgets.h"
#include "game/art/ui_sprites.h"
#include "game/ui/page_switch.h"

namespace scenes {

namespace sp = ui_sprites;
using engine::GameObject;
using engine::Vec2;

// Captions of the rows: larger than the least readable size, smaller than the title.
constexpr float kRowCaptionSize = 32.0f;
// Also the width the caption keeps free, and equal to the default width of a row button, so both
// kinds of control line up.
constexpr float kToggleWidth = 170.0f;

// Asking for page 2 first makes pages 0 and 1 if they are missing; the recursion ends because each
// call asks only for lower numbers.
GameObject* listPage(CanvasBuilder& b, GameObject* panel, int page) {
  const std::string name = PageSwitch::pageName(page);
  if (GameObject* p = panel->child(name)) return p;
  // Pages are made in order: the switch finds them by number.
  for (int i = 0; i < page; ++i) listPage(b, panel, i);
  return b.layer(panel, name, page == 0);
}

GameObject* listBlock(CanvasBuilder& b, GameObject* panel, std::string_view name, RowSlot slot, int rows) {
  GameObject* page = listPage(b, panel, slot.page);
  // The last row has no gap under it: three rows give 3 * 98 - 14 = 280.
  const float h = static_cast<float>(rows) * kRowPitch - kTargetGap;
  const float x = kListInset + kColumnWidth * 0.5f + static_cast<float>(slot.column) * (kColumnWidth + kTargetGap);
  // The node is placed by its centre: row 0 of a 660 high panel sits at 524 - 42 = 482, row 4 at
  // 90.
  const float y = kBandBottom - h * 0.5f - static_cast<float>(slot.row) * kRowPitch;
  // Rows hang from the band: measured from the panel's top.
  const float top = panel->getComponent<engine::Widget>()->rect.sizeDelta.y - kListPanelHeight;
  return b.node(page, name, Vec2(x, y + top), Vec2(kColumnWidth, h));
}

GameObject* listRow(CanvasBuilder& b, GameObject* panel, std::string_view name, RowSlot slot) {
  return listBlock(b, panel, name, slot, 1);
}

GameObject* listPanel(CanvasBuilder& b, GameObject* win, std::string_view title, float height) {
  const Vec2 size(kListPanelWidth, height);
  GameObject* panel = b.node(win, "Panel", Vec2(0.0f), size, kMiddle);
  b.sprite(panel, sp::kPanel, true);
  const float bandY = size.y - kListInset - kBandButton * 0.5f;
  b.button(panel, "BackBtn", sp::kBtnRed, Vec2(kListInset + kBandButton * 0.5f, bandY), Vec2(kBandButton), sp::kIconBack);
  // Between the band's buttons.
  b.label(panel, "Title", title, Vec2(size.x * 0.5f, bandY), Vec2(size.x - 2.0f * (kListInset + 150.0f + kTargetGap), 80),
          56, kGold);
  // The title leaves this same 150 free on both sides to stay centred, so change both together.
  const Vec2 pageSize(150.0f, kBandButton);
  GameObject* page = b.button(panel, "PageBtn", sp::kBtnBlue, Vec2(size.x - kListInset - pageSize.x * 0.5f, bandY), pageSize);
  b.image(page, "Icon", sp::kIconRight, Vec2(pageSize.x - 40.0f, pageSize.y * 0.5f + 3.0f), Vec2(48));
  b.label(page, "PageNumber", "1/1", Vec2(54.0f, pageSize.y * 0.5f + 3.0f), Vec2(80, 50), 32);
  page->setActive(false);
  panel->addComponent<PageSwitch>();
  return panel;
}

engine::Label* rowCaption(CanvasBuilder& b, GameObject* row, std::string_view text) {
  const Vec2 size = row->getComponent<engine::Widget>()->rect.sizeDelta;
  // In a 379 wide row this leaves 187; a control wider than the toggle would run into the caption.
  const float w = size.x - kToggleWidth - kTargetGap - 8.0f;
  return b.label(row, std::string(row->name) + "Caption", text, Vec2(8.0f + w * 0.5f, size.y * 0.5f + 2.0f),
                 Vec2(w, size.y), kRowCaptionSize, kInk, engine::HAlign::Left);
}

void rowToggle(CanvasBuilder& b, GameObject* row, std::string_view onName, std::string_view offName,
               std::string_view icon) {
  const Vec2 size = row->getComponent<engine::Widget>()->rect.sizeDelta;
  const Vec2 pos(size.x - kToggleWidth * 0.5f, size.y * 0.5f), bsize(kToggleWidth, size.y);
  b.button(row, onName, sp::kBtnGreen, pos, bsize, icon, "ON", 36);
  GameObject* off = b.button(row, offName, sp::kBtnGrey, pos, bsize, icon, "OFF", 36);
  // The strike over the icon says "off" at a glance.
  GameObject* i = off->child("Icon");
  const engine::Widget* iw = i->getComponent<engine::Widget>();
  // Takes the icon's own position and size, so the strike follows the icon if the button's layout
  // changes.
  b.image(off, "Off", sp::kIconOff, iw->rect.anchoredPosition, iw->rect.sizeDelta);
  // Both buttons fill the same place, so only one may be active; a new row shows "on".
  off->setActive(false);
}

GameObject* rowButton(CanvasBuilder& b, GameObject* row, std::string_view name, std::string_view style,
                      std::string_view icon, std::string_view caption, float width) {
  const Vec2 size = row->getComponent<engine::Widget>()->rect.sizeDelta;
  return b.button(row, name, style, Vec2(size.x - width * 0.5f, size.y * 0.5f), Vec2(width, size.y), icon, caption, 36);
}

}  // namespace scenes
