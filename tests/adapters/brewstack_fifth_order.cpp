// brewstack's fifth order: each layer on the heap, each wrapper pointing to
// the one inside, as its program builds them.
#include <cstddef>
#include <memory>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "fifth_order.h"

std::size_t brewbench::brewstackFifthOrder() {
  auto espresso = std::make_unique<Espresso>();
  auto milk = std::make_unique<MilkDecorator>(espresso.get());
  auto syrup = std::make_unique<ChocolateSyrupDecorator>(milk.get());
  const std::size_t length = syrup->getDescription().size();
  return length + static_cast<std::size_t>(syrup->getCost());
}
