// The brewswitch program: prints one flagged espresso's description and cost.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "flagged_espresso.h"

namespace {

// Builds the espresso with milk and chocolate syrup and prints its two lines.
void serveEspresso() {
  // Built as the argument, so that clang-tidy checks the name in each flag's
  // comment against the constructor's (through make_unique it could not);
  // make_unique then moves it to the heap.
  // snippet fifth_order: espresso, milk, chocolate syrup (README.md shows it)
  const auto espresso = std::make_unique<FlaggedEspresso>(
      FlaggedEspresso(/*milk=*/true, /*chocolateSyrup=*/true));
  // end snippet fifth_order
  {
    const std::string description = espresso->getDescription();
    std::cout << description << '\n' << std::flush;
  }  // The text is released before the cost is asked for.
  const std::int32_t cost = espresso->getCost();
  std::cout << "The cost of the drink is: " << cost << '\n' << std::flush;
}

// Flushes standard output; returns 1, after saying so on standard error, if
// any write to it failed (the stream keeps no reason worth giving), else 0.
int finishOutput() {
  std::cout.flush();
  const bool flushFailed = std::fflush(stdout) != 0;
  if (std::cout.good() && !flushFailed && std::ferror(stdout) == 0) {
    return 0;
  }
  std::fputs("brewswitch: write error\n", stderr);
  return 1;
}

}  // namespace

int main() {
  try {
    serveEspresso();
  } catch (const std::bad_alloc&) {
    // The espresso has been freed on the way here; deliver what was written
    // before saying why the run stopped.
    std::cout.flush();
    std::fputs("brewswitch: memory exhausted\n", stderr);
    return 1;
  }
  return finishOutput();
}
