// The order report of brewtype: one drink's description line and cost line.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>

#include "drink.h"

namespace brewtype {

// Writes "You ordered: <description>" (flushed) and then the cost line and an
// empty line to standard output. Asks the drink for its description once,
// then, after that line has been flushed and the text released, for its cost.
// One function is made for each drink type it is given.
template <Drink D>
void printOrder(const D& drink) {
  {
    const std::string description = drink.getDescription();
    std::cout << "You ordered: " << description << '\n' << std::flush;
  }  // The text is released here, before the cost is asked for.
  const std::int32_t cost = drink.getCost();
  std::cout << "cost of the drink is: $" << cost << "\n\n";
}

}  // namespace brewtype
