/*
 * Turns a broken fuzz invariant into a stderr message and an abort.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

namespace fuzz {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
