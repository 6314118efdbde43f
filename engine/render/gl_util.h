#pragma once
// Shader building shared by the scene renderer and the interface renderer. Needs a
// current GL context.
#include <epoxy/gl.h>

#include <cstddef>
#include <initializer_list>
#include <string>

namespace engine::gl {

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
