/*
 * Draws a finished list of interface triangles through GL, with one program per kind of triangle
 * and one vertex buffer for the whole list. Syncing the atlas only marks its pages stale; their
 * pixels travel when a batch first binds the page inside draw. The glyph texture is filled once
 * and refilled only after a reset. Both syncs belong before the draw that relies on them, and
 * batches go out in list order because later ones blend over earlier ones.
 */
#include "engine/ui/ui_renderer.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl_util.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite_atlas.h"

namespace engine {

namespace {

// Window pixels map straight to clip space with no flip, since both have y up: on a 960 pixel wide
// window x = 240 becomes 240 / 960 * 2 - 1 = -0.5.
const char* kVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Everything is premultiplied: page texels, tints and the output. One shader per kind of
// triangle (kKindSprite, kKindGlyph, kKindSolid, in that order): on a software rasterizer
// a shader that picks its kind per pixel pays for both texture reads everywhere. (Dropping
// the pixels of empty texels was measured too: it costs llvmpipe more than it saves.)
const char* kFragments[3] = {
    R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uPage;
out vec4 outColor;
void main() { outColor = texture(uPage, vUv) * vColor; }
)",
    R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uGlyphs;
out vec4 outColor;
void main() { outColor = vColor * texture(uGlyphs, vUv).r; }
)",
    R"(in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)"};

// Leaves the texture bound, which the constructor relies on for its upload. The linear minifying
// filter matters: GL's default expects mipmaps, and without them the texture would be incomplete.
void setupTexture(GLuint tex) {
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

UiRenderer::UiRenderer() {
  for (int k = 0; k < 3; ++k) {
    std::string why;
    const unsigned p = gl::buildProgram({gl::kShaderVersion, kVertex}, {gl::kShaderVersion, kFragments[k]}, &why);
    if (!p) {
      Log::info("ui shader: %s", why.c_str());
      // One failed program undoes the others, so ok() turns false and draw does nothing. The
      // buffers and textures stay 0, which the destructor skips.
      for (unsigned& q : programs_)
        if (q) glDeleteProgram(q);
      for (unsigned& q : programs_) q = 0;
      return;
    }
    programs_[k] = p;
    glUseProgram(p);
    // Sampler units are fixed here for good: pages on unit 0 and glyphs on unit 1, as draw binds
    // them.
    if (k == kKindSprite) glUniform1i(glGetUniformLocation(p, "uPage"), 0);
    if (k == kKindGlyph) glUniform1i(glGetUniformLocation(p, "uGlyphs"), 1);
    screenLocs_[k] = glGetUniformLocation(p, "uScreen");
  }
  glUseProgram(0);
  program_ = programs_[kKindSprite];

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE scales the bytes to 0..1, so 255 arrives as 1.0. The vertex's kind byte is not an
  // attribute; the batch picks the program.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, rgba)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  // A one-texel glyph atlas until the font arrives, so the sampler is always complete.
  glGenTextures(1, &fontTex_);
  setupTexture(fontTex_);
  uint8_t zero = 0;
  // Glyph rows are one byte per pixel, so their length need not be a multiple of GL's default
  // alignment of 4, which is restored afterwards.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}

UiRenderer::~UiRenderer() {
  if (!pages_.empty()) glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
  if (fontTex_) glDeleteTextures(1, &fontTex_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  for (unsigned p : programs_)
    if (p) glDeleteProgram(p);
}

void UiRenderer::abandon() {
  // With the names cleared, the destructor finds nothing to delete and makes no GL call.
  pages_.clear();
  pageStale_.clear();
  fontTex_ = vbo_ = vao_ = program_ = 0;
  for (unsigned& p : programs_) p = 0;
}

// Pages go to the GPU when a frame first draws from them: the window's first frame (the
// loading screen) waits for its own page only, and pages no screen shows cost no memory
// in the driver.
void UiRenderer::syncAtlas(const SpriteAtlas& atlas) {
  if (atlas.version() == atlasVersion_) return;
  atlasVersion_ = atlas.version();
  atlas_ = &atlas;
  const int n = atlas.pageCount();
  // Textures are only added, never removed: after a repack into fewer pages the spare ones stay
  // until the renderer goes.
  while (static_cast<int>(pages_.size()) < n) {
    GLuint t = 0;
    glGenTextures(1, &t);
    setupTexture(t);
    pages_.push_back(t);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // A repack can move sprites on any page, so no earlier upload is kept.
  pageStale_.assign(pages_.size(), 1);
}

void UiRenderer::uploadPage(int i) {
  // Cleared before the check below, so a texture beyond the atlas's page count is not tried again
  // until the next sync.
  pageStale_[size_t(i)] = 0;
  if (!atlas_ || i >= atlas_->pageCount()) return;
  // Band by band: only a few rows of a page are ever on the CPU beside the GPU's copy.
  constexpr int kBandRows = 64;
  const int w = atlas_->pageWidth(i), h = atlas_->pageHeight(i);
  glBindTexture(GL_TEXTURE_2D, pages_[size_t(i)]);
  // Reserves the storage without pixels; the bands then fill it. A page 100 rows high takes two
  // bands, 64 rows and then 36.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  band_.resize(size_t(w) * kBandRows * 4);
  for (int y = 0; y < h; y += kBandRows) {
    const int rows = std::min(kBandRows, h - y);
    atlas_->pagePixelRows(i, y, rows, band_.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, band_.data());
  }
}

void UiRenderer::syncFont(const Font& font) {
  // While the font has no pixels the flag stays false, so a later call tries again.
  if (fontUploaded_ || !font.loaded() || font.atlas().empty()) return;
  fontUploaded_ = true;
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth(), font.atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
               font.atlas().data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void UiRenderer::draw(const UiDrawList& list, int w, int h) {
  drawCalls_ = 0;
  if (!program_ || list.verts.empty() || w <= 0 || h <= 0) return;
  // These four switches are put back at the end. The blend function and the viewport keep the
  // values set below.
  GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE), blend = glIsEnabled(GL_BLEND),
            scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // The source factor is ONE because colours already carry their alpha; GL_SRC_ALPHA would apply
  // it twice and darken soft edges.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, w, h);

  for (int k = 0; k < 3; ++k) {
    glUseProgram(programs_[k]);
    glUniform2f(screenLocs_[k], static_cast<float>(w), static_cast<float>(h));
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  gl::streamUpload(GL_ARRAY_BUFFER, vboBytes_, list.verts.data(), list.verts.size() * sizeof(UiVertex));
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  // Unit 0 stays active from here, so binding or uploading a page in the loop cannot displace the
  // glyph texture on unit 1.
  glActiveTexture(GL_TEXTURE0);
  // Neither start value matches a real page, the "no page" value -1 or a kind, so the first batch
  // always sets its state.
  int bound = -2, kindInUse = -1;
  for (const UiBatch& b : list.batches) {
    if (b.count == 0) continue;
    const int kind = b.kind < 3 ? static_cast<int>(b.kind) : static_cast<int>(kKindSolid);
    if (kind != kindInUse) {
      glUseProgram(programs_[kind]);
      kindInUse = kind;
    }
    if (kind == kKindSprite) {
      // A page number out of range falls back to page 0, or to no texture when there are no pages.
      int page = b.page >= 0 && b.page < static_cast<int>(pages_.size()) ? b.page : (pages_.empty() ? -1 : 0);
      if (page != bound) {
        if (page >= 0 && pageStale_[size_t(page)]) uploadPage(page);
        glBindTexture(GL_TEXTURE_2D, page >= 0 ? pages_[size_t(page)] : 0);
        bound = page;
      }
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++drawCalls_;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

}  // namespace engine
