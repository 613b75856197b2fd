// The brewswitch program: prints one flagged espresso's description and cost.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "flagged_espresso.h"

namespace {

// Builds the espresso with both condiments and prints its two lines.
void serveEspresso() {
  // Built as the argument, so that clang-tidy checks the names of the two
  // flags; make_unique then moves it to the heap.
  const auto espresso = std::make_unique<FlaggedEspresso>(
      FlaggedEspresso(/*milk=*/true, /*chocolateSyrup=*/true));
  {
    const std::string description = espresso->getDescription();
    std::cout << description << '\n' << std::flush;
  }  // The text is released before the cost is asked for.
  const std::int32_t cost = espresso->getCost();
  std::cout << "The cost of the drink is: " << cost << '\n' << std::flush;
}

// Flushes standard output and returns the exit status: 1, with a message on
// standard error, if any write to standard output failed. The stream keeps no
// trustworthy reason for a failure that may lie far back, so none is given.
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
