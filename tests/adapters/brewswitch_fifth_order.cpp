// brewswitch's fifth order: one object on the heap, as its program builds it.
#include <cstddef>
#include <memory>

#include "brewswitch/flagged_espresso.h"
#include "fifth_order.h"

std::size_t brewbench::brewswitchFifthOrder() {
  const auto espresso = std::make_unique<FlaggedEspresso>(
      FlaggedEspresso(/*milk=*/true, /*chocolateSyrup=*/true));
  const std::size_t length = espresso->getDescription().size();
  return length + static_cast<std::size_t>(espresso->getCost());
}
