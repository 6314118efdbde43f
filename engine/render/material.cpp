/*
 * Holds the CPU side of textures and materials. Pixel data is checked before it is stored, and
 * each replacement raises a version number that marks the image as changed. Materials carry ids
 * that tell separate copies apart.
 */
#include "engine/render/material.h"

#include <stdexcept>

namespace engine {

static void checkPixels(int w, int h, const std::vector<uint8_t>& px) {
  if (w <= 0 || h <= 0) throw std::invalid_argument("Texture: size must be positive");
  // Widening before multiplying keeps large sizes from overflowing int.
  if (px.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
    throw std::invalid_argument("Texture: " + std::to_string(px.size()) + " bytes given for " + std::to_string(w) + "x" +
                                std::to_string(h) + " RGBA8");
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string n) : name(std::move(n)) {
  checkPixels(width, height, rgba);
  w_ = width;
  h_ = height;
  px_ = std::move(rgba);
}

std::shared_ptr<Texture> Texture::solid(const Vec4& c, std::string name) {
  // Rounds to the nearest step after clamping: 0.5 becomes 127.5 and is stored as 128.
  auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
  auto t = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{to8(c.r), to8(c.g), to8(c.b), to8(c.a)}, std::move(name));
  t->mipmaps = false;
  return t;
}

static gpu::Kind kTexKinds[3] = {gpu::Kind::Texture, gpu::Kind::Texture, gpu::Kind::Texture};

Texture::~Texture() { gpu::release(gpu, kTexKinds); }

void Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
  // Runs first, so a throw leaves the old image, size and version untouched.
  checkPixels(width, height, rgba);
  w_ = width;
  h_ = height;
  px_ = std::move(rgba);
  ++version_;
}

Vec4 Texture::pixel(int x, int y) const {
  x = std::clamp(x, 0, w_ - 1);
  y = std::clamp(y, 0, h_ - 1);
  // Four bytes per pixel, row by row: in an image 4 wide, x 1 and y 2 starts at byte (2 * 4 + 1) *
  // 4 = 36.
  const uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// The texture is shared with the source, not duplicated; only the id is new.
Material::Material(const Material& o)
    : name(o.name), color(o.color), mainTexture(o.mainTexture), mainTextureOffset(o.mainTextureOffset),
      mainTextureScale(o.mainTextureScale), lit(o.lit), emission(o.emission), transparent(o.transparent),
      additive(o.additive), doubleSided(o.doubleSided), id_(++nextId_) {}

// Takes over the look but keeps this material's own id, so the two stay distinct.
Material& Material::operator=(const Material& o) {
  if (this == &o) return *this;
  uint32_t keep = id_;
  name = o.name; color = o.color; mainTexture = o.mainTexture; mainTextureOffset = o.mainTextureOffset;
  mainTextureScale = o.mainTextureScale; lit = o.lit; emission = o.emission; transparent = o.transparent;
  additive = o.additive; doubleSided = o.doubleSided;
  id_ = keep;
  return *this;
}

}  // namespace engine
