/*
 * Draws the world through OpenGL. Each frame frees discarded GL names, clears the window, has the
 * render queue sort the scene into batches, and uploads all instance matrices at once. Skinned
 * meshes and particles are turned into plain triangles in shared stream buffers first; then opaque
 * batches, transparent batches and particles are drawn in that order. Meshes, textures and shaders
 * are uploaded or built when first needed, and a small cache of the bound state saves repeated
 * binds. The null renderer builds the same queue and only counts its draw calls.
 */
#include <SDL.h>

#include <cstddef>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/screen_shape.h"
#include "engine/render/camera.h"
#include "engine/render/gl_util.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {

// Faces are flat and the light is directional, so lighting per vertex is exact and
// leaves the fragment stage (the cost on a software rasteriser) a multiply and the fog.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
uniform mat4 uViewProj;
uniform vec4 uColor;
uniform int uLit;          // 0 unlit, 1 lit, 2 lit on both sides
uniform vec3 uAmbient;
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;  // colour times intensity
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec2 uTexOffset;
uniform vec2 uTexScale;
out vec4 vTint;
out vec2 vUv;
out float vDepth;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec4 tint = uColor * aColor;
  if (uLit != 0) {
    // Inverse-transpose of a rotation-and-scale matrix without inverting: each column
    // divided by its squared length.
    vec3 c0 = model[0].xyz, c1 = model[1].xyz, c2 = model[2].xyz;
    vec3 n = normalize(c0 * (aNormal.x / max(dot(c0, c0), 1e-12)) + c1 * (aNormal.y / max(dot(c1, c1), 1e-12)) +
                       c2 * (aNormal.z / max(dot(c2, c2), 1e-12)));
    float ndl = dot(n, -uLightDir);
    ndl = uLit == 2 ? abs(ndl) : max(ndl, 0.0);
    tint.rgb *= uAmbient + uLightColor * ndl;
  }
  vTint = tint;
  vUv = aUv * uTexScale + uTexOffset;
  // Depth along the view axis is affine in position, so it interpolates exactly.
  vDepth = dot(world.xyz - uCameraPos, uCameraForward);
  gl_Position = uViewProj * world;
}
)";

// The fog factor f is the share of the surface's own colour: 1 is clear, 0 is all fog. Emission is
// added after light and texture, so neither darkens it, but fog still covers it.
const char* kFragmentShader = R"(
in vec4 vTint;
in vec2 vUv;
in float vDepth;
#ifdef TEXTURED
uniform sampler2D uTex;
#endif
uniform vec3 uEmission;
uniform int uFogMode;     // 0 none, 1 linear, 2 exp, 3 exp2
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // linear: scale and bias of the depth; exp: density
out vec4 fragColor;
void main() {
#ifdef TEXTURED
  vec4 c = vTint * texture(uTex, vUv);
#else
  vec4 c = vTint;
#endif
  vec3 rgb = c.rgb + uEmission;
  if (uFogMode != 0) {
    float f;
    if (uFogMode == 1) f = vDepth * uFogParams.x + uFogParams.y;
    else if (uFogMode == 2) f = exp(-uFogParams.z * vDepth);
    else { float k = uFogParams.z * vDepth; f = exp(-k * k); }
    rgb = mix(uFogColor, rgb, clamp(f, 0.0, 1.0));
  }
  fragColor = vec4(rgb, c.a);
}
)";

// First of the four locations, 5 to 8, that carry the model matrix one column each. They must
// match aModel0 to aModel3 in the vertex shader.
constexpr GLuint kInstanceAttrib = 5;

}  // namespace

// One compiled variant of the shader and its uniform locations.
struct GlProgram {
  GLuint id = 0;
  GLint uViewProj = -1, uTexOffset = -1, uTexScale = -1, uTex = -1, uColor = -1, uLit = -1, uEmission = -1, uAmbient = -1,
        uLightDir = -1, uLightColor = -1, uCameraPos = -1, uCameraForward = -1, uFogMode = -1, uFogColor = -1,
        uFogParams = -1;

  // A uniform that a variant does not use, such as uTex without TEXTURED, gets location -1. GL
  // ignores writes to -1, so drawFrame can set the same uniforms on both variants.
  bool build(bool textured, std::string* error) {
    const char* defines = textured ? "#define TEXTURED 1\n" : "";
    // The version piece goes first because GLSL allows only comments and white space before
    // #version; the define follows it so that the #ifdef in the fragment shader sees it.
    id = gl::buildProgram({gl::kShaderVersion, defines, kVertexShader}, {gl::kShaderVersion, defines, kFragmentShader}, error);
    if (!id) return false;
// The member's own name is the string looked up, so a uniform renamed in the shader must be
// renamed here too, or its location silently becomes -1.
#define LOC(name) name = glGetUniformLocation(id, #name)
    LOC(uViewProj); LOC(uTexOffset); LOC(uTexScale); LOC(uTex); LOC(uColor); LOC(uLit); LOC(uEmission); LOC(uAmbient);
    LOC(uLightDir); LOC(uLightColor); LOC(uCameraPos); LOC(uCameraForward); LOC(uFogMode); LOC(uFogColor); LOC(uFogParams);
#undef LOC
    return true;
  }
};

// GL objects and scratch memory that last from frame to frame, together with the state cache that
// drawFrame resets at the start of each frame.
struct GlRenderer::Impl {
  GlProgram programs[2];  // plain colour, textured
  // programsOk starts true so that the build loop in drawFrame runs at all; programsTried keeps a
  // failed build from being repeated and logged every frame.
  bool programsTried = false, programsOk = true;
  const GlProgram* current = nullptr;
  GLuint instanceBuffer = 0;
  size_t instanceCapacity = 0;  // bytes
  GLuint streamVao = 0, streamVbo = 0, streamIbo = 0;
  size_t streamVboCapacity = 0, streamIboCapacity = 0;
  std::vector<Vertex> streamVertices;
  std::vector<uint32_t> streamIndices;
  std::vector<Vertex> skinScratch;
  // A slice of the stream buffers. An indexCount of 0 marks a slot that draws nothing but still
  // takes its place in the order.
  struct StreamRange { uint32_t baseVertex, firstIndex, indexCount; };
  std::vector<StreamRange> ranges;  // skinned batches then particle systems, in draw order
  // Stamped on every mesh and texture handle made here, to tie its names to this context.
  uint32_t generation = 0;
  void* context = nullptr;  // the context the names belong to
  GLint doubleBuffered = 1;

  // Per-frame state cache: skips redundant binds.
  const Material* boundMaterial = nullptr;
  GLuint boundTexture = 0;
  GLuint boundVao = 0;
  int blendState = -1;  // 0 opaque, 1 alpha, 2 additive
  int cullState = -1;

  // Needs the context that owns the names to be current. GL may hand out a deleted name again, so
  // drawFrame forgets its cached bindings right after this.
  void collectGarbage() {
    auto& g = gpu::garbage();
    if (!g.vertexArrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(g.vertexArrays.size()), g.vertexArrays.data());
    if (!g.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
    if (!g.textures.empty()) glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
    g.vertexArrays.clear();
    g.buffers.clear();
    g.textures.clear();
  }

  // Records into the bound vertex array and reads from the buffer bound to GL_ARRAY_BUFFER, so
  // both must be bound before the call.
  static void vertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  }

  // Uploads the mesh when it is new to this context or changed; false when it cannot be drawn.
  bool prepareMesh(Mesh& m) {
    // A mesh that once had GL names and then turned invalid is refused here until its version
    // changes. One that never had names is validated again on every call.
    if (m.gpu.valid() && m.gpuVersion == m.version()) return !m.gpuRejected;
    m.gpuVersion = m.version();
    std::string why;
    if (!m.validate(&why)) {
      // Logs only when the mesh goes from accepted to rejected, so a bad mesh does not fill the
      // log each frame.
      if (!m.gpuRejected) Log::info("mesh \"%s\" is not drawn: %s", m.name.c_str(), why.c_str());
      m.gpuRejected = true;
      return false;
    }
    m.gpuRejected = false;
    if (!m.gpu.valid()) {
      m.gpu = GpuHandle{};
      glGenVertexArrays(1, &m.gpu.names[0]);
      glGenBuffers(2, &m.gpu.names[1]);
      m.gpu.generation = generation;
      glBindVertexArray(m.gpu.names[0]);
      glBindBuffer(GL_ARRAY_BUFFER, m.gpu.names[1]);
      vertexLayout();
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpu.names[2]);
      // A divisor of 1 moves these attributes on once per instance instead of once per vertex.
      // Their pointers are left to drawBatch, because they depend on the batch's first instance.
      for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(kInstanceAttrib + i);
        glVertexAttribDivisor(kInstanceAttrib + i, 1);
      }
    } else {
      // The vertex array remembers its index buffer, so binding it is enough for the index upload
      // below. The GL_ARRAY_BUFFER binding is not part of it and has to be made again.
      glBindVertexArray(m.gpu.names[0]);
      glBindBuffer(GL_ARRAY_BUFFER, m.gpu.names[1]);
    }
    // The array was bound past bindVao, so the cache is told; otherwise bindVao could skip a bind
    // that is needed.
    boundVao = m.gpu.names[0];
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    return true;
  }

  // Returns the texture's name. An unchanged texture is not bound here, while an upload leaves it
  // bound and noted in boundTexture, so bindMaterial compares names afterwards and binds only if
  // needed.
  GLuint prepareTexture(Texture* t) {
    if (t->gpu.valid() && t->gpuVersion == t->version()) return t->gpu.names[0];
    if (!t->gpu.valid()) {
      t->gpu = GpuHandle{};
      glGenTextures(1, &t->gpu.names[0]);
      t->gpu.generation = generation;
    }
    t->gpuVersion = t->version();
    glBindTexture(GL_TEXTURE_2D, t->gpu.names[0]);
    boundTexture = t->gpu.names[0];
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    bool lin = t->filter == Texture::Filter::Bilinear;
    GLint minF = t->mipmaps ? (lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (lin ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, lin ? GL_LINEAR : GL_NEAREST);
    GLint wrap = t->wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t->gpu.names[0];
  }

  // Blended surfaces are still tested against depth but do not write it, so one drawn early cannot
  // hide another drawn later behind it. The reset value -1 equals no state, so the first call of a
  // frame always sets GL.
  void setBlend(int state) {
    if (state == blendState) return;
    blendState = state;
    if (state == 0) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    } else {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      glBlendFunc(GL_SRC_ALPHA, state == 2 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
  }

  void setCull(bool on) {
    int s = on ? 1 : 0;
    if (s == cullState) return;
    cullState = s;
    if (on) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
  }

  // Blend and cull are set before the early return because forceNoCull can differ between two uses
  // of the same material.
  void bindMaterial(const Material& m, bool forceNoCull = false) {
    setBlend(m.transparent ? (m.additive ? 2 : 1) : 0);
    setCull(!m.doubleSided && !forceNoCull);
    // Compares addresses, not contents: a material edited between two batches of one frame would
    // keep the uniforms already sent.
    if (boundMaterial == &m) return;
    boundMaterial = &m;
    const GlProgram& p = programs[m.mainTexture ? 1 : 0];
    if (current != &p) {
      glUseProgram(p.id);
      current = &p;
    }
    glUniform4fv(p.uColor, 1, &m.color[0]);
    // Double-sided lit materials use mode 2, where the shader takes the absolute value of the
    // light's angle term, so a back face is lit as if its normal were flipped.
    glUniform1i(p.uLit, m.lit ? (m.doubleSided ? 2 : 1) : 0);
    glUniform3fv(p.uEmission, 1, &m.emission[0]);
    if (m.mainTexture) {
      glUniform2fv(p.uTexOffset, 1, &m.mainTextureOffset[0]);
      glUniform2fv(p.uTexScale, 1, &m.mainTextureScale[0]);
      GLuint tex = prepareTexture(m.mainTexture.get());
      if (tex != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, tex);
        boundTexture = tex;
      }
    }
  }

  void bindVao(GLuint vao) {
    if (vao != boundVao) {
      glBindVertexArray(vao);
      boundVao = vao;
    }
  }

  // The stream vertex array never enables locations 5 to 8, so GL reads these constant values
  // instead: the four columns of an identity matrix. Stream vertices must therefore already be in
  // world space.
  void identityInstance() {
    glVertexAttrib4f(kInstanceAttrib + 0, 1, 0, 0, 0);
    glVertexAttrib4f(kInstanceAttrib + 1, 0, 1, 0, 0);
    glVertexAttrib4f(kInstanceAttrib + 2, 0, 0, 1, 0);
    glVertexAttrib4f(kInstanceAttrib + 3, 0, 0, 0, 1);
  }
};

// Returns null when init fails, with the reason in error if one was passed. The destructor then
// cleans up whatever init had already made.
std::unique_ptr<GlRenderer> GlRenderer::create(std::string* error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->init(error)) return nullptr;
  return r;
}

bool GlRenderer::init(std::string* error) {
  auto fail = [&](const std::string& w) { if (error) *error = w; return false; };
  if (!SDL_GL_GetCurrentContext()) return fail("no current OpenGL context");
#ifndef __EMSCRIPTEN__
  // The browser's context is WebGL 2 by construction; epoxy only exists on the desktop.
  int version = epoxy_gl_version();
  // The version comes as one number, major times ten plus minor: 33 is 3.3, and 21 is reported as
  // "2.1".
  if (epoxy_is_desktop_gl() && version < 33) return fail("OpenGL 3.3 needed, the context has " + std::to_string(version / 10) + "." + std::to_string(version % 10));
  if (!epoxy_is_desktop_gl()) return fail("a desktop OpenGL context is needed (got OpenGL ES)");
#endif
  impl_ = std::make_unique<Impl>();
  Impl& d = *impl_;
  d.generation = gpu::beginGeneration();
  d.context = SDL_GL_GetCurrentContext();

  glGenBuffers(1, &d.instanceBuffer);
  glGenVertexArrays(1, &d.streamVao);
  glGenBuffers(1, &d.streamVbo);
  glGenBuffers(1, &d.streamIbo);
  glBindVertexArray(d.streamVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.streamVbo);
  Impl::vertexLayout();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.streamIbo);
  // Unbound only after the index buffer was bound, so the array keeps that binding and later index
  // buffer binds cannot change it.
  glBindVertexArray(0);
  d.doubleBuffered = gl::defaultFramebufferDoubleBuffered() ? 1 : 0;
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) return fail("OpenGL error " + std::to_string(err) + " while setting up the renderer");
  return true;
}

// impl_ is null when init stopped before making it, for example without a current context.
GlRenderer::~GlRenderer() {
  if (!impl_) return;
  Impl& d = *impl_;
  // Names are deleted only in their own context; a context already gone took them along.
  if (d.context && SDL_GL_GetCurrentContext() == d.context) {
    d.collectGarbage();
    for (auto& p : d.programs)
      if (p.id) glDeleteProgram(p.id);
    glDeleteBuffers(1, &d.instanceBuffer);
    glDeleteBuffers(1, &d.streamVbo);
    glDeleteBuffers(1, &d.streamIbo);
    glDeleteVertexArrays(1, &d.streamVao);
  }
  // Meshes and textures still holding names of this context re-create them in the next one.
  if (d.generation) gpu::endGeneration();
}

void GlRenderer::drawFrame(World& world, int width, int height) {
  Impl& d = *impl_;
  drawCalls_ = 0;
  d.collectGarbage();
  // Other code sets GL state between frames and freed names may return, so nothing cached from the
  // last frame can be relied on.
  d.boundMaterial = nullptr;
  d.current = nullptr;
  d.boundTexture = 0;
  d.boundVao = 0;
  d.blendState = -1;
  d.cullState = -1;

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // glClear obeys the depth mask, so with depth writes off the depth buffer would keep the last
  // frame's values.
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  Camera* cam = Camera::main();
  // A window narrower than the game's shape draws it in a centred area, black bars around.
  const PixelArea area = gameArea(width, height);
  const bool barred = area.w != width || area.h != height;
  if (!cam || width <= 0 || height <= 0 || barred) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (!cam || width <= 0 || height <= 0) {
    queue_.clear();
    return;
  }
  if (barred) {
    glViewport(area.x, area.y, area.w, area.h);
    // glClear ignores the viewport but obeys the scissor box; without it the background colour
    // would paint over the black bars.
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x, area.y, area.w, area.h);
  }
  const Vec4& bg = cam->backgroundColor;
  glClearColor(bg.r, bg.g, bg.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (barred) glDisable(GL_SCISSOR_TEST);
  // The shaders are built for the first frame with a camera: the loading screen before it
  // draws only the interface, and the window shows it sooner.
  if (!d.programsTried) {
    d.programsTried = true;
    std::string why;
    // Index 0 is the plain variant and 1 the textured one, the same choice bindMaterial makes. The
    // loop stops at the first failure.
    for (int i = 0; i < 2 && d.programsOk; ++i) d.programsOk = d.programs[i].build(i == 1, &why);
    if (!d.programsOk) Log::info("the scene is not drawn: %s", why.c_str());
  }
  if (!d.programsOk) {
    queue_.clear();
    return;
  }
  // Built with the size of the game's area, not the window's, so that bars do not change the
  // picture's proportions.
  queue_.build(world, *cam, area.w, area.h);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Front faces wind clockwise here, the opposite of GL's default; with the default, culling would
  // remove the visible sides.
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glActiveTexture(GL_TEXTURE0);
  Vec3 ambient(RenderSettings::ambientLight);
  // Without a light the colour stays black, so lit surfaces show the ambient light alone.
  Vec3 lightDir(0, -1, 0), lightColor(0.0f);
  if (Light* l = Light::main()) {
    lightDir = l->direction();
    lightColor = Vec3(l->color) * l->intensity;
  }
  Vec3 camForward = cam->transform().forward();
  // 0 is kept for no fog, so the enum is shifted by one. Its order must stay linear, exp, exp2 to
  // match uFogMode in the shader.
  int fogMode = !RenderSettings::fog ? 0 : 1 + static_cast<int>(RenderSettings::fogMode);
  Vec3 fogColor(RenderSettings::fogColor);
  // Linear fog as a scale and bias of the depth: f = (end - d) / (end - start).
  float span = std::max(RenderSettings::fogEndDistance - RenderSettings::fogStartDistance, 1e-4f);
  // With start 50 and end 250 the span is 200, the scale -0.005 and the bias 1.25. Depth 50 gives
  // f = 1, depth 150 gives 0.5 and depth 250 gives 0.
  Vec3 fogParams(-1.0f / span, RenderSettings::fogEndDistance / span, RenderSettings::fogDensity);
  // Uniform values belong to a program, so each variant needs its own copy of the frame's values.
  for (auto& p : d.programs) {
    glUseProgram(p.id);
    glUniform1i(p.uTex, 0);
    glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, &queue_.viewProjection[0][0]);
    glUniform3fv(p.uCameraPos, 1, &queue_.cameraPosition[0]);
    glUniform3fv(p.uCameraForward, 1, &camForward[0]);
    glUniform3fv(p.uAmbient, 1, &ambient[0]);
    glUniform3fv(p.uLightDir, 1, &lightDir[0]);
    glUniform3fv(p.uLightColor, 1, &lightColor[0]);
    glUniform1i(p.uFogMode, fogMode);
    glUniform3fv(p.uFogColor, 1, &fogColor[0]);
    glUniform3fv(p.uFogParams, 1, &fogParams[0]);
  }
  // The loop above ends with the textured program in use, and the cache has to say so.
  d.current = &d.programs[1];

  // Every instance matrix of the frame in one upload.
  glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
  gl::streamUpload(GL_ARRAY_BUFFER, d.instanceCapacity, queue_.instances.data(), queue_.instances.size() * sizeof(Mat4));

  // Skinned batches and particles go through the stream buffers: gather their vertices first.
  d.streamVertices.clear();
  d.streamIndices.clear();
  using StreamRange = Impl::StreamRange;
  // Poses one skinned batch and appends it to the stream arrays. The range is taken before the
  // vertices go in, so baseVertex is the batch's first vertex: with 100 vertices already gathered,
  // mesh index 2 is stored as 102.
  auto appendSkinned = [&](DrawBatch& b) -> StreamRange {
    b.skinned->skin(d.skinScratch);
    StreamRange r{static_cast<uint32_t>(d.streamVertices.size()), static_cast<uint32_t>(d.streamIndices.size()), 0};
    d.streamVertices.insert(d.streamVertices.end(), d.skinScratch.begin(), d.skinScratch.end());
    SubMesh sm = b.mesh->subMesh(static_cast<int>(b.subMesh));
    // Indices are stored rebased onto the range's first vertex: WebGL 2 has no base-vertex draw.
    for (size_t k = sm.indexStart; k < sm.indexStart + sm.indexCount; ++k)
      d.streamIndices.push_back(b.mesh->indices[k] + r.baseVertex);
    r.indexCount = sm.indexCount;
    return r;
  };
  // Ranges in batch order: opaque skinned, transparent skinned, then particle systems.
  auto& ranges = d.ranges;
  ranges.clear();
  for (auto* list : {&queue_.opaque, &queue_.transparent})
    for (auto& b : *list)
      if (b.skinned) {
        // An invalid mesh still gets an empty range. drawBatch takes one range per skinned batch,
        // so a missing one would shift every later batch and particle system onto the wrong
        // geometry.
        if (b.mesh->validate()) ranges.push_back(appendSkinned(b));
        else ranges.push_back({0, 0, 0});
      }
  Vec3 camRight = cam->transform().right(), camUp = cam->transform().up(), towardCamera = -camForward;
  for (ParticleSystem* ps : queue_.particles) {
    StreamRange r{static_cast<uint32_t>(d.streamVertices.size()), static_cast<uint32_t>(d.streamIndices.size()), 0};
    Mat4 toWorld = ps->simulationToWorld();
    bool local = !ps->worldSpace;
    for (int i = 0; i < ps->particleCount(); ++i) {
      const auto& p = ps->particle(i);
      // Local particles are moved to world space here, since the stream is drawn with an identity
      // matrix.
      Vec3 c = local ? Vec3(toWorld * Vec4(p.position, 1.0f)) : p.position;
      float h = ps->currentSize(p) * 0.5f;
      Vec4 col = ps->currentColor(p);
      Vec3 rx = camRight * h, uy = camUp * h;
      // Each particle is a square facing the camera, with four corners clockwise from the bottom
      // left. The triangles 0 1 2 and 0 2 3 share a diagonal: with base 8 the indices are 8, 9,
      // 10, 8, 10, 11.
      uint32_t base = static_cast<uint32_t>(d.streamVertices.size());
      d.streamVertices.push_back({c - rx - uy, towardCamera, col, Vec2(0, 0)});
      d.streamVertices.push_back({c - rx + uy, towardCamera, col, Vec2(0, 1)});
      d.streamVertices.push_back({c + rx + uy, towardCamera, col, Vec2(1, 1)});
      d.streamVertices.push_back({c + rx - uy, towardCamera, col, Vec2(1, 0)});
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) d.streamIndices.push_back(base + k);
      r.indexCount += 6;
    }
    ranges.push_back(r);
  }
  if (!d.streamVertices.empty()) {
    // Bound before the index upload because the GL_ELEMENT_ARRAY_BUFFER binding belongs to the
    // vertex array; with another one bound, the upload would go to that one's index buffer.
    glBindVertexArray(d.streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.streamVbo);
    gl::streamUpload(GL_ARRAY_BUFFER, d.streamVboCapacity, d.streamVertices.data(), d.streamVertices.size() * sizeof(Vertex));
    gl::streamUpload(GL_ELEMENT_ARRAY_BUFFER, d.streamIboCapacity, d.streamIndices.data(),
                       d.streamIndices.size() * sizeof(uint32_t));
    d.boundVao = d.streamVao;
  }

  // Walks through ranges in step with the drawing below, which must visit skinned batches and
  // particle systems in the order they were gathered.
  size_t nextRange = 0;
  // The last argument of the draw is a byte offset into the index buffer: firstIndex 300 becomes
  // 1200.
  auto drawStream = [&](const StreamRange& r) {
    if (r.indexCount == 0) return;
    d.bindVao(d.streamVao);
    d.identityInstance();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(r.firstIndex) * sizeof(uint32_t)));
    ++drawCalls_;
  };
  auto drawBatch = [&](DrawBatch& b) {
    if (b.skinned) {
      d.bindMaterial(*b.material);
      drawStream(ranges[nextRange++]);
      return;
    }
    // Comes before bindVao because an upload binds the mesh's own array and creates the name that
    // bindVao needs.
    if (!d.prepareMesh(*b.mesh)) return;
    d.bindMaterial(*b.material);
    d.bindVao(b.mesh->gpu.names[0]);
    // glVertexAttribPointer records whichever buffer is bound now, and prepareMesh may have just
    // bound the mesh's vertices.
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
    // The batch's first instance is chosen by moving the pointers, as neither GL 3.3 nor WebGL 2
    // has a base-instance draw in its core. A matrix is 64 bytes, so firstInstance 3 puts the
    // columns at 192, 208, 224 and 240.
    for (GLuint i = 0; i < 4; ++i)
      glVertexAttribPointer(kInstanceAttrib + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                            reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstInstance) * sizeof(Mat4) + i * sizeof(Vec4)));
    SubMesh sm = b.mesh->subMesh(static_cast<int>(b.subMesh));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(sm.indexStart) * sizeof(uint32_t)),
                            static_cast<GLsizei>(b.instanceCount));
    ++drawCalls_;
  };
  // Opaque batches go first and fill the depth buffer, so that blended surfaces and particles
  // behind them are hidden.
  for (auto& b : queue_.opaque) drawBatch(b);
  for (auto& b : queue_.transparent) drawBatch(b);
  for (ParticleSystem* ps : queue_.particles) {
    // Culling is forced off, so a particle shows whatever its material says about sides.
    d.bindMaterial(ps->drawMaterial(), true);
    drawStream(ranges[nextRange++]);
  }

  // Hand a plain state to the interface pass.
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  // Depth writes are off after a blended draw, so they are turned on again here.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

// ---------------------------------------------------------------- NullRenderer

void NullRenderer::drawFrame(World& world, int width, int height) {
  drawCalls_ = 0;
  Camera* cam = Camera::main();
  if (!cam || width <= 0 || height <= 0) {
    queue_.clear();
    return;
  }
  queue_.build(world, *cam, width, height);
  drawCalls_ = queue_.drawCalls();
}

}  // namespace engine
