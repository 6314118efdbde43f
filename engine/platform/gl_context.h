#pragma once
// An OpenGL 3.3 core context without a visible window, for headless pictures
// (--screenshot in --headless runs), tests and benchmarks. Where no display exists it
// uses SDL's offscreen video driver (EGL on Mesa: llvmpipe, no X server needed); a
// SDL_VIDEODRIVER set in the environment wins.
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class GlContext {
 public:
  // Null with the reason in *error when no context can be made.
  static std::unique_ptr<GlContext> create(int width = 960, int height = 540, std::string* error = nullptr);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Drawable size in pixels.
  int width() const { return w_; }
  int height() const { return h_; }
  // Makes this context current again (after another context was used).
  void makeCurrent();
  // Shows the drawn frame (a no-op to look at, but keeps buffers flowing as a window would).
  void swap();
  // The GL version the driver gave, "4.5 (Core Profile) Mesa ...".
  std::string versionString() const;

 private:
  GlContext() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int w_ = 0, h_ = 0;
};

namespace detail {
// Creates an SDL window with a current GL 3.3 core context (depth 24, double-buffered).
// The video subsystem must be initialised. False with the reason in *error.
bool createGlWindow(const char* title, int width, int height, uint32_t windowFlags, SDL_Window** window, void** context,
                    std::string* error);
}  // namespace detail

}  // namespace engine
