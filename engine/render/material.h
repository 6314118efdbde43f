#pragma once
// How a surface looks: a colour, an optional texture with a scrolling offset, lit or
// unlit, an emissive glow (lamps, head lights) and whether it blends. Renderers share
// materials through shared_ptr, so changing a shared material changes every user (the
// road's materials follow the tunnel light that way).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gpu_resource.h"

namespace engine {

// An RGBA8 image made in code, rows from the bottom up (the first row is v = 0).
class Texture {
 public:
  enum class Filter : uint8_t { Point, Bilinear };
  enum class Wrap : uint8_t { Repeat, Clamp };

  // Throws std::invalid_argument unless width, height > 0 and pixels hold width*height*4 bytes.
  Texture(int width, int height, std::vector<uint8_t> rgba, std::string name = "Texture");
  // A texture of one colour.
  static std::shared_ptr<Texture> solid(const Vec4& color, std::string name = "Solid");
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  std::string name;
  Filter filter = Filter::Bilinear;
  Wrap wrap = Wrap::Repeat;
  bool mipmaps = true;

  int width() const { return w_; }
  int height() const { return h_; }
  const std::vector<uint8_t>& pixels() const { return px_; }
  // Replaces the pixels (same size rules as the constructor); uploaded at the next draw.
  void setPixels(int width, int height, std::vector<uint8_t> rgba);
  Vec4 pixel(int x, int y) const;
  uint64_t version() const { return version_; }

  // GL backend state.
  GpuHandle gpu;
  uint64_t gpuVersion = 0;

 private:
  int w_ = 0, h_ = 0;
  std::vector<uint8_t> px_;
  uint64_t version_ = 1;
};

class Material {
 public:
  Material() : id_(++nextId_) {}
  explicit Material(std::string n, const Vec4& c = Vec4(1.0f)) : name(std::move(n)), color(c), id_(++nextId_) {}
  // A copy is a new material (its own id), as when a renderer takes a material of its own.
  Material(const Material& o);
  Material& operator=(const Material& o);

  std::string name = "Material";
  Vec4 color{1.0f};                        // multiplies the texture and the vertex colours
  std::shared_ptr<Texture> mainTexture;    // none: plain colour
  Vec2 mainTextureOffset{0.0f};            // "_MainTex" offset; scrolls the sky and the road
  Vec2 mainTextureScale{1.0f};
  bool lit = true;                         // false: colour as is, no light or ambient
  Vec3 emission{0.0f};                     // added after lighting (lamps glow in tunnels)
  bool transparent = false;                // blended over the opaque scene, drawn back to front
  bool additive = false;                   // transparent only: adds light (flames, glows)
  bool doubleSided = false;                // draw back faces too

  uint32_t id() const { return id_; }

 private:
  uint32_t id_;
  static inline uint32_t nextId_ = 0;
};

}  // namespace engine
