// Builds and asks the drink all four designs make, espresso with milk and
// chocolate syrup, in the design named on the command line: once to bind the
// library functions it calls and warm the allocator up, then once more in
// countedOrder, the part that callgrind counts (bench/measure.py):
//   valgrind --tool=callgrind --toggle-collect='*countedOrder*' fifth_order X
// Built with the allocation hook (BREW_COUNT_ALLOCATIONS), it also prints
// how many allocations that second time made.
#include <cstddef>
#include <iostream>
#include <memory>
#include <string_view>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewswitch/flagged_espresso.h"
#include "brewtype/recipes.h"
#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"

#if defined(BREW_COUNT_ALLOCATIONS)
#include "alloc_hook.h"
#endif

namespace {

// Each function builds the drink as its program builds its drinks, asks the
// description, releases it, asks the cost, frees the drink, and returns the
// description's length plus the cost, so that nothing is optimised away.
std::size_t brewstackFifthOrder() {
  auto espresso = std::make_unique<Espresso>();
  auto milk = std::make_unique<MilkDecorator>(espresso.get());
  auto syrup = std::make_unique<ChocolateSyrupDecorator>(milk.get());
  const std::size_t length = syrup->getDescription().size();
  return length + static_cast<std::size_t>(syrup->getCost());
}

std::size_t brewswitchFifthOrder() {
  const auto espresso = std::make_unique<FlaggedEspresso>(
      FlaggedEspresso(/*milk=*/true, /*chocolateSyrup=*/true));
  const std::size_t length = espresso->getDescription().size();
  return length + static_cast<std::size_t>(espresso->getCost());
}

std::size_t brewvalueFifthOrder() {
  const brewvalue::Drink drink{
      brewvalue::ChocolateSyrupDecorator{brewvalue::Drink{
          brewvalue::MilkDecorator{brewvalue::Drink{brewvalue::Espresso{}}}}}};
  const std::size_t length = drink.getDescription().size();
  return length + static_cast<std::size_t>(drink.getCost());
}

std::size_t brewtypeFifthOrder() {
  const brewtype::ChocolateSyrupDecorator<
      brewtype::MilkDecorator<brewtype::Espresso>>
      drink{brewtype::MilkDecorator<brewtype::Espresso>{brewtype::Espresso{}}};
  const std::size_t length = drink.getDescription().size();
  return length + static_cast<std::size_t>(drink.getCost());
}

using Order = std::size_t (*)();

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
  if (design == "brewstack") {
    order = brewstackFifthOrder;
  } else if (design == "brewswitch") {
    order = brewswitchFifthOrder;
  } else if (design == "brewvalue") {
    order = brewvalueFifthOrder;
  } else if (design == "brewtype") {
    order = brewtypeFifthOrder;
  }
  if (order == nullptr) {
    std::cerr << "usage: fifth_order brewstack|brewswitch|brewvalue|brewtype\n";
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
