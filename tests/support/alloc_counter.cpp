// The test binary's one definition of the counting operator new.
#include "support/alloc_counter.inc"
