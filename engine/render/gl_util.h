#pragma once
// Shader building shared by the scene renderer and the interface renderer. Needs a
// current GL context. The one place that says where the GL entry points come from:
// libepoxy on the desktop, the browser's WebGL 2 (OpenGL ES 3.0) in the web build.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstddef>
#include <initializer_list>
#include <string>

namespace engine::gl {

// The first source part of every shader. The bodies keep to what GLSL 3.30 core and GLSL
// ES 3.00 share, so only this line and the precisions differ.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderVersion = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kShaderVersion = "#version 330 core\n";
#endif

// Whether the default framebuffer has a back buffer (WebGL has no such query: it always has).
bool defaultFramebufferDoubleBuffered();

// Compiles a shader from its source parts, given in order (a version line, defines, the
// body). 0 with "<stage> shader: <driver log>" in *error when it does not compile.
GLuint compileShader(GLenum type, std::initializer_list<const char*> sources, std::string* error = nullptr);

// Compiles both stages and links them; the shader objects are freed either way. 0 with
// the reason in *error.
GLuint buildProgram(std::initializer_list<const char*> vertexSources, std::initializer_list<const char*> fragmentSources,
                    std::string* error = nullptr);

// Fills the buffer bound to `target` with fresh storage each call, so the driver need not
// wait for last frame's draws; the store grows (doubling) to hold `bytes` and `capacity`
// remembers its size.
void streamUpload(GLenum target, size_t& capacity, const void* data, size_t bytes);

}  // namespace engine::gl
