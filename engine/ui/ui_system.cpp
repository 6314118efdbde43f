/*
 * Turns touches into button events, and the active canvases and overlays into one triangle list
 * for the renderer. On the input side each tracked finger has a slot in a table of holds and each
 * button counts its holds, so press fires with the first finger and release with the last. On the
 * drawing side the font and the atlas are brought up to date first, because glyph and sprite
 * positions are read while the list is built. Canvases are then walked parent before child and
 * overlays follow, so list order is painting order. A static registry of the systems lets a button
 * be dropped from every hold table.
 */
#include "engine/ui/ui_system.h"

#include <SDL.h>

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/fill.h"
#include "engine/ui/font.h"
#include "engine/ui/overlay.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_tree.h"

namespace engine {

namespace {

// Built on first use, so a system can register itself whatever the order in which static objects
// are set up.
std::vector<UiSystem*>& systems() {
  static std::vector<UiSystem*> list;
  return list;
}

// Clamps before scaling so that no component can wrap around in its byte. For example (1, 0.5, 0,
// 0.5) becomes (128, 64, 0, 128).
void premultiplied(Vec4 c, uint8_t out[4]) {
  float a = clamp01(c.a);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(std::lround(clamp01(c[i]) * a * 255.0f));
  out[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
}

// The matrix is stored by columns, with the translation in m[2]. The bottom row is ignored, so
// only affine transforms come out right.
Vec2 apply(const glm::mat3& m, Vec2 p) { return Vec2(m[0][0] * p.x + m[1][0] * p.y + m[2][0], m[0][1] * p.x + m[1][1] * p.y + m[2][1]); }

// Builds the frame's triangles from the canvases and overlays.
class Builder {
 public:
  Builder(UiDrawList& list, const SpriteAtlas& atlas, const Font& font) : list_(list), atlas_(atlas), font_(font) {}

  // Records, per object, the screen area of the triangles it adds (measureCoverage).
  void recordCoverage(std::vector<UiSystem::Coverage>* out) { coverage_ = out; }
  // Take the mark before adding triangles and pass it to covered() afterwards; what lies between
  // belongs to that object.
  size_t mark() const { return list_.verts.size(); }
  void covered(const GameObject& o, size_t from) {
    if (!coverage_ || list_.verts.size() <= from) return;
    double area = 0.0;
    for (size_t i = from; i + 2 < list_.verts.size(); i += 3) {
      const UiVertex &a = list_.verts[i], &b = list_.verts[i + 1], &c = list_.verts[i + 2];
      // Half the cross product of two edges is the triangle's area; a 10 x 20 quad adds 100 + 100.
      // Overlapping triangles count each time, and parts outside the window count too.
      area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    coverage_->push_back({&o, area});
  }

  // Two triangles share the diagonal from lo to hi. uvLo goes with lo, the bottom-left corner, so
  // callers with rows stored top first pass the larger v there.
  void quad(const glm::mat3& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, const uint8_t* rgba, uint8_t kind, int page) {
    list_.use(page, kind);
    Vec2 p0 = apply(m, lo), p1 = apply(m, Vec2(hi.x, lo.y)), p2 = apply(m, hi), p3 = apply(m, Vec2(lo.x, hi.y));
    Vec2 t0 = uvLo, t1(uvHi.x, uvLo.y), t2 = uvHi, t3(uvLo.x, uvHi.y);
    list_.vertex(p0, t0, rgba, kind); list_.vertex(p1, t1, rgba, kind); list_.vertex(p2, t2, rgba, kind);
    list_.vertex(p0, t0, rgba, kind); list_.vertex(p2, t2, rgba, kind); list_.vertex(p3, t3, rgba, kind);
  }

  void visit(const GameObject& o, const Placement& parent, bool root) {
    if (o.destroyed() || !o.activeInHierarchy()) return;
    uitree::Parts parts = uitree::partsOf(o);
    if (!root && parts.canvas) return;  // drawn as a canvas of its own
    const Button* held = parts.button && parts.button->held() ? parts.button : nullptr;
    // The root's placement is the canvas rectangle itself and is used as it stands; below it each
    // object is placed inside its parent's.
    Placement pl = root ? parent : childPlacement(parent, o, parts.widget, held);
    // Tints multiply downwards, so zero alpha here would hide the children too and the whole
    // branch can be skipped.
    if (pl.tint.a <= 0.0f) return;
    const size_t from = mark();
    if (parts.sprite && parts.sprite->enabled()) sprite(*parts.sprite, pl);
    if (parts.label && parts.label->enabled()) label(*parts.label, pl);
    // Measured before the children are visited, so the area is the object's own.
    covered(o, from);
    // Children come after their parent's triangles and later siblings after earlier ones, which
    // puts them on top.
    for (size_t i = 0; i < o.children().size(); ++i) visit(*o.children()[i], pl, false);
  }

  // --- sprites ---
  int resolve(const Sprite& s) const {
    // The looked-up index is kept on the sprite until its name or the atlas's set of names
    // changes. A miss (-1) is kept the same way, so an unknown name is not searched for again each
    // frame.
    if (s.cachedNamesVersion_ != atlas_.namesVersion() || s.cachedName_ != s.spriteName) {
      s.cachedName_ = s.spriteName;
      s.cachedIndex_ = atlas_.index(s.spriteName);
      s.cachedNamesVersion_ = atlas_.namesVersion();
    }
    return s.cachedIndex_;
  }

  void sprite(const Sprite& s, const Placement& pl) {
    Vec4 tint = s.color * pl.tint;
    // The size test also guards the division by the height in the aspect fit below.
    if (tint.a <= 0.0f || pl.size.x <= 0.0f || pl.size.y <= 0.0f) return;
    uint8_t kind = kKindSprite;
    const SpriteFrame* f = nullptr;
    if (s.spriteName.empty()) {
      kind = kKindSolid;
    } else {
      int idx = resolve(s);
      if (idx >= 0) {
        f = &atlas_.frame(idx);
      } else {
        // The checker keeps its own colours, so a missing sprite shows whatever its tint.
        f = &atlas_.placeholder();
        tint = Vec4(1.0f, 1.0f, 1.0f, tint.a);
      }
    }
    uint8_t rgba[4];
    premultiplied(tint, rgba);
    Vec2 lo(0.0f), hi = pl.size;
    if (s.preserveAspect && f && f->width > 0 && f->height > 0) {
      float aspect = static_cast<float>(f->width) / static_cast<float>(f->height);
      // The larger size of the frame's shape that still fits: a 200 x 100 frame in a 300 x 100
      // rectangle has aspect 2 against 3, so it becomes 200 x 100 and is centred from x = 50 to
      // 250.
      Vec2 fit = pl.size.x / pl.size.y > aspect ? Vec2(pl.size.y * aspect, pl.size.y) : Vec2(pl.size.x, pl.size.x / aspect);
      lo = (pl.size - fit) * 0.5f;
      hi = lo + fit;
    }
    // Texture corners of the frame for the rectangle's bottom-left and top-right: rows are
    // stored top first, so v runs against y.
    Vec2 uvBL = f ? Vec2(f->uvMin.x, f->uvMax.y) : Vec2(0.0f), uvTR = f ? Vec2(f->uvMax.x, f->uvMin.y) : Vec2(0.0f);
    int page = f ? f->page : -1;
    const SpriteBorder* b = f ? &f->border : nullptr;
    bool hasBorder = b && (b->left > 0 || b->right > 0 || b->top > 0 || b->bottom > 0);
    // A fill method takes precedence over slicing: a sprite with both is filled as one stretched
    // picture.
    if (s.sliced && hasBorder && s.fillMethod == FillMethod::None) {
      sliced(pl.toScreen, lo, hi, *f, uvBL, uvTR, rgba, page);
      return;
    }
    Vec2 pts[kMaxFillPoints];
    // The points are fractions of the rectangle, used below for both position and texture, so a
    // partial fill uncovers part of the picture instead of squeezing it.
    int n = fillTriangles(s.fillMethod, s.fillOrigin, s.fillClockwise, s.fillAmount, pts);
    // Returning before use() keeps an empty batch out of the list.
    if (n == 0) return;
    list_.use(page, kind);
    for (int i = 0; i < n; ++i) {
      Vec2 p = lo + pts[i] * (hi - lo);
      Vec2 uv = uvBL + pts[i] * (uvTR - uvBL);
      list_.vertex(apply(pl.toScreen, p), uv, rgba, kind);
    }
  }

  void sliced(const glm::mat3& m, Vec2 lo, Vec2 hi, const SpriteFrame& f, Vec2 uvBL, Vec2 uvTR, const uint8_t* rgba,
              int page) {
    Vec2 size = hi - lo;
    float l = f.border.left, r = f.border.right, bt = f.border.bottom, tp = f.border.top;
    // Borders wider than the rectangle shrink together so the corners still meet.
    if (l + r > size.x && l + r > 0.0f) { float k = size.x / (l + r); l *= k; r *= k; }
    if (bt + tp > size.y && bt + tp > 0.0f) { float k = size.y / (bt + tp); bt *= k; tp *= k; }
    float fw = static_cast<float>(f.width), fh = static_cast<float>(f.height);
    float xs[4] = {lo.x, lo.x + l, hi.x - r, hi.x};
    float ys[4] = {lo.y, lo.y + bt, hi.y - tp, hi.y};
    Vec2 duv = uvTR - uvBL;
    // The texture is cut at the full border widths even when the drawn borders were shrunk, so
    // corners are scaled down and not cropped. duv.y is negative here, which makes v fall as y
    // rises.
    float us[4] = {uvBL.x, uvBL.x + f.border.left / fw * duv.x, uvTR.x - f.border.right / fw * duv.x, uvTR.x};
    float vs[4] = {uvBL.y, uvBL.y + f.border.bottom / fh * duv.y, uvTR.y - f.border.top / fh * duv.y, uvTR.y};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // Cells without extent are skipped: borders of 30 and 30 in a rectangle 40 wide shrink to
        // 20 each and leave the middle column no width.
        if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
        quad(m, Vec2(xs[i], ys[j]), Vec2(xs[i + 1], ys[j + 1]), Vec2(us[i], vs[j]), Vec2(us[i + 1], vs[j + 1]), rgba,
             kKindSprite, page);
      }
  }

  // --- labels ---
  void label(const Label& l, const Placement& pl) {
    if (!font_.loaded() || l.text.empty() || l.fontSize <= 0.0f) return;
    Vec4 tint = l.color * pl.tint;
    if (tint.a <= 0.0f) return;
    const glm::mat3& m = pl.toScreen;
    // The square root of the area scale, which rotation does not change: a canvas drawn at twice
    // its size gives 2, so a font size of 20 asks for glyphs near 40 pixels. Only the choice of
    // baked size depends on it; the layout stays in canvas units.
    float pixelsPerUnit = std::sqrt(std::fabs(m[0][0] * m[1][1] - m[1][0] * m[0][1]));
    int size = font_.pickSize(l.fontSize * pixelsPerUnit);
    float k = l.fontSize / font_.bakedHeight(size);  // canvas units per baked pixel
    float asc = font_.ascent(size) * k, desc = font_.descent(size) * k;
    float advance = (asc + desc + font_.lineGap(size) * k) * l.lineSpacing;
    int lines = 1 + static_cast<int>(std::count(l.text.begin(), l.text.end(), '\n'));
    // From the top of the first line to the bottom of the last. With asc 16, desc 4 and advance
    // 24, three lines take 2 * 24 + 20 = 68.
    float block = static_cast<float>(lines - 1) * advance + asc + desc;
    // Measured up from the rectangle's bottom edge. The block of 68 centred in a height of 100 has
    // its top at 84 and its bottom at 16.
    float top = l.vAlign == VAlign::Top ? pl.size.y : l.vAlign == VAlign::Bottom ? block : (pl.size.y + block) * 0.5f;

    // Shadow, outline and face are added in this order because each one covers those before it.
    if (l.shadow) {
      // The label's own alpha is included, so a fading label takes its shadow along, while its
      // colour does not stain the shadow.
      Vec4 c(Vec3(l.shadowColor) * Vec3(pl.tint), l.shadowColor.a * l.color.a * pl.tint.a);
      text(l, pl, top, asc, advance, size, k, l.shadowOffset, c);
    }
    if (l.outline && l.outlineWidth > 0.0f) {
      Vec4 c(Vec3(l.outlineColor) * Vec3(pl.tint), l.outlineColor.a * l.color.a * pl.tint.a);
      // The diagonal copies move by w * 0.7071 on each axis, so the eight copies lie about the
      // same distance out: for w = 2 that is 1.41 on both axes.
      float w = l.outlineWidth, d = w * 0.7071f;
      const Vec2 offs[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
      for (Vec2 o : offs) text(l, pl, top, asc, advance, size, k, o, c);
    }
    text(l, pl, top, asc, advance, size, k, Vec2(0.0f), tint);
  }

  // Adds the same scaled advances that text() steps by, so right-aligned and centred lines end
  // where this says.
  float lineWidth(std::string_view line, int size, float k) const {
    float w = 0.0f;
    for (size_t i = 0; i < line.size();) w += font_.glyph(size, Font::nextCodepoint(line, i)).advance * k;
    return w;
  }

  void text(const Label& l, const Placement& pl, float top, float asc, float advance, int size, float k, Vec2 offset,
            Vec4 color) {
    if (color.a <= 0.0f) return;
    uint8_t rgba[4];
    premultiplied(color, rgba);
    std::string_view all(l.text);
    float baseline = top - asc;
    size_t start = 0;
    // An empty line, even one after a last newline, still lowers the baseline, in step with the
    // line count in label().
    while (start <= all.size()) {
      size_t end = all.find('\n', start);
      if (end == std::string_view::npos) end = all.size();
      std::string_view line = all.substr(start, end - start);
      float w = lineWidth(line, size, k);
      // A line wider than the rectangle is not wrapped or cut: centred it sticks out on both
      // sides, right-aligned on the left.
      float x = l.hAlign == HAlign::Left ? 0.0f : l.hAlign == HAlign::Right ? pl.size.x - w : (pl.size.x - w) * 0.5f;
      for (size_t i = 0; i < line.size();) {
        const Font::Glyph& g = font_.glyph(size, Font::nextCodepoint(line, i));
        // A glyph whose box has no area adds no triangles but still moves the pen.
        if (g.q1.x > g.q0.x && g.q1.y > g.q0.y) {
          // Glyph boxes have y down from the baseline while the rectangle has y up, so q1.y gives
          // the bottom edge. With baseline 40, k 0.5, q0.y -12 and q1.y 3 the quad runs from 38.5
          // to 46.
          Vec2 lo(x + g.q0.x * k, baseline - g.q1.y * k), hi(x + g.q1.x * k, baseline - g.q0.y * k);
          quad(pl.toScreen, lo + offset, hi + offset, Vec2(g.uv0.x, g.uv1.y), Vec2(g.uv1.x, g.uv0.y), rgba, kKindGlyph, -1);
        }
        x += g.advance * k;
      }
      baseline -= advance;
      start = end + 1;
    }
  }

  UiDrawList& list_;
  const SpriteAtlas& atlas_;
  const Font& font_;
  std::vector<UiSystem::Coverage>* coverage_ = nullptr;
};

// Adds to the same list as the canvases, so overlay triangles land after theirs. Rectangles are
// already in window pixels, hence the identity matrix.
class ListPainter : public OverlayPainter {
 public:
  ListPainter(Builder& b, const SpriteAtlas& atlas, int w, int h) : b_(b), atlas_(atlas), w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  void fill(const ScreenRect& r, Vec4 color) override {
    if (color.a <= 0.0f) return;
    uint8_t rgba[4];
    premultiplied(color, rgba);
    b_.quad(glm::mat3(1.0f), Vec2(r.x, r.y), Vec2(r.x + r.w, r.y + r.h), Vec2(0.0f), Vec2(0.0f), rgba, kKindSolid, -1);
  }
  void image(std::string_view name, const ScreenRect& r, Vec4 tint) override {
    int idx = atlas_.index(name);
    const SpriteFrame& f = idx >= 0 ? atlas_.frame(idx) : atlas_.placeholder();
    if (idx < 0) tint = Vec4(1.0f, 1.0f, 1.0f, tint.a);
    if (tint.a <= 0.0f) return;
    uint8_t rgba[4];
    premultiplied(tint, rgba);
    b_.quad(glm::mat3(1.0f), Vec2(r.x, r.y), Vec2(r.x + r.w, r.y + r.h), Vec2(f.uvMin.x, f.uvMax.y),
            Vec2(f.uvMax.x, f.uvMin.y), rgba, kKindSprite, f.page);
  }
  bool hasImage(std::string_view name) const override { return atlas_.contains(name); }

 private:
  Builder& b_;
  const SpriteAtlas& atlas_;
  int w_, h_;
};

}  // namespace

// ------------------------------------------------------------------------------ system

UiSystem::UiSystem(World& world, SpriteAtlas& atlas)
    : world_(world), atlas_(atlas), fontFile_(HIGHWAY_FONT_DIR "/DejaVuSans-Bold.ttf"),
      font_(std::make_unique<Font>()), list_(std::make_unique<UiDrawList>()) {
  // The font object is still empty here; its file is read by the first draw, so a system that only
  // handles input never opens it.
  systems().push_back(this);
}

UiSystem::~UiSystem() {
  auto& l = systems();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  // Deleting GL objects needs the context; when it is already gone, so are they.
  if (renderer_ && !SDL_GL_GetCurrentContext()) renderer_->abandon();
  renderer_.reset();
  // Gives back the holds still counted on buttons that outlive this system, so they do not stay
  // pressed. No handler fires.
  for (auto& h : holds_)
    if (h.used && h.button && h.button->holdCount_ > 0) --h.button->holdCount_;
}

void UiSystem::forgetButton(Button* b) {
  for (UiSystem* s : systems())
    for (auto& h : s->holds_)
      if (h.button == b) h.button = nullptr;
}

Button* UiSystem::heldBy(int touchId) const {
  for (auto& h : holds_)
    if (h.used && h.touchId == touchId) return h.button;
  // Null also comes back for a tracked finger that holds no button.
  return nullptr;
}

void UiSystem::release(int slot, bool overSame) {
  Hold h = holds_[size_t(slot)];
  // The slot is freed before any handler runs, so a handler that asks about this finger no longer
  // finds it.
  holds_[size_t(slot)] = Hold{};
  Button* b = h.button;
  if (!b || b->holdCount_ <= 0) return;
  // With two fingers on one button the first lift takes the count from 2 to 1 and fires nothing;
  // the second fires release, and a click only if that last finger is still over the button.
  if (--b->holdCount_ > 0) return;
  b->fireRelease();
  if (overSame) b->fireClick();
}

void UiSystem::processInput(const InputState& in) {
  const int w = in.screenWidth, h = in.screenHeight;
  auto slotOf = [&](int id) {
    for (size_t s = 0; s < holds_.size(); ++s)
      if (holds_[s].used && holds_[s].touchId == id) return static_cast<int>(s);
    return -1;
  };
  auto freeSlot = [&]() {
    for (size_t s = 0; s < holds_.size(); ++s)
      if (!holds_[s].used) return static_cast<int>(s);
    return -1;
  };
  auto press = [&](int id, Vec2 pos) {
    int s = freeSlot();
    if (s < 0) return -1;
    Button* b = topButtonAt(world_, pos, w, h);
    // A slot is taken even when no button was hit, so a finger that lands beside a button and
    // slides onto it does not press it.
    holds_[size_t(s)] = Hold{id, b, true};
    // Only the step from 0 to 1 fires; further fingers just raise the count.
    if (b && b->holdCount_++ == 0) b->firePress();
    return s;
  };

  // A finger that vanished without an end (focus lost, device reset) lets go, no click.
  for (size_t s = 0; s < holds_.size(); ++s) {
    if (!holds_[s].used) continue;
    bool seen = false;
    for (int i = 0; i < in.touchCount; ++i) seen = seen || in.touches[size_t(i)].id == holds_[s].touchId;
    if (!seen) release(static_cast<int>(s), false);
  }

  for (int i = 0; i < in.touchCount; ++i) {
    const Touch& t = in.touches[size_t(i)];
    int slot = slotOf(t.id);
    switch (t.phase) {
      case TouchPhase::Began:
        // A second Began for a finger already tracked is ignored, which keeps the button's count
        // right.
        if (slot < 0) press(t.id, t.position);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        // A finger already down before it was seen going down presses nothing.
        if (slot < 0) {
          int s = freeSlot();
          if (s >= 0) holds_[size_t(s)] = Hold{t.id, nullptr, true};
        }
        break;
      case TouchPhase::Ended: {
        // Down and up within one frame is a tap: press first.
        if (slot < 0) slot = press(t.id, t.position);
        if (slot < 0) break;
        Button* held = holds_[size_t(slot)].button;
        // The hit test runs before release() fires anything, so a release handler that changes the
        // screen cannot alter whether this counts as a click.
        release(slot, held && topButtonAt(world_, t.position, w, h) == held);
        break;
      }
      case TouchPhase::Canceled:
        // A cancelled touch fires the release when it was the last hold, never a click.
        if (slot >= 0) release(slot, false);
        break;
    }
  }
}

void UiSystem::enableDrawing(bool on) {
  drawing_ = on;
  // The renderer's destructor deletes GL objects, so the context must be current here. A later
  // draw makes a new renderer.
  if (!on) renderer_.reset();
}

void UiSystem::setFontFile(std::string path) {
  fontFile_ = std::move(path);
  font_ = std::make_unique<Font>();
  // Only marks the file as unread; the next draw loads it and uploads its glyphs.
  fontTried_ = false;
  if (renderer_) renderer_->resetFont();
}

bool UiSystem::fontLoaded() const { return font_->loaded(); }

uint32_t UiSystem::drawCallsLastFrame() const { return renderer_ ? renderer_->drawCalls() : 0; }
size_t UiSystem::verticesLastFrame() const { return list_->verts.size(); }

void UiSystem::draw(World& world, int w, int h) {
  if (!drawing_ || w <= 0 || h <= 0) return;
  if (!renderer_) {
    renderer_ = std::make_unique<UiRenderer>();
    fontTried_ = false;  // a new renderer needs the glyph pixels again
  }
  if (!renderer_->ok()) return;
  // Texts that registered new fallback characters since the last bake get them baked.
  if (fontTried_ && font_->loaded() && font_->fallbackVersion() != FontFallback::version()) {
    fontTried_ = false;
    renderer_->resetFont();
  }
  if (!fontTried_) {
    // Set before loading, so a file that cannot be read is tried once and not on every frame.
    fontTried_ = true;
    font_->load(fontFile_);
  }
  // Has to come before the list is built: frames are valid only after it, and a repack would leave
  // collected texture corners pointing at old places.
  atlas_.build();
  if (renderer_->atlasVersion() != atlas_.version()) {
    renderer_->syncAtlas(atlas_);
  }
  renderer_->syncFont(*font_);
  // The CPU copy is dropped once uploaded, which is why a new renderer has to load the file again.
  if (renderer_->fontUploaded()) font_->releaseAtlasPixels();

  UiDrawList& list = *list_;
  list.clear();
  Builder b(list, atlas_, *font_);
  // Cleared even when nothing is measured, so no pointers to objects of an earlier frame remain.
  coverage_.clear();
  if (measuring_) b.recordCoverage(&coverage_);
  uitree::activeCanvases(world, canvases_);
  for (const Canvas* c : canvases_) b.visit(c->gameObject(), canvasPlacement(*c, w, h), true);

  overlays_.clear();
  for (Overlay* o : Overlay::all()) {
    const GameObject& g = o->gameObject();
    if (&g.world() != &world || g.destroyed() || !o->isActiveAndEnabled()) continue;
    // Inserts before the first overlay of a higher order, so equal orders keep their creation
    // order: 0, 5, 0 becomes first, third, second.
    auto pos = std::find_if(overlays_.begin(), overlays_.end(), [&](Overlay* x) { return o->overlayOrder < x->overlayOrder; });
    overlays_.insert(pos, o);
  }
  ListPainter painter(b, atlas_, w, h);
  for (Overlay* o : overlays_) {
    // Overlays are measured like canvas objects, with whatever the callback added counted for its
    // object.
    const size_t from = b.mark();
    o->drawOverlay(painter);
    b.covered(o->gameObject(), from);
  }

  // The list is not cleared after drawing, so verticesLastFrame() can still count it.
  renderer_->draw(list, w, h);
}

}  // namespace engine
