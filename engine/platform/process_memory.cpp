#include "engine/platform/process_memory.h"

#include <cstdlib>  // defines __GLIBC__ where that is the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void returnLargeBlocksOnFree() {
#if defined(__GLIBC__)
  // 256 KB: about 3 s of mono 16-bit sound, a 256x256 sprite. Setting it also stops
  // the threshold from moving.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace engine
