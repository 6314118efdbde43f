#pragma once
// The width of a label's text as the interface draws it (glyph advances of the baked font
// at the label's size, outline included), for layout tests that check text against frames.
#include "engine/ui/font.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/widgets.h"

namespace testsupport {

// The widest line of the label, in canvas units.
inline float textWidth(engine::Font& font, const engine::Label& l) { return engine::labelTextWidth(font, l); }

}  // namespace testsupport
