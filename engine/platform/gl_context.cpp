/*
 * Makes an OpenGL context on a hidden window and tears it down again. The create call starts SDL
 * video, and createGlWindow sets the attributes, then makes the window and the context and makes
 * that context current. The resulting object owns the window, the context and one hold on the
 * video subsystem, which its destructor gives back in reverse order.
 */
#include "engine/platform/gl_context.h"

#include <SDL.h>

#include "engine/platform/web_page.h"
#include "engine/render/gl_util.h"

namespace engine {

namespace detail {
// The two outputs are written only on success; a failure destroys whatever was made, so the caller
// can try again.
bool createGlWindow(const char* title, int width, int height, uint32_t flags, SDL_Window** window, void** context,
                    std::string* error) {
  auto fail = [&](const std::string& w) { if (error) *error = w; return false; };
  // SDL keeps these attributes globally, so earlier settings are cleared first. The new ones must
  // be in place before the window is created, because its pixel format is chosen from them.
  SDL_GL_ResetAttributes();
#ifdef __EMSCRIPTEN__
  // WebGL 2 is what a browser calls OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags | SDL_WINDOW_OPENGL);
  if (!w) return fail(std::string("cannot create a window: ") + SDL_GetError());
  SDL_GLContext c = SDL_GL_CreateContext(w);
  if (!c) {
    // Copied first, since the clean-up calls below may overwrite SDL's error text.
    std::string why = SDL_GetError();
    SDL_DestroyWindow(w);
    return fail("cannot create an OpenGL 3.3 core context: " + why);
  }
  if (SDL_GL_MakeCurrent(w, c) != 0) {
    std::string why = SDL_GetError();
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    return fail("cannot make the OpenGL context current: " + why);
  }
  *window = w;
  *context = c;
  return true;
}
}  // namespace detail

std::unique_ptr<GlContext> GlContext::create(int width, int height, std::string* error) {
  auto fail = [&](const std::string& w) -> std::unique_ptr<GlContext> { if (error) *error = w; return nullptr; };
  if (width <= 0 || height <= 0) return fail("context size must be positive");
#ifdef __EMSCRIPTEN__
  if (!web::inPage()) return fail("node has no WebGL");
#endif
  // Headless runs have no display: try the offscreen driver first, then whatever SDL
  // finds (a hidden window). A driver named in the environment is the only one tried.
  const bool envDriver = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  std::string why;
  std::unique_ptr<GlContext> g(new GlContext());
  for (int attempt = envDriver ? 1 : 0; attempt < 2; ++attempt) {
    if (attempt == 0) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
    // Reset at once, so the second attempt and later video starts are not tied to the offscreen
    // driver.
    if (attempt == 0) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (rc != 0) {
      why = std::string("cannot start SDL video: ") + SDL_GetError();
      continue;
    }
    if (detail::createGlWindow("Highway (offscreen)", width, height, SDL_WINDOW_HIDDEN, &g->window_, &g->context_, &why)) break;
    // Balances the successful start above; a failed start skips this, having nothing to give back.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (!g->context_) return fail(why);
  SDL_GL_SetSwapInterval(0);
  SDL_GL_GetDrawableSize(g->window_, &g->w_, &g->h_);
  if (g->w_ <= 0 || g->h_ <= 0) { g->w_ = width; g->h_ = height; }
  return g;
}

GlContext::~GlContext() {
  if (context_) {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  if (window_) SDL_DestroyWindow(window_);
  // A window is kept only when video was started for it, so it also marks the hold. SDL counts
  // these holds, so other users of video are not cut off.
  if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::makeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }
void GlContext::swap() { SDL_GL_SwapWindow(window_); }

// Needs a current context: without one the GL call gives null, and a string must not be built from
// that.
std::string GlContext::versionString() const {
  const GLubyte* v = glGetString(GL_VERSION);
  return v ? reinterpret_cast<const char*>(v) : "";
}

}  // namespace engine
