// Records the sixth order of each design that makes it, for sequences.py:
// one JSON line per event.
#include <iostream>

#include "trace.h"

int main() {
#define BREW_DESIGN(design)        \
  brewtrace::design##SixthOrder(); \
  brewtrace::report(#design);
#include "sixth_order_designs.inc"
#undef BREW_DESIGN
  std::cout.flush();
  return std::cout.good() ? 0 : 1;
}
