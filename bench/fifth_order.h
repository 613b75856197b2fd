// The fifth order in each design, espresso with milk and chocolate syrup,
// built by the design's kit (DESIGN/kit.h, askFifthOrder) and asked in a
// file written from kit_fifth_order.cpp.in, for fifth_order.cpp to count.
#pragma once

#include <cstddef>

namespace brewbench {

// Each builds the drink as its program builds its drinks, asks the
// description, releases it, asks the cost, frees the drink, and returns the
// description's length plus the cost, so that nothing is optimised away.
#define BREW_DESIGN(design) std::size_t design##FifthOrder();
#include "designs.inc"
#undef BREW_DESIGN

}  // namespace brewbench
