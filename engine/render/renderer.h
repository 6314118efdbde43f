#pragma once
// The two drawing backends behind engine::RenderService.
//   GlRenderer   OpenGL 3.3 core through libepoxy; needs a current context (see
//                engine/platform/desktop_platform.h and gl_context.h).
//   NullRenderer no GL at all: builds the same frame and counts the draw calls it would make.
// Both draw the main camera's view of the world: opaque groups instanced per material,
// mesh and sub-mesh; then transparent surfaces back to front; then particles.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/services.h"
#include "engine/render/render_queue.h"

namespace engine {

class NullRenderer : public RenderService {
 public:
  void drawFrame(World& world, int width, int height) override;
  uint32_t drawCallsLastFrame() const override { return drawCalls_; }
  const RenderQueue& lastQueue() const { return queue_; }

 private:
  RenderQueue queue_;
  uint32_t drawCalls_ = 0;
};

class GlRenderer : public RenderService {
 public:
  // Null with the reason in *error when the current context cannot run the renderer
  // (no context, older than 3.3, a shader that does not compile).
  static std::unique_ptr<GlRenderer> create(std::string* error = nullptr);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws into the default framebuffer. Leaves no program, vertex array or blending
  // bound, depth testing and face culling off, for the interface pass that follows.
  void drawFrame(World& world, int width, int height) override;
  uint32_t drawCallsLastFrame() const override { return drawCalls_; }
  const RenderQueue& lastQueue() const { return queue_; }

 private:
  GlRenderer() = default;
  bool init(std::string* error);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderQueue queue_;
  uint32_t drawCalls_ = 0;
};

// Reads back the default framebuffer of the current context (the frame just drawn,
// before it is shown): RGBA8 rows from the top of the image down.
std::vector<uint8_t> readFramebuffer(int width, int height);
// Writes the current frame to a PNG file. False with the reason in *error when there is
// nothing to read or the file cannot be written.
bool saveScreenshot(const std::string& path, int width, int height, std::string* error = nullptr);
// The same at the current window's drawable size.
bool saveScreenshot(const std::string& path, std::string* error = nullptr);

}  // namespace engine
