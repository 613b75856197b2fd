// The brewtype program: brewstack's seven orders, with drinks as types.
#include <cstdio>
#include <iostream>
#include <new>

#include "order.h"
#include "recipes.h"

namespace {

using brewtype::ChocolateSyrupDecorator;
using brewtype::CinnamonDecorator;
using brewtype::Decaf;
using brewtype::Espresso;
using brewtype::MilkDecorator;
using brewtype::printOrder;
using brewtype::WhippedCreamDecorator;

// Greets, then builds and reports the seven orders. Each drink is a constant
// built by the compiler, which also checks its price against the menu's (a
// base drink's answers are static: its price is asked of its type). Each
// order's type is spelled out: the type is its recipe. Orders 2 and 4 to 7
// are made from a copy of the order before: a few empty classes and a bool,
// so moving would gain nothing.
// NOLINTBEGIN(readability-magic-numbers,cppcoreguidelines-avoid-magic-numbers)
void serveOrders() {
  std::cout << "Welcome to Brimwell Coffee!\n" << std::flush;

  constexpr Decaf order1{};
  static_assert(Decaf::getCost() == 2);
  printOrder(order1);

  constexpr WhippedCreamDecorator<Decaf> order2{order1};
  static_assert(order2.getCost() == 3);
  printOrder(order2);

  // snippet fifth_order: espresso, milk, chocolate syrup (README.md shows it)
  constexpr Espresso order3{};
  static_assert(Espresso::getCost() == 3);
  printOrder(order3);

  constexpr MilkDecorator<Espresso> order4{order3};
  static_assert(order4.getCost() == 5);
  printOrder(order4);

  constexpr ChocolateSyrupDecorator<MilkDecorator<Espresso>> order5{order4};
  static_assert(order5.getCost() == 6);
  printOrder(order5);
  // end snippet fifth_order

  constexpr WhippedCreamDecorator<
      ChocolateSyrupDecorator<MilkDecorator<Espresso>>>
      order6{order5};
  static_assert(order6.getCost() == 7);
  printOrder(order6);

  // Order 6 with cinnamon, the cinnamon removed before the drink is asked
  // anything. Removing it changes the value, so a lambda, run by the
  // compiler while it initializes the constant, builds the drink and hands
  // it over finished.
  constexpr CinnamonDecorator<
      WhippedCreamDecorator<ChocolateSyrupDecorator<MilkDecorator<Espresso>>>>
      order7 = [order6] {
        CinnamonDecorator<WhippedCreamDecorator<
            ChocolateSyrupDecorator<MilkDecorator<Espresso>>>>
            cinnamon{order6};
        cinnamon.removeCinnamon();
        return cinnamon;
      }();
  static_assert(order7.getCost() == 7);
  printOrder(order7);
}
// NOLINTEND(readability-magic-numbers,cppcoreguidelines-avoid-magic-numbers)

// Flushes standard output; returns 1, after saying so on standard error, if
// any write to it failed (the stream keeps no reason worth giving), else 0.
int finishOutput() {
  std::cout.flush();
  const bool flushFailed = std::fflush(stdout) != 0;
  if (std::cout.good() && !flushFailed && std::ferror(stdout) == 0) {
    return 0;
  }
  std::fputs("brewtype: write error\n", stderr);
  return 1;
}

}  // namespace

int main() {
  try {
    serveOrders();
  } catch (const std::bad_alloc&) {
    // The drinks hold no memory; only a description's text can fail to be
    // made, and it has been freed on the way here. Deliver what was written
    // before saying why the run stopped.
    std::cout.flush();
    std::fputs("brewtype: memory exhausted\n", stderr);
    return 1;
  }
  return finishOutput();
}
