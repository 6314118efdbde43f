#pragma once
// The width of a label's text as the interface draws it (glyph advances of the baked font
// at the label's size, outline included), for layout tests that check text against frames.
#include <algorithm>
#include <string_view>

#include "engine/ui/font.h"
#include "engine/ui/widgets.h"

namespace testsupport {

// The widest line of the label, in canvas units.
inline float textWidth(engine::Font& font, const engine::Label& l) {
  const int size = font.pickSize(l.fontSize);
  const float k = l.fontSize / font.bakedHeight(size);
  float widest = 0.0f;
  size_t start = 0;
  while (start <= l.text.size()) {
    const size_t end = std::min(l.text.find('\n', start), l.text.size());
    const std::string_view line(l.text.data() + start, end - start);
    float w = 0.0f;
    for (size_t i = 0; i < line.size();) w += font.glyph(size, engine::Font::nextCodepoint(line, i)).advance * k;
    widest = std::max(widest, w + 2.0f * (l.outline ? l.outlineWidth : 0.0f));
    start = end + 1;
  }
  return widest;
}

}  // namespace testsupport
