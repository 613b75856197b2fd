// The brewvalue program: brewstack's seven orders, with drinks as values.
#include <cstdio>
#include <iostream>
#include <new>
#include <utility>

#include "drink.h"
#include "drink_order.h"
#include "recipes.h"

namespace {

using brewvalue::ChocolateSyrupDecorator;
using brewvalue::CinnamonDecorator;
using brewvalue::Decaf;
using brewvalue::Drink;
using brewvalue::Espresso;
using brewvalue::MilkDecorator;
using brewvalue::printOrder;
using brewvalue::WhippedCreamDecorator;

// Greets, then builds and reports the seven orders. Each order is moved into
// the next once it has been reported, so no recipe is copied; every drink
// owns what it holds, and scope end frees them in any order it likes.
void serveOrders() {
  std::cout << "Welcome to Brimwell Coffee!\n" << std::flush;

  Drink order1{Decaf{}};
  printOrder(order1);
  const Drink order2{WhippedCreamDecorator{std::move(order1)}};
  printOrder(order2);
  // snippet fifth_order: espresso, milk, chocolate syrup (README.md shows it)
  Drink order3{Espresso{}};
  printOrder(order3);
  Drink order4{MilkDecorator{std::move(order3)}};
  printOrder(order4);
  Drink order5{ChocolateSyrupDecorator{std::move(order4)}};
  printOrder(order5);
  // end snippet fifth_order
  Drink order6{WhippedCreamDecorator{std::move(order5)}};
  printOrder(order6);
  CinnamonDecorator cinnamon{std::move(order6)};
  cinnamon.removeCinnamon();
  const Drink order7{std::move(cinnamon)};
  printOrder(order7);
}

// Flushes standard output; returns 1, after saying so on standard error, if
// any write to it failed (the stream keeps no reason worth giving), else 0.
int finishOutput() {
  std::cout.flush();
  const bool flushFailed = std::fflush(stdout) != 0;
  if (std::cout.good() && !flushFailed && std::ferror(stdout) == 0) {
    return 0;
  }
  std::fputs("brewvalue: write error\n", stderr);
  return 1;
}

}  // namespace

int main() {
  try {
    serveOrders();
  } catch (const std::bad_alloc&) {
    // Every drink built has been freed on the way here; deliver what was
    // written before saying why the run stopped.
    std::cout.flush();
    std::fputs("brewvalue: memory exhausted\n", stderr);
    return 1;
  }
  return finishOutput();
}
