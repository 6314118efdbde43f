#include <SDL.h>

#include <cstring>

#include "engine/core/output_file.h"
#include "engine/render/gl_util.h"
#include "engine/render/renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

std::vector<uint8_t> readFramebuffer(int width, int height) {
  std::vector<uint8_t> px;
  if (width <= 0 || height <= 0 || !SDL_GL_GetCurrentContext()) return px;
  px.resize(static_cast<size_t>(width) * height * 4);
  const bool doubleBuffered = gl::defaultFramebufferDoubleBuffered();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The frame just drawn and not yet shown is in the back buffer (single-buffered
  // surfaces, such as offscreen ones, have only the front).
  glReadBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  if (glGetError() != GL_NO_ERROR) return {};
  // GL rows run bottom-up; images are stored top-down.
  size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = px.data() + static_cast<size_t>(y) * row;
    uint8_t* b = px.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // The window is opaque whatever alpha the scene wrote.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

bool saveScreenshot(const std::string& path, int width, int height, std::string* error) {
  auto fail = [&](const std::string& w) { if (error) *error = w; return false; };
  if (width <= 0 || height <= 0) return fail("nothing to capture: the image is " + std::to_string(width) + "x" + std::to_string(height));
  if (!SDL_GL_GetCurrentContext()) return fail("no OpenGL context to read the frame from");
  std::vector<uint8_t> px = readFramebuffer(width, height);
  if (px.empty()) return fail("reading the frame back failed");
  // Encoded in memory and written through a checked file: stb's own file writer does not
  // check its writes, and a full disk left a 0-byte picture that passed as saved.
  std::string png;
  auto append = [](void* to, void* data, int size) { static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<size_t>(size)); };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, px.data(), width * 4)) return fail("encoding the PNG failed");
  std::string why;
  if (!OutputFile::writeAll(path, png, why)) return fail(why);
  return true;
}

bool saveScreenshot(const std::string& path, std::string* error) {
  int w = 0, h = 0;
  if (SDL_Window* win = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(win, &w, &h);
  return saveScreenshot(path, w, h, error);
}

}  // namespace engine
