#pragma once
// The hall's list windows (settings, records): a centred panel with a band along its top
// (the back button at the left, the title, the page button at the right) and, under it,
// pages of two columns of rows. A row is a node of one column's width and a touch
// target's height; whatever it holds is laid out inside it from its bottom-left corner.
// Rows one above the other, and the two columns, keep a gap between their targets.
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "game/scenes/canvas_builder.h"

namespace scenes {

// A touch target's least side and the least gap between two targets (48 and 8 points of
// a phone's guidance, at a 6.1-inch 2340x1080 phone's scale).
inline constexpr float kMinTarget = 84.0f, kTargetGap = 14.0f;

inline constexpr float kListPanelWidth = 840.0f, kListPanelHeight = 660.0f;
// The records window's panel: its five rows a column and a read-out under them.
inline constexpr float kRecordsPanelHeight = 708.0f;
inline constexpr int kRowsPerColumn = 5, kColumns = 2;
inline constexpr float kRowHeight = kMinTarget, kRowPitch = kRowHeight + kTargetGap;
// Inside the panel's frame (about 20 units) with a target gap more.
inline constexpr float kListInset = 34.0f;
inline constexpr float kColumnWidth = (kListPanelWidth - 2.0f * kListInset - kTargetGap) / kColumns;
// The band's buttons (back, page); rows start under the band, a target gap below it. A
// panel taller than kListPanelHeight has its extra height at the bottom, under the rows.
inline constexpr float kBandButton = 88.0f;
inline constexpr float kBandBottom = kListPanelHeight - kListInset - kBandButton - kTargetGap;

// Where a row goes: its page (0 is the one that opens), column (0 left) and row (0 top).
struct RowSlot {
  int page = 0;
  int column = 0;
  int row = 0;
};

// The page `page` of the list panel (made on first use, hidden but for the first).
engine::GameObject* listPage(CanvasBuilder& b, engine::GameObject* panel, int page);
// A row at its slot, named `name`, on its page.
engine::GameObject* listRow(CanvasBuilder& b, engine::GameObject* panel, std::string_view name, RowSlot slot);
// A block of `rows` rows' height (with the gaps between them) from its slot down.
engine::GameObject* listBlock(CanvasBuilder& b, engine::GameObject* panel, std::string_view name, RowSlot slot, int rows);
// The window's centred list panel with its band: back button "BackBtn", title "Title",
// the page button "PageBtn" with "PageNumber" (shown while there is more than one page)
// and the page switch on the panel.
engine::GameObject* listPanel(CanvasBuilder& b, engine::GameObject* win, std::string_view title,
                              float height = kListPanelHeight);

// Row contents: a caption at the left, and at the right an on/off pair (the "on" button
// and, in the same place, the "off" one with the strike over its icon), or one button.
engine::Label* rowCaption(CanvasBuilder& b, engine::GameObject* row, std::string_view text);
void rowToggle(CanvasBuilder& b, engine::GameObject* row, std::string_view onName, std::string_view offName,
               std::string_view icon);
engine::GameObject* rowButton(CanvasBuilder& b, engine::GameObject* row, std::string_view name, std::string_view style,
                              std::string_view icon, std::string_view caption, float width = 170.0f);

}  // namespace scenes
