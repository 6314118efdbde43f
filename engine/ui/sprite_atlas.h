#pragma once
// The procedural sprite atlas: game code registers named sprites with a painter (or raw
// pixels); the atlas paints them when first needed and packs them into a few RGBA8 pages
// that the interface pass draws from. Headless runs never paint anything.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// An RGBA8 image with straight (not premultiplied) alpha. Row 0 is the top row, and
// painters use pixel coordinates with y down, as image editors do.
struct SpriteBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  SpriteBitmap() = default;
  SpriteBitmap(int w, int h) : width(w > 0 ? w : 0), height(h > 0 ? h : 0), rgba(size_t(width) * height * 4, 0) {}
  uint8_t* at(int x, int y) { return rgba.data() + (size_t(y) * width + x) * 4; }
  const uint8_t* at(int x, int y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
  // Colour of one pixel, components 0..1.
  Vec4 pixel(int x, int y) const;
};

// Drawing helpers for painters. Colours are straight RGBA 0..1; shapes are anti-aliased
// over about one pixel and composited over what is there. Coordinates are pixels, y down;
// pixel (x, y) covers [x, x+1) x [y, y+1).
namespace paint {
void clear(SpriteBitmap& img, Vec4 color);
void rect(SpriteBitmap& img, Vec2 min, Vec2 max, Vec4 color);
void roundedRect(SpriteBitmap& img, Vec2 min, Vec2 max, float radius, Vec4 color);
// Top colour at min.y, bottom colour at max.y.
void roundedRectGradient(SpriteBitmap& img, Vec2 min, Vec2 max, float radius, Vec4 top, Vec4 bottom);
void roundedRectOutline(SpriteBitmap& img, Vec2 min, Vec2 max, float radius, float width, Vec4 color);
void circle(SpriteBitmap& img, Vec2 centre, float radius, Vec4 color);
void ring(SpriteBitmap& img, Vec2 centre, float outerRadius, float innerRadius, Vec4 color);
// A stroke with round caps.
void line(SpriteBitmap& img, Vec2 a, Vec2 b, float width, Vec4 color);
void triangle(SpriteBitmap& img, Vec2 a, Vec2 b, Vec2 c, Vec4 color);
// A convex or concave simple polygon (even-odd inside test).
void polygon(SpriteBitmap& img, const Vec2* points, int count, Vec4 color);
// A shaft from `from` to `to` with a triangular head at `to`.
void arrow(SpriteBitmap& img, Vec2 from, Vec2 to, float shaftWidth, float headLength, float headWidth, Vec4 color);
// Colour from `a` at `from` to `b` at `to` along that direction, over the whole image,
// clamped beyond the ends.
void linearGradient(SpriteBitmap& img, Vec2 from, Vec2 to, Vec4 a, Vec4 b);
void radialGradient(SpriteBitmap& img, Vec2 centre, float radius, Vec4 inner, Vec4 outer);
// Multiplies the alpha of every pixel by a rounded-rectangle mask (cuts corners off a
// gradient or a pattern).
void maskRoundedRect(SpriteBitmap& img, Vec2 min, Vec2 max, float radius);
}  // namespace paint

// Nine-slice border of a sprite in its own pixels.
struct SpriteBorder {
  float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
};

// Where a packed sprite lies: the page, its texture rectangle (uvMin is the top-left
// texel corner, uvMax the bottom-right, as rows are stored top first), its pixel size.
struct SpriteFrame {
  int page = 0;
  Vec2 uvMin{0.0f};
  Vec2 uvMax{0.0f};
  int width = 0;
  int height = 0;
  SpriteBorder border;
};

class SpriteAtlas {
 public:
  using Painter = std::function<void(SpriteBitmap&)>;
  static constexpr int kMaxPageSize = 2048;
  static constexpr int kMaxSpriteSize = kMaxPageSize - 8;

  SpriteAtlas();
  ~SpriteAtlas();
  SpriteAtlas(const SpriteAtlas&) = delete;
  SpriteAtlas& operator=(const SpriteAtlas&) = delete;

  // The atlas the game's art registers into and the interface draws from.
  static SpriteAtlas& shared();

  // --- registration (a name registered again replaces the earlier sprite) ---
  // The painter runs when the atlas is next built (or in paintInBackground), into a
  // cleared w x h bitmap. Painters run side by side on worker threads: a painter draws
  // into its bitmap and touches nothing else. False
  // (and nothing registered) for an empty name, a size outside 1..kMaxSpriteSize or no
  // painter.
  bool add(std::string name, int width, int height, Painter painter, SpriteBorder border = {});
  bool addPixels(std::string name, SpriteBitmap pixels, SpriteBorder border = {});
  bool contains(std::string_view name) const { return index(name) >= 0; }
  // Pixel size of a registered sprite.
  std::optional<Vec2> sizeOf(std::string_view name) const;
  size_t spriteCount() const { return entries_.size() - kReserved; }

  // --- packing ---
  // Paints what is new and repacks the pages if anything changed since the last build.
  void build();
  // Starts painting the sprites registered so far on worker threads, so that the first
  // build() (the first drawn frame) finds them done; sprites added later paint in build().
  void paintInBackground();
  // Pages are laid out by build(); their pixels are made from the sprites only when asked:
  // a renderer uploads a page band by band (pagePixelRows), so a whole page (up to 16 MB)
  // never sits on the CPU next to the GPU's copy. page() makes and keeps whole pages (for
  // tests and tools); releasePagePixels() drops them again.
  void releasePagePixels();
  bool dirty() const { return dirty_; }
  // Bumped whenever the pages change.
  uint64_t version() const { return version_; }
  // Bumped whenever the set of names changes (lookup caches check it).
  uint64_t namesVersion() const { return namesVersion_; }
  int pageCount() const { return static_cast<int>(pageSizes_.size()); }
  int pageWidth(int i) const { return pageSizes_[static_cast<size_t>(i)].x; }
  int pageHeight(int i) const { return pageSizes_[static_cast<size_t>(i)].y; }
  // Premultiplied RGBA8 pixels of a page, row 0 at the top.
  const SpriteBitmap& page(int i) const;
  // Rows [y0, y0 + rows) of page i, premultiplied RGBA8, pageWidth(i) * 4 bytes a row, into out.
  void pagePixelRows(int i, int y0, int rows, uint8_t* out) const;

  // --- lookup (frames are valid after build) ---
  // Index of a name, or -1.
  int index(std::string_view name) const;
  const SpriteFrame& frame(int index) const { return entries_[static_cast<size_t>(index)].frame; }
  // The magenta and black checker drawn for unknown names.
  const SpriteFrame& placeholder() const { return entries_[kPlaceholder].frame; }
  static constexpr int kPlaceholder = 0;

 private:
  static constexpr size_t kReserved = 1;
  struct Entry {
    std::string name;
    int width = 0, height = 0;
    Painter painter;
    SpriteBitmap pixels;  // painted or given
    bool painted = false;
    SpriteBorder border;
    SpriteFrame frame;
    int pageX = 0, pageY = 0;  // top-left texel of its padded cell on its page
    uint64_t serial = 0;  // new with every registration: tells a background paint which version it painted
  };
  struct Prepaint;
  std::unique_ptr<Prepaint> prepaint_;
  uint64_t nextSerial_ = 0;
  // Adds the sprite, or replaces the one of the same name in its place.
  void put(Entry e);
  void pack();
  std::vector<Entry> entries_;
  std::map<std::string, int, std::less<>> names_;
  std::vector<glm::ivec2> pageSizes_;
  mutable std::vector<SpriteBitmap> pages_;  // whole pages made by page(); empty until asked
  bool dirty_ = true;
  uint64_t version_ = 0;
  uint64_t namesVersion_ = 0;
};

}  // namespace engine
