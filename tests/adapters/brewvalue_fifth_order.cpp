// brewvalue's fifth order: a drink that owns its layers, as its program
// builds them.
#include <cstddef>

#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"
#include "fifth_order.h"

std::size_t brewbench::brewvalueFifthOrder() {
  const brewvalue::Drink drink{
      brewvalue::ChocolateSyrupDecorator{brewvalue::Drink{
          brewvalue::MilkDecorator{brewvalue::Drink{brewvalue::Espresso{}}}}}};
  const std::size_t length = drink.getDescription().size();
  return length + static_cast<std::size_t>(drink.getCost());
}
