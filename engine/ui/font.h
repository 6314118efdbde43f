#pragma once
// The interface font: one TrueType file baked at a few pixel sizes into a single-channel
// glyph atlas. Labels pick the baked size nearest above the size they are drawn at and
// scale it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Characters beyond the font's built-in ranges (Latin and a few symbols) that the game's
// texts need, with a second font file to draw them from (a CJK font, say). Texts register
// their characters before the font is baked; a registration that adds new characters
// bumps the version, and the interface bakes its font again. Without the file, or for a
// character the file lacks, the text shows '?' as for any other missing character.
class FontFallback {
 public:
  static void setFile(std::string path);
  static const std::string& file();
  // Adds the characters of a UTF-8 text that the built-in ranges lack.
  static void require(std::string_view utf8);
  // Sorted, without repeats.
  static const std::vector<uint32_t>& codepoints();
  static uint64_t version();
  // Back to no file and no characters (tests).
  static void clear();
};

class Font {
 public:
  static constexpr int kSizeCount = 3;

  // Glyph quad relative to the pen on the baseline, in baked pixels, y down (as the
  // font rasteriser reports); uv corners in the atlas, rows top first.
  struct Glyph {
    Vec2 q0{0.0f}, q1{0.0f};
    Vec2 uv0{0.0f}, uv1{0.0f};
    float advance = 0.0f;
  };

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads and bakes the file, and the fallback's characters from the fallback file; false
  // (and the font stays empty) when the main file is missing or not a font. A missing or
  // broken fallback file only leaves its characters out.
  bool load(const std::string& path);
  // The fallback characters baked by the last load (those the fallback file has).
  int fallbackGlyphCount() const { return static_cast<int>(fallbackCps_.size()); }
  uint64_t fallbackVersion() const { return fallbackVersion_; }
  bool loaded() const { return loaded_; }

  // --- metrics of one baked size (pixels; ascent above, descent below the baseline) ---
  int pickSize(float pixelHeight) const;
  float bakedHeight(int size) const { return sizes_[size].height; }
  float ascent(int size) const { return sizes_[size].ascent; }
  float descent(int size) const { return sizes_[size].descent; }  // positive, below the baseline
  float lineGap(int size) const { return sizes_[size].lineGap; }
  // The glyph of a code point; '?' for one the atlas lacks.
  const Glyph& glyph(int size, uint32_t codepoint) const;

  // --- the atlas: one byte of coverage per texel, row 0 at the top ---
  int atlasWidth() const { return atlasW_; }
  int atlasHeight() const { return atlasH_; }
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  // Frees the atlas pixels once the GPU holds them; metrics and glyphs stay. The next
  // load() bakes them again.
  void releaseAtlasPixels() {
    atlas_.clear();
    atlas_.shrink_to_fit();
  }

  // Decodes one UTF-8 code point at s[i] and advances i; malformed bytes give U+FFFD.
  static uint32_t nextCodepoint(std::string_view s, size_t& i);
  // Whether the code point is in the font's own ranges (the others come from the fallback).
  static bool builtIn(uint32_t cp) { return builtinSlot(cp) >= 0; }

 private:
  struct Size {
    float height = 0.0f, ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;
    std::vector<Glyph> glyphs;
  };
  int glyphSlot(uint32_t cp) const;
  static int builtinSlot(uint32_t cp);
  bool loaded_ = false;
  std::vector<uint32_t> fallbackCps_;  // sorted; glyph slots follow the built-in ones
  uint64_t fallbackVersion_ = 0;
  Size sizes_[kSizeCount];
  int atlasW_ = 0, atlasH_ = 0;
  std::vector<uint8_t> atlas_;
};

}  // namespace engine
