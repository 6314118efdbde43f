#pragma once
// How the process hands memory back. Start-up builds every sound and sprite in large
// temporary buffers on worker threads. The C library's allocator raises its threshold for
// mapping large blocks each time such a block is freed, so later buffers of that size come
// from heaps that keep their pages after free: the temporaries would stay resident for the
// whole run, on top of the GL driver's own memory. A fixed threshold gives large blocks
// back to the system the moment they are freed.
namespace engine {

// Call once at start, before the first large allocation. Does nothing where the C library
// has no such control.
void returnLargeBlocksOnFree();

}  // namespace engine
