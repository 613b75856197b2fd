// Builds and asks the drink every design makes, espresso with milk and
// chocolate syrup, in the design named on the command line (its kit,
// fifth_order.h): once to bind the library functions it calls and warm the
// allocator up, then once more in countedOrder, the part that callgrind
// counts (bench/measure.py):
//   valgrind --tool=callgrind --toggle-collect='*countedOrder*' fifth_order X
// Built with the allocation hook (BREW_COUNT_ALLOCATIONS), it also prints
// how many allocations that second time made.
#include "fifth_order.h"

#include <array>
#include <cstddef>
#include <iostream>
#include <string_view>

#if defined(BREW_COUNT_ALLOCATIONS)
#include "alloc_hook.h"
#endif

namespace {

using Order = std::size_t (*)();

// Each design's fifth order, by the design's name.
struct Design {
  std::string_view name;
  Order order;
};
constexpr std::array designs{
#define BREW_DESIGN(design) Design{#design, brewbench::design##FifthOrder},
#include "designs.inc"
#undef BREW_DESIGN
};

std::size_t countedOrder(Order order) { return order(); }

// Called through a volatile pointer, countedOrder and each design's function
// stay whole functions of their own: the compiler cannot tell which it calls,
// so it neither inlines nor specialises them.
std::size_t (*volatile counted)(Order) = countedOrder;

}  // namespace

// Prints "DESIGN: N", N the description's length plus the cost, and with the
// hook ", A allocations"; status 2 for an unknown design.
int main(int argc, char** argv) {
  const std::string_view design = argc == 2 ? argv[1] : "";
  Order volatile order = nullptr;
  for (const Design& known : designs) {
    if (design == known.name) {
      order = known.order;
    }
  }
  if (order == nullptr) {
    std::cerr << "usage: fifth_order DESIGN, one of:";
    for (const Design& known : designs) {
      std::cerr << ' ' << known.name;
    }
    std::cerr << '\n';
    return 2;
  }
  const std::size_t first = order();
#if defined(BREW_COUNT_ALLOCATIONS)
  const std::size_t before = brewtest::allocationCalls();
  const std::size_t answer = counted(order);
  const std::size_t allocations = brewtest::allocationCalls() - before;
  std::cout << design << ": " << answer << ", " << allocations
            << " allocations\n";
#else
  const std::size_t answer = counted(order);
  std::cout << design << ": " << answer << '\n';
#endif
  return first == answer ? 0 : 1;
}
