// Builds and asks the drink all four designs can make, espresso with milk and
// chocolate syrup, in the design named on the command line: once to bind the
// library functions it calls and warm the allocator up, then once more in
// countedOrder, the part of the run that callgrind counts (bench/measure.py);
// with "cold", only the counted time.
//   fifth_order brewtype [cold]
// under valgrind --tool=callgrind --toggle-collect='*countedOrder*'.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewswitch/flagged_espresso.h"
#include "brewtype/recipes.h"
#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"

// Each design's function is measured as one whole: not inlined, not split,
// not cloned (GCC's noipa; Clang neither splits nor clones such a function).
#if defined(__GNUC__) && !defined(__clang__)
#define BREW_MEASURED __attribute__((noipa))
#else
#define BREW_MEASURED __attribute__((noinline))
#endif

namespace {

// Each function builds the drink as its program builds its drinks, asks the
// description, releases it, asks the cost, frees the drink, and returns the
// description's length plus the cost, so that nothing is optimised away.
BREW_MEASURED std::size_t brewstackFifthOrder() {
  auto espresso = std::make_unique<Espresso>();
  auto milk = std::make_unique<MilkDecorator>(espresso.get());
  auto syrup = std::make_unique<ChocolateSyrupDecorator>(milk.get());
  const std::size_t length = syrup->getDescription().size();
  return length + static_cast<std::size_t>(syrup->getCost());
}

BREW_MEASURED std::size_t brewswitchFifthOrder() {
  const auto espresso = std::make_unique<FlaggedEspresso>(
      FlaggedEspresso(/*milk=*/true, /*chocolateSyrup=*/true));
  const std::size_t length = espresso->getDescription().size();
  return length + static_cast<std::size_t>(espresso->getCost());
}

BREW_MEASURED std::size_t brewvalueFifthOrder() {
  const brewvalue::Drink drink{
      brewvalue::ChocolateSyrupDecorator{brewvalue::Drink{
          brewvalue::MilkDecorator{brewvalue::Drink{brewvalue::Espresso{}}}}}};
  const std::size_t length = drink.getDescription().size();
  return length + static_cast<std::size_t>(drink.getCost());
}

BREW_MEASURED std::size_t brewtypeFifthOrder() {
  const brewtype::ChocolateSyrupDecorator<
      brewtype::MilkDecorator<brewtype::Espresso>>
      drink{brewtype::MilkDecorator<brewtype::Espresso>{brewtype::Espresso{}}};
  const std::size_t length = drink.getDescription().size();
  return length + static_cast<std::size_t>(drink.getCost());
}

// The run that callgrind counts.
BREW_MEASURED std::size_t countedOrder(std::size_t (*order)()) {
  return order();
}

}  // namespace

// Prints "DESIGN: N", N the description's length plus the cost; status 2 for
// an unknown design.
int main(int argc, char** argv) {
  const std::string_view design = argc >= 2 ? argv[1] : "";
  const bool cold = argc == 3 && std::string_view(argv[2]) == "cold";
  std::size_t (*order)() = nullptr;
  if (design == "brewstack") {
    order = brewstackFifthOrder;
  } else if (design == "brewswitch") {
    order = brewswitchFifthOrder;
  } else if (design == "brewvalue") {
    order = brewvalueFifthOrder;
  } else if (design == "brewtype") {
    order = brewtypeFifthOrder;
  }
  if (order == nullptr || argc > 3 || (argc == 3 && !cold)) {
    std::cerr << "usage: fifth_order brewstack|brewswitch|brewvalue|brewtype "
                 "[cold]\n";
    return 2;
  }
  const std::size_t first = cold ? 0 : order();
  const std::size_t counted = countedOrder(order);
  std::cout << design << ": " << counted << '\n';
  return cold || first == counted ? 0 : 1;
}
