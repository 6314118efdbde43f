#include "engine/routine/routine.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/time.h"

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
    g_free[c] = node->next;
    return node;
  }
  void* p = std::malloc(c < kClasses ? c * kClass : n);
  if (!p) throw std::bad_alloc();
  return p;
}

void RoutineAllocator::release(void* p, std::size_t n) {
  std::size_t c = (n + kClass - 1) / kClass;
  if (c < kClasses) {
    auto* node = static_cast<FreeNode*>(p);
    node->next = g_free[c];
    g_free[c] = node;
    return;
  }
  std::free(p);
}

void WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
  auto& pr = h.promise();
  pr.wait = kind;
  if (kind == WaitKind::Seconds) pr.wake = Time::time() + seconds;
  else if (kind == WaitKind::RealSeconds) pr.wake = Time::unscaledTime() + seconds;
}

}  // namespace engine
