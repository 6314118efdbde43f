/*
 * Ties GL names to the context that made them through a generation number. Objects that die queue
 * their names in one shared list, which is emptied when the context ends.
 */
#include "engine/render/gpu_resource.h"

namespace engine {

namespace {
uint32_t g_live = 0;
uint32_t g_counter = 0;
}  // namespace

bool GpuHandle::valid() const { return generation != 0 && generation == g_live; }

namespace gpu {

uint32_t liveGeneration() { return g_live; }

uint32_t beginGeneration() {
  // The counter is not reset between contexts, so a handle from generation 1 cannot match
  // generation 2.
  g_live = ++g_counter;
  return g_live;
}

void endGeneration() {
  g_live = 0;
  auto& g = garbage();
  // These names died with their context; kept, they could delete unrelated objects in the next
  // one.
  g.vertexArrays.clear();
  g.buffers.clear();
  g.textures.clear();
}

Garbage& garbage() {
  static Garbage g;
  return g;
}

void release(GpuHandle& h, Kind kinds[3]) {
  if (h.valid()) {
    auto& g = garbage();
    for (int i = 0; i < 3; ++i) {
      if (!h.names[i]) continue;
      switch (kinds[i]) {
        case Kind::VertexArray: g.vertexArrays.push_back(h.names[i]); break;
        case Kind::Buffer: g.buffers.push_back(h.names[i]); break;
        case Kind::Texture: g.textures.push_back(h.names[i]); break;
      }
    }
  }
  h = GpuHandle{};
}

}  // namespace gpu
}  // namespace engine
