#pragma once
// Timed routines as C++20 coroutines. A routine belongs to the component that started
// it and is resumed by the World's scheduler:
//
//   Routine Countdown() {
//     co_await wait_seconds(4);   // scaled game time: stands still while paused
//     requestPlay();
//   }
//   startRoutine(Countdown(), "countdown");
//
// Coroutine frames come from a small recycling allocator so that starting routines in
// a steady race allocates nothing new.
#include "engine/core/std_compat.h"
#include <cstddef>
#include <exception>

namespace engine {

enum class WaitKind { None, Seconds, RealSeconds, NextFrame, EndOfFrame };

struct RoutineAllocator {
  static void* allocate(std::size_t n);
  static void release(void* p, std::size_t n);
  // Puts frames in the free lists up front, so that a routine of a size the process has
  // not run before (the first road-block warning of a race, the first crash) allocates
  // nothing either: `count` frames of every size class up to `maxBytes`. Lists that hold
  // that many already get no more.
  static void reserve(std::size_t maxBytes, int count);
};

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double wake = 0.0;     // scaled or real time at which a seconds wait ends
    bool running = false;  // on the call stack now: a stop marks it and frees it once it suspends

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() { std::terminate(); }
    static void* operator new(std::size_t n) { return RoutineAllocator::allocate(n); }
    static void operator delete(void* p, std::size_t n) { RoutineAllocator::release(p, n); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { reset(); h_ = o.h_; o.h_ = {}; }
    return *this;
  }
  ~Routine() { reset(); }

  // Gives the frame to the scheduler, which destroys it when done or stopped.
  Handle release() { Handle h = h_; h_ = {}; return h; }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  void reset() { if (h_) h_.destroy(); h_ = {}; }
  Handle h_;
};

// --- what a routine can wait for ---
struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitAwaiter wait_seconds(double s) { return {WaitKind::Seconds, s}; }
inline WaitAwaiter wait_seconds_realtime(double s) { return {WaitKind::RealSeconds, s}; }
inline WaitAwaiter next_frame() { return {WaitKind::NextFrame, 0.0}; }
inline WaitAwaiter wait_end_of_frame() { return {WaitKind::EndOfFrame, 0.0}; }

}  // namespace engine
