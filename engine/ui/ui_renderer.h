#pragma once
// Internal to engine/ui: the GL side of the interface pass. The draw list is built on the
// CPU by UiSystem (no GL involved); the renderer uploads the atlas pages and the glyph
// atlas when they change and draws the list in as few calls as the pages allow.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SpriteAtlas;
class Font;

struct UiVertex {
  float x, y;        // window pixels
  float u, v;
  uint8_t rgba[4];   // premultiplied tint
  uint8_t kind;      // 0 sprite page, 1 glyph coverage, 2 plain colour
  uint8_t pad[3];
};
static_assert(sizeof(UiVertex) == 24);

enum : uint8_t { kKindSprite = 0, kKindGlyph = 1, kKindSolid = 2 };

// A run of vertices of one kind, drawn with one shader and one page bound (-1: none).
struct UiBatch {
  int page = -1;
  uint32_t first = 0;
  uint32_t count = 0;
  uint8_t kind = kKindSolid;
};

// Collects triangles; starts a new batch when the kind changes or a sprite needs another
// atlas page. Each kind has a shader of its own, so a fill reads no texture and no pixel
// chooses between kinds.
class UiDrawList {
 public:
  void clear() { verts.clear(); batches.clear(); }
  void use(int page, uint8_t kind) {
    if (kind != kKindSprite) page = -1;
    if (batches.empty() || batches.back().kind != kind || batches.back().page != page)
      batches.push_back(UiBatch{page, static_cast<uint32_t>(verts.size()), 0, kind});
  }
  void vertex(Vec2 p, Vec2 uv, const uint8_t* rgba, uint8_t kind) {
    UiVertex v{p.x, p.y, uv.x, uv.y, {rgba[0], rgba[1], rgba[2], rgba[3]}, kind, {0, 0, 0}};
    verts.push_back(v);
    ++batches.back().count;
  }
  std::vector<UiVertex> verts;
  std::vector<UiBatch> batches;
};

class UiRenderer {
 public:
  // Needs a current GL 3.3 core context.
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool ok() const { return program_ != 0; }
  void syncAtlas(const SpriteAtlas& atlas);
  uint64_t atlasVersion() const { return atlasVersion_; }
  void syncFont(const Font& font);
  void draw(const UiDrawList& list, int width, int height);
  uint32_t drawCalls() const { return drawCalls_; }
  // The glyph atlas is uploaded again on the next syncFont.
  void resetFont() { fontUploaded_ = false; }
  bool fontUploaded() const { return fontUploaded_; }
  // Forget the GL names without deleting them (the context is already gone).
  void abandon();

 private:
  unsigned programs_[3] = {0, 0, 0};  // by kind: sprite, glyph, solid
  int screenLocs_[3] = {-1, -1, -1};
  unsigned program_ = 0;  // the sprite one: all three or none
  unsigned vao_ = 0, vbo_ = 0, fontTex_ = 0;
  void uploadPage(int i);
  std::vector<unsigned> pages_;
  std::vector<uint8_t> pageStale_;  // by page: its pixels are still to go to the GPU
  std::vector<uint8_t> band_;       // rows on their way to a page
  const SpriteAtlas* atlas_ = nullptr;  // the atlas last synced (it outlives the renderer)
  uint64_t atlasVersion_ = ~uint64_t(0);
  size_t vboBytes_ = 0;
  uint32_t drawCalls_ = 0;
  bool fontUploaded_ = false;
};

}  // namespace engine
