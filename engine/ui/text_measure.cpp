/*
 * Measures the widest line of a label in canvas units by summing scaled glyph advances, with one
 * routine behind both public calls. The first call uses the font it is given. The second loads a
 * font once and passes the label's font size as the width of characters that are not built in.
 */
#include "engine/ui/text_measure.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "engine/ui/font.h"
#include "engine/ui/widgets.h"

namespace engine {

namespace {

// The widest line; `fallbackWidth` > 0 stands in for every character beyond the font's
// own ranges.
float widest(const Font& font, const Label& l, float fallbackWidth) {
  if (!font.loaded() || l.text.empty() || l.fontSize <= 0.0f) return 0.0f;
  const int size = font.pickSize(l.fontSize);
  const float k = l.fontSize / font.bakedHeight(size);
  float best = 0.0f;
  size_t start = 0;
  // With <= a text such as "ab\n" gets a last pass over an empty line, then start becomes 4 and
  // the loop ends.
  while (start <= l.text.size()) {
    const size_t end = std::min(l.text.find('\n', start), l.text.size());
    const std::string_view line(l.text.data() + start, end - start);
    float w = 0.0f;
    for (size_t i = 0; i < line.size();) {
      const uint32_t cp = Font::nextCodepoint(line, i);
      w += fallbackWidth > 0.0f && !Font::builtIn(cp) ? fallbackWidth : font.glyph(size, cp).advance * k;
    }
    best = std::max(best, w);
    start = end + 1;
  }
  return best + 2.0f * (l.outline ? l.outlineWidth : 0.0f);
}

}  // namespace

float labelTextWidth(const Font& font, const Label& l) { return widest(font, l, 0.0f); }

float labelTextWidth(const Label& l) {
  // The file the interface draws with.
  static const std::unique_ptr<Font> font = [] {
    auto f = std::make_unique<Font>();
    f->load(HIGHWAY_FONT_DIR "/DejaVuSans-Bold.ttf");
    return f;
  }();
  return widest(*font, l, l.fontSize);
}

}  // namespace engine
