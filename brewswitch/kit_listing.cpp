// brewswitch's one drink, espresso with milk and chocolate syrup, built and
// asked its cost, alone, for the listings of what GCC and Clang make of it
// (brewswitch/README.md). Each "listing:" line says what the listings show,
// in the forms tests/docs/listings/listings.py reads; the test
// docs.listing.brewswitch checks it.
// Built here as main.cpp builds it, not through the kit's askFifthOrder: one
// function more between them changes what the compilers make of it.
#include <cstdint>
#include <memory>

#include "brewswitch/flagged_espresso.h"

// listing: shows brewswitchFifthOrderCost()
// listing: returns | GCC 6, Clang 6
std::int32_t brewswitchFifthOrderCost() {
  const auto espresso = std::make_unique<FlaggedEspresso>(
      FlaggedEspresso(/*milk=*/true, /*chocolateSyrup=*/true));
  return espresso->getCost();
}
