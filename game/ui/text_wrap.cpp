/*
 * Fills lines greedily: a word joins the current line while the probe label measures the result
 * within the width, otherwise it starts the next line, and newlines already in the text are kept.
 */
#include "game/ui/text_wrap.h"

#include <algorithm>

#include "engine/ui/text_measure.h"
#include "engine/ui/widgets.h"

std::string wrapToWidth(const engine::Label& style, std::string_view text, float width) {
  // A stand-in of the same size and outline, measuring each candidate line.
  engine::Label probe;
  probe.fontSize = style.fontSize;
  probe.outline = style.outline;
  probe.outlineWidth = style.outlineWidth;
  auto fits = [&](const std::string& line) {
    probe.text = line;
    return engine::labelTextWidth(probe) <= width;
  };
  std::string out, line;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::string word(text.substr(at, end - at));
    const std::string longer = line.empty() ? word : line + " " + word;
    if (line.empty() || fits(longer)) {
      line = longer;
    } else {
      out += line + "\n";
      line = word;
    }
    if (end < text.size() && text[end] == '\n') {
      out += line + "\n";
      line.clear();
    }
    // At the end of the text this gives size + 1, which ends the loop.
    at = end + 1;
  }
  return out + line;
}
