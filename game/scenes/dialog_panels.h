#pragma once
// The dialog panels the hall and the race both show: the rate dialog's panel (title,
// stars, the two texts "E" and "C", "CancelBtn" and "ConfirmBtn") and the video notice's
// panel ("Icon", "Text"). The texts ask for a rating in the store and name the gift; they
// never ask for a particular rating in exchange for it.
namespace engine {
class GameObject;
}  // namespace engine

namespace scenes {

class CanvasBuilder;

inline constexpr float kRatePanelWidth = 760.0f, kRatePanelHeight = 520.0f;
inline constexpr float kAdPanelWidth = 560.0f, kAdPanelHeight = 300.0f;

inline constexpr const char* kRateTextE = "Enjoying Highway?\nRate it in the store!\nA gift of 10000 coins is yours.";
inline constexpr const char* kRateTextHallC = "Like Highway?\nTell us in the store!\nA gift of 10000 coins is yours.";
// The race's second text, in Chinese.
inline constexpr const char* kRateTextRaceC =
    "\xE5\x96\x9C\xE6\xAC\xA2 Highway \xE5\x90\x97\xEF\xBC\x9F\n"
    "\xE5\x8E\xBB\xE5\xBA\x94\xE7\x94\xA8\xE5\x95\x86\xE5\xBA\x97\xE8\xAF\x84\xE4\xBB\xB7\xE4\xB8\x80\xE4\xB8\x8B\xE5\x90\xA7\xEF\xBC\x81\n"
    "\xE9\x80\x81\xE4\xBD\xA0 10000 \xE9\x87\x91\xE5\xB8\x81\xE7\xA4\xBC\xE7\x89\xA9\xEF\xBC\x81";

// Fills a rate dialog's panel (kRatePanelWidth x kRatePanelHeight).
void buildRatePanel(CanvasBuilder& b, engine::GameObject* panel, const char* textE, const char* textC);
// Fills the video notice's panel (kAdPanelWidth x kAdPanelHeight).
void buildAdNoticePanel(CanvasBuilder& b, engine::GameObject* panel);

}  // namespace scenes
