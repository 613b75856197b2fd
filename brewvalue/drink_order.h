// The order report of brewvalue: one drink's description line and cost line.
#pragma once

#include "drink.h"

namespace brewvalue {

// Writes "You ordered: <description>" (flushed) and then the cost line and an
// empty line to standard output. Asks the drink for its description once,
// then, after that line has been flushed and the text released, for its cost.
void printOrder(const Drink& drink);

}  // namespace brewvalue
