/*
 * Builds GL programs from shader source parts and refills per-frame buffers. Program building runs
 * through the shader compile step once per stage, and a failure at any step frees what was made so
 * far and comes back as 0 with the driver's log.
 */
#include "engine/render/gl_util.h"

#include <algorithm>
#include <vector>

namespace engine::gl {

bool defaultFramebufferDoubleBuffered() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  // Starts at 1 so that a query that writes nothing still reports a back buffer.
  GLint doubleBuffered = 1;
  glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
  return doubleBuffered != 0;
#endif
}

GLuint compileShader(GLenum type, std::initializer_list<const char*> sources, std::string* error) {
  GLuint s = glCreateShader(type);
  const std::vector<const char*> parts(sources);
  // The null length array tells GL that each part ends at its own terminator.
  glShaderSource(s, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint buildProgram(std::initializer_list<const char*> vertexSources, std::initializer_list<const char*> fragmentSources,
                    std::string* error) {
  GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSources, error);
  if (!vs) return 0;
  GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSources, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // Deleting an attached shader only flags it, so it lives until the program goes. Doing this
  // before the status check covers both outcomes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    glDeleteProgram(id);
    if (error) *error = std::string("shader link: ") + log;
    return 0;
  }
  return id;
}

// With capacity 1000, a request for 1200 bytes grows the store to 2000, while 5000 bytes gives
// exactly 5000. The caller keeps one capacity per buffer.
void streamUpload(GLenum target, size_t& capacity, const void* data, size_t bytes) {
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace engine::gl
