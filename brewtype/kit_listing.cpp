// brewtype's fifth order built and asked its cost, alone, for the listings
// of what GCC and Clang make of it (brewtype/README.md). Each "listing:"
// line says what the listings show, in the forms
// tests/docs/listings/listings.py reads; the test docs.listing.brewtype
// checks it.
// Built here as main.cpp builds it, not through the kit's askFifthOrder: one
// function more between them changes what the compilers make of it.
#include <cstdint>

#include "brewtype/recipes.h"

using brewtype::ChocolateSyrupDecorator;
using brewtype::Espresso;
using brewtype::MilkDecorator;

// listing: shows brewtypeFifthOrderCost()
// listing: returns | GCC 6, Clang 6
std::int32_t brewtypeFifthOrderCost() {
  constexpr Espresso order3{};
  constexpr MilkDecorator<Espresso> order4{order3};
  constexpr ChocolateSyrupDecorator<MilkDecorator<Espresso>> order5{order4};
  return order5.getCost();
}
