// The order report: one drink's description line and cost line.
#pragma once

#include "beverage.h"

// Writes "You ordered: <description>" (flushed) and then the cost line and an
// empty line to standard output. Asks the drink for its description once,
// then, after that line has been flushed and the text released, for its cost,
// before any of the cost line is written.
void printOrder(const IBeverage* beverage);
