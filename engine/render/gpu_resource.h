#pragma once
// GL names held by CPU-side objects (meshes, textures). The objects outlive or predate
// any GL context, so each handle remembers the context generation it was made in: a
// handle from an older context is simply re-created, and names are deleted only by the
// context that made them.
#include <cstdint>
#include <vector>

namespace engine {

struct GpuHandle {
  uint32_t names[3] = {0, 0, 0};  // e.g. vertex array, vertex buffer, index buffer
  uint32_t generation = 0;        // 0: never uploaded
  bool valid() const;             // uploaded in the live context
};

namespace gpu {
enum class Kind : uint8_t { VertexArray, Buffer, Texture };
// The generation of the live GL context (0 when none).
uint32_t liveGeneration();
// Called by the GL renderer when its context comes up and goes down.
uint32_t beginGeneration();
void endGeneration();
// Queues the names for deletion by the live context (a no-op for stale handles).
void release(GpuHandle& h, Kind kinds[3]);
// The names waiting to be deleted, by kind; the renderer drains them each frame.
struct Garbage {
  std::vector<uint32_t> vertexArrays, buffers, textures;
};
Garbage& garbage();
}  // namespace gpu

}  // namespace engine
