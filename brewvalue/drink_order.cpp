// The order report of brewvalue.
#include "drink_order.h"

#include <cstdint>
#include <iostream>
#include <string>

namespace brewvalue {

void printOrder(const Drink& drink) {
  {
    const std::string description = drink.getDescription();
    std::cout << "You ordered: " << description << '\n' << std::flush;
  }  // The text is released here, before the cost is asked for.
  const std::int32_t cost = drink.getCost();
  std::cout << "cost of the drink is: $" << cost << "\n\n";
}

}  // namespace brewvalue
