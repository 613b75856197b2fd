// brewtype's fifth order: one value on the stack, its type naming every
// layer, as its program builds it.
#include <cstddef>

#include "brewtype/recipes.h"
#include "fifth_order.h"

std::size_t brewbench::brewtypeFifthOrder() {
  const brewtype::ChocolateSyrupDecorator<
      brewtype::MilkDecorator<brewtype::Espresso>>
      drink{brewtype::MilkDecorator<brewtype::Espresso>{brewtype::Espresso{}}};
  const std::size_t length = drink.getDescription().size();
  return length + static_cast<std::size_t>(drink.getCost());
}
