// Records the sixth order of each design whose requests travel through
// objects, for sequences.py: one JSON line per event.
#include <iostream>

#include "trace.h"

int main() {
  brewtrace::traceBrewstack();
  brewtrace::report("brewstack");
  brewtrace::traceBrewvalue();
  brewtrace::report("brewvalue");
  brewtrace::traceBrewtype();
  brewtrace::report("brewtype");
  std::cout.flush();
  return std::cout.good() ? 0 : 1;
}
