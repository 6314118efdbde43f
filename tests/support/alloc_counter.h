#pragma once
// Counts every call of the global operator new in this binary, so that tests and
// benchmarks can prove a steady path allocates nothing. The replacement operators live in
// alloc_counter.inc, compiled once into each binary (tests/support/alloc_counter.cpp for
// the tests, bench/alloc_counter.cpp for the benchmarks).
#include <cstddef>
#include <cstdint>

namespace testsupport {

// Heap allocations made through operator new since the program started.
uint64_t allocationCount();

// Under a debugger: stop (SIGTRAP) at every allocation while on, to see where a path
// that should allocate nothing does.
void trapAllocations(bool on);

// Allocations made since construction.
class AllocationScope {
 public:
  AllocationScope() : start_(allocationCount()) {}
  uint64_t count() const { return allocationCount() - start_; }

 private:
  uint64_t start_;
};

}  // namespace testsupport
