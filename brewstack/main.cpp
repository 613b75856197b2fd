// The brewstack program: greets, reports seven drinks built from wrappers.
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>

#include "beverage.h"
#include "condiments.h"
#include "order.h"

namespace {

// Greets, builds and reports the seven orders one after another, then
// destroys them in creation order.
void serveOrders() {
  std::cout << "Welcome to Brimwell Coffee!\n" << std::flush;

  auto order1 = std::make_unique<Decaf>();
  printOrder(order1.get());
  auto order2 = std::make_unique<WhippedCreamDecorator>(order1.get());
  printOrder(order2.get());
  // snippet fifth_order: espresso, milk, chocolate syrup (README.md shows it)
  auto order3 = std::make_unique<Espresso>();
  printOrder(order3.get());
  auto order4 = std::make_unique<MilkDecorator>(order3.get());
  printOrder(order4.get());
  auto order5 = std::make_unique<ChocolateSyrupDecorator>(order4.get());
  printOrder(order5.get());
  // end snippet fifth_order
  auto order6 = std::make_unique<WhippedCreamDecorator>(order5.get());
  printOrder(order6.get());
  auto order7 = std::make_unique<CinnamonDecorator>(order6.get());
  order7->removeCinnamon();
  printOrder(order7.get());

  // Destroyed in creation order, not in scope end's reverse: each inner
  // beverage goes before the wrapper around it, as the design allows, since
  // destroying a wrapper never touches what it wraps.
  order1.reset();
  order2.reset();
  order3.reset();
  order4.reset();
  order5.reset();
  order6.reset();
  order7.reset();
}

// Flushes standard output; returns 1, after saying so on standard error, if
// any write to it failed (the stream keeps no reason worth giving), else 0.
int finishOutput() {
  std::cout.flush();
  const bool flushFailed = std::fflush(stdout) != 0;
  if (std::cout.good() && !flushFailed && std::ferror(stdout) == 0) {
    return 0;
  }
  std::fputs("brewstack: write error\n", stderr);
  return 1;
}

}  // namespace

int main() {
  try {
    serveOrders();
  } catch (const std::bad_alloc&) {
    // Everything created has been freed on the way here; deliver what was
    // written before saying why the run stopped.
    std::cout.flush();
    std::fputs("brewstack: memory exhausted\n", stderr);
    return 1;
  }
  return finishOutput();
}
