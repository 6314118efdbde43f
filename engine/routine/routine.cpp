#include "engine/routine/routine.h"

#include <new>
#include <vector>

#include "engine/core/time.h"

// Under AddressSanitizer a parked frame is poisoned past its list link, so that touching a
// destroyed routine is reported even though its memory was never returned (the link stays
// readable for the leak checker, which does not look into poisoned memory).
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HIGHWAY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HIGHWAY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HIGHWAY_POISON(p, n) ((void)(p), (void)(n))
#define HIGHWAY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {
// Size classes of 64 bytes; freed frames wait in a list for the next routine of their size.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 32;
struct FreeNode { FreeNode* next; };
FreeNode* g_free[kClasses] = {};
}  // namespace

void* RoutineAllocator::allocate(std::size_t n) {
  std::size_t c = (n + kClass - 1) / kClass;
  if (c < kClasses && g_free[c]) {
    FreeNode* node = g_free[c];
    HIGHWAY_UNPOISON(node + 1, c * kClass - sizeof(FreeNode));
    g_free[c] = node->next;
    return node;
  }
  // Through operator new, so that allocation counters see the frames the pool lacks.
  return ::operator new(c < kClasses ? c * kClass : n);
}

void RoutineAllocator::reserve(std::size_t maxBytes, int count) {
  for (std::size_t c = 1; c < kClasses && c * kClass <= maxBytes; ++c) {
    int have = 0;
    for (FreeNode* n = g_free[c]; n && have < count; n = n->next) ++have;
    for (; have < count; ++have) release(::operator new(c * kClass), c * kClass);
  }
}

void RoutineAllocator::release(void* p, std::size_t n) {
  std::size_t c = (n + kClass - 1) / kClass;
  if (c < kClasses) {
    auto* node = static_cast<FreeNode*>(p);
    node->next = g_free[c];
    g_free[c] = node;
    HIGHWAY_POISON(node + 1, c * kClass - sizeof(FreeNode));
    return;
  }
  ::operator delete(p);
}

void WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
  auto& pr = h.promise();
  pr.wait = kind;
  if (kind == WaitKind::Seconds) pr.wake = Time::time() + seconds;
  else if (kind == WaitKind::RealSeconds) pr.wake = Time::unscaledTime() + seconds;
}

}  // namespace engine
