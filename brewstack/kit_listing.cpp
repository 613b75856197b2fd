// brewstack's fifth order built and asked its cost, alone, and a drink
// passed in asked its cost, for the listings of what GCC and Clang make of
// them (brewstack/README.md). Each "listing:" line says what the listings
// show, in the forms tests/docs/listings/listings.py reads; the test
// docs.listing.brewstack checks it.
// Built here as main.cpp builds it, not through the kit's askFifthOrder: one
// function more between them changes what the compilers make of it.
#include <cstdint>
#include <memory>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"

// listing: shows brewstackFifthOrderCost(), brewstackCostOf(), getCost()
// listing: calls operator new | GCC 4, Clang 3
// listing: indirect calls | GCC 2, Clang 1
std::int32_t brewstackFifthOrderCost() {
  auto order3 = std::make_unique<Espresso>();
  auto order4 = std::make_unique<MilkDecorator>(order3.get());
  auto order5 = std::make_unique<ChocolateSyrupDecorator>(order4.get());
  return order5->getCost();
}

// listing: indirect calls | GCC 1, Clang 1
std::int32_t brewstackCostOf(const IBeverage& drink) { return drink.getCost(); }

// Each layer's getCost, which the calls above reach:
// listing: MilkDecorator::getCost | indirect calls | GCC 1, Clang 1
// listing: ChocolateSyrupDecorator::getCost | indirect calls | GCC 1, Clang 1
// listing: Espresso::getCost | returns | GCC 3, Clang 3
