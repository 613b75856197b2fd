// brewvalue's fifth order built and asked its cost, alone, and a drink
// passed in asked its cost, for the listings of what GCC and Clang make of
// them (brewvalue/README.md). Each "listing:" line says what the listings
// show, in the forms tests/docs/listings/listings.py reads; the test
// docs.listing.brewvalue checks it.
// Built here as main.cpp builds it, not through the kit's askFifthOrder:
// called through one function more, Clang inlines far enough to take the
// three allocations away, and the listing would no longer show what
// main.cpp's code makes.
#include <cstdint>
#include <utility>

#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"

using brewvalue::ChocolateSyrupDecorator;
using brewvalue::Drink;
using brewvalue::Espresso;
using brewvalue::MilkDecorator;

// listing: shows brewvalueFifthOrderCost(), brewvalueCostOf(), getCost()
// listing: calls operator new | GCC 3, Clang 1
// listing: indirect calls | GCC 1, Clang 0
// listing: calls Model<brewvalue::Espresso>::getCost | Clang 1, GCC 0
// listing: destructor calls | GCC 4, Clang 2
std::int32_t brewvalueFifthOrderCost() {
  Drink order3{Espresso{}};
  Drink order4{MilkDecorator{std::move(order3)}};
  Drink order5{ChocolateSyrupDecorator{std::move(order4)}};
  return order5.getCost();
}

// listing: indirect calls | GCC 1, Clang 1
std::int32_t brewvalueCostOf(const Drink& drink) { return drink.getCost(); }

// Each recipe's getCost, which the calls above reach:
// listing: Model<brewvalue::ChocolateSyrupDecorator>::getCost | indirect
//   calls | GCC 1
// listing: Model<brewvalue::MilkDecorator>::getCost | indirect calls | GCC 1
// listing: Model<brewvalue::Espresso>::getCost | returns | GCC 3, Clang 3
