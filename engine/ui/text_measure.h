#pragma once
// How wide a label's text is drawn: the glyph advances of its widest line at the label's
// size, its outline on both sides included, in canvas units. For layouts that fit a text
// to what is beside it, and for checks that measure overflow.
namespace engine {

class Font;
class Label;

float labelTextWidth(const Font& font, const Label& label);
// The same with the interface's own font, read once on first use; 0 when the font file
// cannot be read (nothing is drawn then either). A character beyond the font's own ranges
// (drawn from the fallback font where a build has one, else as '?') counts one line
// height wide, at least what either draws: so the width is the same in every build.
float labelTextWidth(const Label& label);

}  // namespace engine
