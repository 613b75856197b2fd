// The order report.
#include "order.h"

#include <cstdint>
#include <iostream>
#include <string>

void printOrder(const IBeverage* beverage) {
  {
    const std::string description = beverage->getDescription();
    std::cout << "You ordered: " << description << '\n' << std::flush;
  }  // The text is released here, before the cost is asked for.
  const std::int32_t cost = beverage->getCost();
  std::cout << "cost of the drink is: $" << cost << "\n\n";
}
