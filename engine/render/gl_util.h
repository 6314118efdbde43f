#pragma once
// Shader building shared by the scene renderer and the interface renderer. Needs a
// current GL context.
#include <epoxy/gl.h>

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

}  // namespace engine::gl
