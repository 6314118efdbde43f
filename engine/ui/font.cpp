/*
 * Bakes a TrueType font at three pixel heights into one single-channel atlas and answers glyph
 * lookups from the result. Characters outside the built-in ranges collect in process-wide state
 * behind a mutex; load() reads that state once, packs the characters the second font has, and
 * remembers the version it saw, so a later change shows as a differing version. One slot numbering
 * ties everything together: ASCII, Latin-1, the extras, then the fallback characters in sorted
 * order. Packing, the per-size glyph tables and glyph() all index by it, so a change to one range
 * must reach them all.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

// The rasteriser's functions stay private to this file, so no other part of the program
// can collide with them.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

namespace {

// Must stay ascending: pickSize() returns the first height that is large enough.
constexpr float kBakeHeights[Font::kSizeCount] = {22.0f, 44.0f, 88.0f};

// Code points beyond ASCII and Latin-1 that the game's texts may use.
constexpr int kExtras[] = {
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122,
    0x2190, 0x2191, 0x2192, 0x2193, 0x221E, 0x2605, 0x2606, 0x2665, 0x2713, 0x2715,
};
constexpr int kExtraCount = static_cast<int>(sizeof kExtras / sizeof kExtras[0]);
constexpr int kAsciiCount = 95;   // 32..126
constexpr int kLatinCount = 96;   // 160..255
// 95 + 96 + 20 = 211 built-in slots, so the first fallback character gets slot 211.
constexpr int kGlyphCount = kAsciiCount + kLatinCount + kExtraCount;

struct FallbackState {
  std::mutex mutex;
  std::string file;
  std::vector<uint32_t> cps;
  uint64_t version = 0;
};
// Built on first use, so texts may register characters even during static initialisation.
FallbackState& fallback() {
  static FallbackState s;
  return s;
}

// The code point of a built-in glyph slot (Font::builtinSlot the other way round).
int builtinCodepoint(int slot) {
  if (slot < kAsciiCount) return 32 + slot;
  if (slot < kAsciiCount + kLatinCount) return 160 + slot - kAsciiCount;
  return kExtras[slot - kAsciiCount - kLatinCount];
}

bool readFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // 12 bytes is the length of a TrueType file's leading table header; anything shorter cannot be a
  // font.
  return out.size() >= 12;
}

}  // namespace

void FontFallback::setFile(std::string path) {
  auto& f = fallback();
  std::lock_guard lock(f.mutex);
  // Setting the same path again leaves the version alone and so causes no new bake.
  if (f.file == path) return;
  f.file = std::move(path);
  ++f.version;
}

const std::string& FontFallback::file() { return fallback().file; }

void FontFallback::require(std::string_view utf8) {
  auto& f = fallback();
  std::lock_guard lock(f.mutex);
  bool added = false;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = Font::nextCodepoint(utf8, i);
    // Neither needs a fallback glyph: glyph() draws control characters as a space, and U+FFFD
    // stands for malformed bytes.
    if (cp < 32 || cp == 0xFFFD) continue;
    // Characters the main font bakes anyway need no fallback.
    bool builtin = (cp <= 126) || (cp >= 160 && cp <= 255);
    for (int e : kExtras) builtin = builtin || static_cast<uint32_t>(e) == cp;
    if (builtin) continue;
    auto at = std::lower_bound(f.cps.begin(), f.cps.end(), cp);
    if (at != f.cps.end() && *at == cp) continue;
    // Inserting at the lower bound keeps the list sorted and free of repeats, which the binary
    // search in glyphSlot() depends on.
    f.cps.insert(at, cp);
    added = true;
  }
  if (added) ++f.version;
}

const std::vector<uint32_t>& FontFallback::codepoints() { return fallback().cps; }
uint64_t FontFallback::version() { return fallback().version; }

void FontFallback::clear() {
  auto& f = fallback();
  std::lock_guard lock(f.mutex);
  f.file.clear();
  f.cps.clear();
  // Counts on rather than returning to 0, so a font baked earlier still sees a difference.
  ++f.version;
}

Font::Font() = default;
Font::~Font() = default;

int Font::builtinSlot(uint32_t cp) {
  if (cp >= 32 && cp <= 126) return static_cast<int>(cp - 32);
  // For example U+00E9 (233) gets slot 95 + 73 = 168.
  if (cp >= 160 && cp <= 255) return kAsciiCount + static_cast<int>(cp - 160);
  for (int i = 0; i < kExtraCount; ++i)
    if (static_cast<uint32_t>(kExtras[i]) == cp) return kAsciiCount + kLatinCount + i;
  return -1;
}

int Font::glyphSlot(uint32_t cp) const {
  const int slot = builtinSlot(cp);
  if (slot >= 0 || fallbackCps_.empty()) return slot;
  auto at = std::lower_bound(fallbackCps_.begin(), fallbackCps_.end(), cp);
  if (at == fallbackCps_.end() || *at != cp) return -1;
  return kGlyphCount + static_cast<int>(at - fallbackCps_.begin());
}

uint32_t Font::nextCodepoint(std::string_view s, size_t& i) {
  uint8_t b = static_cast<uint8_t>(s[i]);
  if (b < 0x80) { ++i; return b; }
  int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  // A stray continuation byte or a sequence cut off by the end of the text uses up one byte only;
  // decoding resumes at the next.
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) { ++i; return 0xFFFD; }
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. E2 82 AC
  // gives 2, then 0x82, then 0x20AC.
  uint32_t cp = b & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint8_t c = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
    // Stops on the offending byte without consuming it, since it may start a character of its own.
    // k is at least 1, so i still advances.
    if ((c & 0xC0) != 0x80) { i += static_cast<size_t>(k); return 0xFFFD; }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

bool Font::load(const std::string& path) {
  loaded_ = false;
  fallbackCps_.clear();
  std::vector<unsigned char> ttf;
  if (!readFile(path, ttf)) return false;
  int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
  stbtt_fontinfo info;
  if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) return false;

  // The fallback font and the characters of the texts that need it, those it has.
  std::vector<unsigned char> ttf2;
  stbtt_fontinfo info2;
  int offset2 = -1;
  std::vector<int> extra2;
  {
    auto& f = fallback();
    std::lock_guard lock(f.mutex);
    // Taken under the same lock as the character list, so a registration made after this bake
    // always leaves a newer version behind.
    fallbackVersion_ = f.version;
    if (!f.cps.empty() && !f.file.empty() && readFile(f.file, ttf2)) {
      offset2 = stbtt_GetFontOffsetForIndex(ttf2.data(), 0);
      if (offset2 >= 0 && stbtt_InitFont(&info2, ttf2.data(), offset2)) {
        // Filtering in list order keeps extra2 sorted, as fallbackCps_ must be.
        for (uint32_t cp : f.cps)
          if (stbtt_FindGlyphIndex(&info2, static_cast<int>(cp)) != 0) extra2.push_back(static_cast<int>(cp));
      } else {
        offset2 = -1;
      }
    }
  }
  const int count2 = static_cast<int>(extra2.size());
  const int total = kGlyphCount + count2;

  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);

  // One block of `total` entries per size: with no fallback characters, 'A' (slot 33) at size 1 is
  // entry 211 + 33 = 244.
  std::vector<stbtt_packedchar> packed(static_cast<size_t>(total) * kSizeCount);
  // Tries squares of 1024, 2048 and 4096 texels until every glyph fits; if the largest is too
  // small the load fails.
  for (int w = 1024; w <= 4096; w *= 2) {
    int h = w;
    std::vector<uint8_t> pixels(size_t(w) * h, 0);
    stbtt_pack_context pc;
    // The one texel of padding keeps neighbouring glyphs from bleeding into each other when the
    // atlas is sampled with filtering.
    if (!stbtt_PackBegin(&pc, pixels.data(), w, h, 0, 1, nullptr)) return false;
    stbtt_pack_range ranges[kSizeCount * 3];
    stbtt_pack_range ranges2[kSizeCount];
    for (int s = 0; s < kSizeCount; ++s) {
      stbtt_packedchar* base = packed.data() + size_t(s) * total;
      ranges[s * 3 + 0] = stbtt_pack_range{kBakeHeights[s], 32, nullptr, kAsciiCount, base, 0, 0};
      ranges[s * 3 + 1] = stbtt_pack_range{kBakeHeights[s], 160, nullptr, kLatinCount, base + kAsciiCount, 0, 0};
      ranges[s * 3 + 2] = stbtt_pack_range{kBakeHeights[s], 0, const_cast<int*>(kExtras), kExtraCount,
                                           base + kAsciiCount + kLatinCount, 0, 0};
      ranges2[s] = stbtt_pack_range{kBakeHeights[s], 0, extra2.data(), count2, base + kGlyphCount, 0, 0};
    }
    int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, kSizeCount * 3);
    // Packs into the space the main font left. Without fallback characters ttf2 may be empty, so
    // the call is skipped.
    if (ok && count2 > 0) ok = stbtt_PackFontRanges(&pc, ttf2.data(), 0, ranges2, kSizeCount);
    stbtt_PackEnd(&pc);
    if (!ok) continue;
    // Only the rows the glyphs use: the GPU keeps a copy of the atlas.
    int used = 1;
    for (const stbtt_packedchar& c : packed) used = std::max(used, static_cast<int>(c.y1) + 1);
    h = std::min(h, used);
    // Rows are stored top first, so shortening the buffer drops only unused rows at the bottom.
    // The quads below must use this trimmed h, or their v coordinates would be wrong.
    pixels.resize(size_t(w) * h);
    atlasW_ = w;
    atlasH_ = h;
    atlas_ = std::move(pixels);
    for (int s = 0; s < kSizeCount; ++s) {
      Size& sz = sizes_[s];
      float scale = stbtt_ScaleForPixelHeight(&info, kBakeHeights[s]);
      sz.height = kBakeHeights[s];
      sz.ascent = asc * scale;
      // The font reports descent as negative below the baseline; it is stored positive.
      sz.descent = -desc * scale;
      sz.lineGap = gap * scale;
      sz.glyphs.assign(static_cast<size_t>(total), Glyph{});
      for (int g = 0; g < total; ++g) {
        // The pen starts at zero for each glyph, so the x that stbtt_GetPackedQuad moves on is the
        // glyph's advance.
        float x = 0.0f, y = 0.0f;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed.data() + size_t(s) * total, w, h, g, &x, &y, &q, 0);
        Glyph& gl = sz.glyphs[size_t(g)];
        gl.q0 = Vec2(q.x0, q.y0);
        gl.q1 = Vec2(q.x1, q.y1);
        gl.uv0 = Vec2(q.s0, q.t0);
        gl.uv1 = Vec2(q.s1, q.t1);
        gl.advance = x;
      }
      // A built-in character the file lacks (a font cut down to the game's texts) shows
      // as '?', as any other missing character does, rather than the font's empty box.
      for (int g = 0; g < kGlyphCount; ++g)
        if (stbtt_FindGlyphIndex(&info, builtinCodepoint(g)) == 0) sz.glyphs[size_t(g)] = sz.glyphs['?' - 32];
    }
    // Filled only once packing has succeeded, in the order the slots after kGlyphCount were baked.
    for (int cp : extra2) fallbackCps_.push_back(static_cast<uint32_t>(cp));
    loaded_ = true;
    return true;
  }
  return false;
}

int Font::pickSize(float px) const {
  for (int s = 0; s < kSizeCount; ++s)
    if (kBakeHeights[s] >= px) return s;
  // Larger requests get the biggest bake, scaled up: 30 px picks 44, 100 px picks 88.
  return kSizeCount - 1;
}

const Font::Glyph& Font::glyph(int size, uint32_t cp) const {
  static const Glyph kNone{};
  const auto& g = sizes_[size].glyphs;
  if (g.empty()) return kNone;
  // Control characters (tabs, carriage returns) take the room of a space.
  int slot = glyphSlot(cp < 32 ? ' ' : cp);
  // '?' is a built-in slot, so this second lookup cannot fail.
  if (slot < 0) slot = glyphSlot('?');
  return g[static_cast<size_t>(slot)];
}

}  // namespace engine
