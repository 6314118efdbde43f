/*
 * Draws sprites in software and packs them into texture pages. Sprites are registered with a
 * painter or with finished pixels, which marks the atlas dirty; build() then paints what is still
 * unpainted, lays out the pages and raises the version. Painting may be started early on
 * background threads, and build() collects that work by matching serial numbers. Page pixels are
 * not kept by the packer: they are composed on request from the sprites' own bitmaps, which
 * therefore have to stay in memory. The paint functions share one scheme, a signed distance turned
 * into edge coverage and blended in straight alpha.
 */
#include "engine/ui/sprite_atlas.h"

#include <atomic>
#include <future>
#include <thread>

#include <algorithm>
#include <numeric>

#include "engine/platform/background.h"

namespace engine {

// Reads outside the bitmap give transparent black, so callers may sample past the edges.
Vec4 SpriteBitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Vec4(0.0f);
  const uint8_t* p = at(x, y);
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// ------------------------------------------------------------------------------- paint

namespace paint {
namespace {

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// Source-over blending in straight alpha. Half-transparent white over opaque black gives alpha 1
// and colour 0.5, stored as 128.
void blend(uint8_t* d, Vec4 c, float coverage) {
  float sa = clamp01(c.a) * coverage;
  // Besides saving work, this keeps oa above zero for the division below.
  if (sa <= 0.0f) return;
  float da = d[3] / 255.0f;
  float oa = sa + da * (1.0f - sa);
  for (int i = 0; i < 3; ++i) {
    float dc = d[i] / 255.0f;
    d[i] = toByte((c[i] * sa + dc * da * (1.0f - sa)) / oa);
  }
  d[3] = toByte(oa);
}

// Shades every pixel of the box whose centre lies within about half a pixel of the shape
// given by its signed distance (negative inside): coverage falls off linearly over one
// pixel across the edge.
template <class Sdf, class Col>
void shade(SpriteBitmap& img, Vec2 lo, Vec2 hi, Sdf&& sdf, Col&& color) {
  // The box grows by a pixel for the soft edge and is clipped to the bitmap, so shapes may lie
  // partly or wholly outside it.
  int x0 = std::max(0, static_cast<int>(std::floor(lo.x - 1.0f)));
  int y0 = std::max(0, static_cast<int>(std::floor(lo.y - 1.0f)));
  int x1 = std::min(img.width, static_cast<int>(std::ceil(hi.x + 1.0f)));
  int y1 = std::min(img.height, static_cast<int>(std::ceil(hi.y + 1.0f)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Vec2 p(x + 0.5f, y + 0.5f);
      // A distance of -0.5 or less gives full coverage, 0 gives half and 0.5 or more gives none.
      float cov = clamp01(0.5f - sdf(p));
      if (cov > 0.0f) blend(img.at(x, y), color(p), cov);
    }
}

float sdRoundedRect(Vec2 p, Vec2 lo, Vec2 hi, float r) {
  Vec2 c = (lo + hi) * 0.5f, b = (hi - lo) * 0.5f;
  // Limiting the radius to half the shorter side turns an oversized one into a pill or a circle.
  r = std::clamp(r, 0.0f, std::min(b.x, b.y));
  // q is measured from the centre of the nearest corner arc. Outside it the length term gives the
  // distance; within the straight parts the larger component does.
  Vec2 q = glm::abs(p - c) - b + Vec2(r);
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sdSegment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  float len2 = glm::dot(ba, ba);
  // A segment of zero length is treated as a point, so a line with equal ends draws a dot.
  float h = len2 > 0.0f ? clamp01(glm::dot(pa, ba) / len2) : 0.0f;
  return glm::length(pa - ba * h);
}

float sdPolygon(Vec2 p, const Vec2* v, int n) {
  // Distances stay squared through the loop, which leaves a single square root for the end.
  float d = glm::dot(p - v[0], p - v[0]);
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    float len2 = glm::dot(e, e);
    Vec2 b = w - e * (len2 > 0.0f ? clamp01(glm::dot(w, e) / len2) : 0.0f);
    d = std::min(d, glm::dot(b, b));
    // Counts edge crossings to tell inside from outside. An edge includes its lower end but not
    // its upper one, so a vertex shared by two edges is not counted twice, and horizontal edges
    // never flip the result.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}

auto solid(Vec4 c) { return [c](Vec2) { return c; }; }

}  // namespace

// Overwrites the pixels instead of blending, so a transparent colour really erases.
void clear(SpriteBitmap& img, Vec4 color) {
  uint8_t px[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) std::copy(px, px + 4, img.rgba.data() + i);
}

void rect(SpriteBitmap& img, Vec2 lo, Vec2 hi, Vec4 color) { roundedRect(img, lo, hi, 0.0f, color); }

void roundedRect(SpriteBitmap& img, Vec2 lo, Vec2 hi, float r, Vec4 color) {
  shade(img, lo, hi, [&](Vec2 p) { return sdRoundedRect(p, lo, hi, r); }, solid(color));
}

void roundedRectGradient(SpriteBitmap& img, Vec2 lo, Vec2 hi, float r, Vec4 top, Vec4 bottom) {
  // The floor avoids dividing by zero for a flat box; `top` belongs to lo.y and `bottom` to hi.y.
  float h = std::max(hi.y - lo.y, 1e-6f);
  shade(img, lo, hi, [&](Vec2 p) { return sdRoundedRect(p, lo, hi, r); },
        [&](Vec2 p) { float t = clamp01((p.y - lo.y) / h); return top + (bottom - top) * t; });
}

void roundedRectOutline(SpriteBitmap& img, Vec2 lo, Vec2 hi, float r, float width, Vec4 color) {
  Vec2 ilo = lo + Vec2(width), ihi = hi - Vec2(width);
  float ir = std::max(0.0f, r - width);
  // The maximum with the negated inner distance cuts the inner shape out of the outer one. The
  // stroke grows inwards, and the inner radius shrinks by the same width to keep the corners
  // evenly thick.
  shade(img, lo, hi, [&](Vec2 p) { return std::max(sdRoundedRect(p, lo, hi, r), -sdRoundedRect(p, ilo, ihi, ir)); },
        solid(color));
}

void circle(SpriteBitmap& img, Vec2 c, float r, Vec4 color) {
  shade(img, c - Vec2(r), c + Vec2(r), [&](Vec2 p) { return glm::length(p - c) - r; }, solid(color));
}

void ring(SpriteBitmap& img, Vec2 c, float ro, float ri, Vec4 color) {
  shade(img, c - Vec2(ro), c + Vec2(ro), [&](Vec2 p) { float l = glm::length(p - c); return std::max(l - ro, ri - l); },
        solid(color));
}

void line(SpriteBitmap& img, Vec2 a, Vec2 b, float width, Vec4 color) {
  float hw = width * 0.5f;
  // Distance to the segment minus half the width gives round caps that reach hw beyond both ends.
  shade(img, glm::min(a, b) - Vec2(hw), glm::max(a, b) + Vec2(hw), [&](Vec2 p) { return sdSegment(p, a, b) - hw; },
        solid(color));
}

void polygon(SpriteBitmap& img, const Vec2* v, int n, Vec4 color) {
  if (!v || n < 3) return;
  Vec2 lo = v[0], hi = v[0];
  for (int i = 1; i < n; ++i) { lo = glm::min(lo, v[i]); hi = glm::max(hi, v[i]); }
  shade(img, lo, hi, [&](Vec2 p) { return sdPolygon(p, v, n); }, solid(color));
}

void triangle(SpriteBitmap& img, Vec2 a, Vec2 b, Vec2 c, Vec4 color) {
  Vec2 v[3] = {a, b, c};
  polygon(img, v, 3, color);
}

void arrow(SpriteBitmap& img, Vec2 from, Vec2 to, float shaftWidth, float headLength, float headWidth, Vec4 color) {
  Vec2 d = to - from;
  float len = glm::length(d);
  if (len <= 0.0f) return;
  d /= len;
  Vec2 n(-d.y, d.x);
  // A head longer than the arrow is cut to its length, which puts `base` on `from` and leaves just
  // the head. Otherwise, from (0, 0) to (10, 0) with a head of 4, base is (6, 0).
  headLength = std::min(headLength, len);
  Vec2 base = to - d * headLength;
  // One outline, so the shaft and head do not double their edge coverage where they meet.
  float hs = shaftWidth * 0.5f, hh = headWidth * 0.5f;
  Vec2 v[7] = {from + n * hs, base + n * hs, base + n * hh, to, base - n * hh, base - n * hs, from - n * hs};
  polygon(img, v, 7, color);
}

void linearGradient(SpriteBitmap& img, Vec2 from, Vec2 to, Vec4 a, Vec4 b) {
  Vec2 d = to - from;
  float len2 = std::max(glm::dot(d, d), 1e-12f);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Projects the pixel centre onto the axis: pixels before `from` take colour a, those past
      // `to` take b. The whole bitmap is blended, so translucent colours let earlier painting show
      // through.
      float t = clamp01(glm::dot(Vec2(x + 0.5f, y + 0.5f) - from, d) / len2);
      blend(img.at(x, y), a + (b - a) * t, 1.0f);
    }
}

void radialGradient(SpriteBitmap& img, Vec2 c, float radius, Vec4 inner, Vec4 outer) {
  float r = std::max(radius, 1e-6f);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float t = clamp01(glm::length(Vec2(x + 0.5f, y + 0.5f) - c) / r);
      blend(img.at(x, y), inner + (outer - inner) * t, 1.0f);
    }
}

void maskRoundedRect(SpriteBitmap& img, Vec2 lo, Vec2 hi, float r) {
  // Visits the whole bitmap, unlike shade(), because pixels far outside the rectangle must lose
  // their alpha as well. Colours are left alone.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      float cov = clamp01(0.5f - sdRoundedRect(Vec2(x + 0.5f, y + 0.5f), lo, hi, r));
      uint8_t* p = img.at(x, y);
      p[3] = toByte(p[3] / 255.0f * cov);
    }
}

}  // namespace paint

// ------------------------------------------------------------------------------- atlas

namespace {
constexpr int kPad = 2;  // texels of repeated edge around each sprite, against bleeding
}

// Entry 0 is a checker of 8-texel squares. It is never put in names_, and being marked painted it
// needs no painter in build().
SpriteAtlas::SpriteAtlas() {
  Entry ph;
  ph.name = "";  // reserved: unreachable by name
  ph.width = ph.height = 32;
  ph.pixels = SpriteBitmap(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = ph.pixels.at(x, y);
      bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
      p[0] = magenta ? 255 : 0; p[1] = 0; p[2] = magenta ? 255 : 0; p[3] = 255;
    }
  ph.painted = true;
  entries_.push_back(std::move(ph));
}

SpriteAtlas& SpriteAtlas::shared() {
  static SpriteAtlas atlas;
  return atlas;
}

// Replacing a sprite keeps its index, so indices already handed out stay good. The fresh serial
// tells the new content from a background paint of the old one.
void SpriteAtlas::put(Entry e) {
  e.serial = ++nextSerial_;
  auto it = names_.find(e.name);
  if (it != names_.end()) {
    entries_[static_cast<size_t>(it->second)] = std::move(e);
  } else {
    // Must come before the move: it reads e.name, and the size before the push is the new entry's
    // index.
    names_.emplace(e.name, static_cast<int>(entries_.size()));
    entries_.push_back(std::move(e));
  }
  ++namesVersion_;
  dirty_ = true;
}

// Registers the sprite without painting it. The painter runs later, possibly on a worker thread
// and alongside other painters, so it must not depend on unguarded shared state.
bool SpriteAtlas::add(std::string name, int w, int h, Painter painter, SpriteBorder border) {
  if (name.empty() || !painter || w < 1 || h < 1 || w > kMaxSpriteSize || h > kMaxSpriteSize) return false;
  Entry e;
  e.name = std::move(name);
  e.width = w;
  e.height = h;
  e.painter = std::move(painter);
  e.border = border;
  put(std::move(e));
  return true;
}

bool SpriteAtlas::addPixels(std::string name, SpriteBitmap pixels, SpriteBorder border) {
  int w = pixels.width, h = pixels.height;
  // The byte count has to match exactly, since composing a page reads every texel by width and
  // height.
  if (name.empty() || w < 1 || h < 1 || w > kMaxSpriteSize || h > kMaxSpriteSize ||
      pixels.rgba.size() != size_t(w) * h * 4)
    return false;
  Entry e;
  e.name = std::move(name);
  e.width = w;
  e.height = h;
  e.pixels = std::move(pixels);
  e.painted = true;
  e.border = border;
  put(std::move(e));
  return true;
}

int SpriteAtlas::index(std::string_view name) const {
  if (name.empty()) return -1;
  auto it = names_.find(name);
  return it == names_.end() ? -1 : it->second;
}

// Sizes are set at registration, so they can be asked for before any build().
std::optional<Vec2> SpriteAtlas::sizeOf(std::string_view name) const {
  int i = index(name);
  if (i < 0) return std::nullopt;
  return Vec2(static_cast<float>(entries_[size_t(i)].width), static_cast<float>(entries_[size_t(i)].height));
}

void SpriteAtlas::releasePagePixels() {
  pages_.clear();
  pages_.shrink_to_fit();
}

const SpriteBitmap& SpriteAtlas::page(int i) const {
  // Just the page count is compared, so a repack has to drop the old pages itself, as pack() does.
  // The returned reference lasts until the pages are released.
  if (pages_.size() != pageSizes_.size()) {
    pages_.clear();
    for (size_t p = 0; p < pageSizes_.size(); ++p) {
      SpriteBitmap& pg = pages_.emplace_back(pageSizes_[p].x, pageSizes_[p].y);
      pagePixelRows(static_cast<int>(p), 0, pg.height, pg.rgba.data());
    }
  }
  return pages_[static_cast<size_t>(i)];
}

void SpriteAtlas::pagePixelRows(int i, int y0, int rows, uint8_t* out) const {
  const int width = pageWidth(i);
  const int y1 = y0 + rows;
  // Clears the band first, so the gaps between cells come out transparent. `out` needs room for
  // width * rows * 4 bytes.
  std::fill(out, out + size_t(width) * size_t(rows) * 4, uint8_t{0});
  for (const Entry& e : entries_) {
    if (e.frame.page != i) continue;
    // The padded cell covers page rows [pageY, pageY + height + 2 * kPad).
    const int from = std::max(y0, e.pageY), to = std::min(y1, e.pageY + e.height + 2 * kPad);
    for (int py = from; py < to; ++py) {
      // Turns the page row into a sprite row, negative or past the end within the padding. For a
      // 32-high sprite at pageY 10, page row 45 gives 33, which the clamp below turns into the
      // last row, 31.
      const int y = py - e.pageY - kPad;
      uint8_t* dst = out + (size_t(py - y0) * width + size_t(e.pageX)) * 4;
      for (int x = -kPad; x < e.width + kPad; ++x, dst += 4) {
        const uint8_t* src = e.pixels.at(std::clamp(x, 0, e.width - 1), std::clamp(y, 0, e.height - 1));
        // Premultiplied, so that filtering next to transparent texels stays clean.
        dst[0] = static_cast<uint8_t>((src[0] * src[3] + 127) / 255);
        // Adding 127 rounds to nearest: 101 at alpha 128 becomes 51, where plain division would
        // give 50.
        dst[1] = static_cast<uint8_t>((src[1] * src[3] + 127) / 255);
        dst[2] = static_cast<uint8_t>((src[2] * src[3] + 127) / 255);
        dst[3] = src[3];
      }
    }
  }
}

namespace {

// Carries its own copies of size and painter, so a worker never touches entries_, which may grow
// or change meanwhile.
struct PaintJob {
  uint64_t serial;
  int width, height;
  SpriteAtlas::Painter painter;
  SpriteBitmap pixels;
};

// Painters only touch their own bitmap, so the sprites paint side by side.
void paintAll(std::vector<PaintJob>& jobs) {
  auto paintOne = [](PaintJob& j) {
    j.pixels = SpriteBitmap(j.width, j.height);
    j.painter(j.pixels);
    // A painter that resized its bitmap would break the packing.
    if (j.pixels.width != j.width || j.pixels.height != j.height || j.pixels.rgba.size() != size_t(j.width) * j.height * 4)
      j.pixels = SpriteBitmap(j.width, j.height);
  };
  size_t workers = std::min<size_t>(backgroundWorkers(), 8);
  // For a handful of sprites, or without spare workers, starting threads is not worth it.
  if (jobs.size() < 4 || workers < 2) {
    for (auto& j : jobs) paintOne(j);
    return;
  }
  // The shared counter hands each index to one thread, so jobs need no lock as long as the vector
  // is not resized.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) paintOne(jobs[i]);
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works as well. The joins below must finish before
  // `next` and `work` go out of scope.
  for (size_t t = 1; t < workers; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
}

}  // namespace

struct SpriteAtlas::Prepaint {
  std::future<std::vector<PaintJob>> done;
};

SpriteAtlas::~SpriteAtlas() {
  // Waits for a running paint, so its painters do not outlive the atlas.
  if (prepaint_ && prepaint_->done.valid()) prepaint_->done.wait();
}

void SpriteAtlas::paintInBackground() {
  // A batch stays pending until build() collects it, even when finished; sprites added meanwhile
  // are painted by build().
  if (prepaint_ && prepaint_->done.valid()) return;
  std::vector<PaintJob> jobs;
  for (auto& e : entries_)
    if (!e.painted && e.painter) jobs.push_back(PaintJob{e.serial, e.width, e.height, e.painter, {}});
  if (jobs.empty()) return;
  if (!prepaint_) prepaint_ = std::make_unique<Prepaint>();
  prepaint_->done = std::async(kBackground, [jobs = std::move(jobs)]() mutable {
    paintAll(jobs);
    // A captured variable is not moved on return by itself; without std::move all bitmaps would be
    // copied.
    return std::move(jobs);
  });
}

void SpriteAtlas::build() {
  if (!dirty_) return;
  // What a background paint finished is taken as it is; a sprite replaced since keeps
  // its new painter and paints below.
  if (prepaint_ && prepaint_->done.valid()) {
    // Blocks until the batch is done and empties the future, which lets paintInBackground() start
    // another.
    std::vector<PaintJob> painted = prepaint_->done.get();
    // Jobs were gathered in entry order, but a replaced sprite has a newer serial at an old index,
    // so they need sorting for the binary search.
    std::sort(painted.begin(), painted.end(), [](const PaintJob& a, const PaintJob& b) { return a.serial < b.serial; });
    for (auto& e : entries_) {
      if (e.painted) continue;
      auto it = std::lower_bound(painted.begin(), painted.end(), e.serial,
                                 [](const PaintJob& j, uint64_t serial) { return j.serial < serial; });
      // If a sprite was queued with serial 5 and replaced under serial 9, no entry matches job 5
      // and its pixels are dropped.
      if (it != painted.end() && it->serial == e.serial) {
        e.pixels = std::move(it->pixels);
        e.painted = true;
      }
    }
  }
  std::vector<PaintJob> jobs;
  // These point into entries_, so nothing may be added to the atlas until the results are stored.
  std::vector<Entry*> targets;
  for (auto& e : entries_) {
    if (e.painted) continue;
    jobs.push_back(PaintJob{e.serial, e.width, e.height, e.painter, {}});
    targets.push_back(&e);
  }
  paintAll(jobs);
  for (size_t i = 0; i < jobs.size(); ++i) {
    targets[i]->pixels = std::move(jobs[i].pixels);
    targets[i]->painted = true;
  }
  pack();
  dirty_ = false;
  ++version_;
}

void SpriteAtlas::pack() {
  // Shelf packing, tallest first: rows of cells left to right, a new row when one is full,
  // a new page when the page is full. Of the widths (steps of 64 texels) that hold
  // everything on one page, the one with the smallest page wins; a page is only as tall
  // as its shelves (the GPU holds a copy of every page, and an empty band is memory for
  // nothing). What does not fit on one page goes on as many full-width pages as needed.
  std::vector<int> order(entries_.size());
  std::iota(order.begin(), order.end(), 0);
  // A stable sort keeps sprites of equal height in registration order, so the same set always gets
  // the same layout.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return entries_[size_t(a)].height > entries_[size_t(b)].height;
  });
  struct Spot { int page, x, y; };
  std::vector<Spot> spots(entries_.size());
  std::vector<int> heights;  // rows used on each page
  auto tryPack = [&](int width, bool multiPage) {
    // Resets what the previous attempt left; a page is at least one row tall.
    heights.assign(1, 1);
    int page = 0, x = 0, y = 0, rowH = 0;
    for (int i : order) {
      int cw = entries_[size_t(i)].width + 2 * kPad, ch = entries_[size_t(i)].height + 2 * kPad;
      if (cw > width) return false;
      // At width 256, sprites 100 wide take cells of 104: two reach 208, and the third would end
      // at 312, so it opens a new shelf.
      if (x + cw > width) { x = 0; y += rowH; rowH = 0; }
      if (y + ch > kMaxPageSize) {
        if (!multiPage) return false;
        ++page; x = 0; y = 0; rowH = 0;
        heights.push_back(1);
      }
      spots[size_t(i)] = Spot{page, x, y};
      x += cw;
      rowH = std::max(rowH, ch);
      heights[size_t(page)] = std::max(heights[size_t(page)], y + rowH);
    }
    return true;
  };
  int width = 0;
  int64_t bestArea = 0;
  // A page of 320x220 (70400 texels) beats one of 256x300 (76800). On equal area the narrower one
  // stays, as it was tried first.
  for (int w = 256; w <= kMaxPageSize; w += 64)
    if (tryPack(w, false) && (width == 0 || int64_t(w) * heights[0] < bestArea)) {
      width = w;
      bestArea = int64_t(w) * heights[0];
    }
  // Packs again at the chosen width, because spots and heights still hold the last width tried.
  if (width > 0) tryPack(width, false);
  else tryPack(width = kMaxPageSize, true);

  releasePagePixels();
  pageSizes_.clear();
  for (int h : heights) pageSizes_.emplace_back(width, h);
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    const Spot& s = spots[i];
    // Pages may differ in height, so the vertical factor is taken from the sprite's own page.
    const Vec2 inv(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(heights[size_t(s.page)]));
    e.pageX = s.x;
    e.pageY = s.y;
    e.frame.page = s.page;
    // The frame leaves the padding out: a 32-wide sprite at x 0 on a 256-wide page runs from 2/256
    // to 34/256.
    e.frame.uvMin = Vec2(s.x + kPad, s.y + kPad) * inv;
    e.frame.uvMax = Vec2(s.x + kPad + e.width, s.y + kPad + e.height) * inv;
    e.frame.width = e.width;
    e.frame.height = e.height;
    e.frame.border = e.border;
  }
}

}  // namespace engine
