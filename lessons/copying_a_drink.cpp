// Lesson: copying a drink.
//
// Rule: drinks are not copied; they are handled by pointer.
// The mistake: espresso with milk, chocolate syrup and whipped cream is
// copied to make a second drink. A copied wrapper would share the very
// drink it wraps, so the lifetime rule would hold for copies nobody keeps
// track of, and a copy made through a base class would keep only the base's
// part.
// What catches it: the compiler. The beverages delete their copy operations,
// so every wrapper's copy is deleted too: the copy does not compile.
// The mend (the code under BREW_MENDED): wrap the same drink again instead,
// or use brewvalue, where drinks are values and copies are independent.
//
// Table rule: brewstack: drinks are not copied
// Table lesson: espresso with milk, chocolate syrup and whipped cream, copied
#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"

int main() {
  Espresso espresso;
  MilkDecorator milk(&espresso);
  ChocolateSyrupDecorator syrup(&milk);
  const WhippedCreamDecorator order6(&syrup);
  printOrder(&order6);
#ifdef BREW_MENDED
  const WhippedCreamDecorator secondOrder6(&syrup);
#else
  // gcc caught by: GCC
  // gcc: lessons/copying_a_drink.cpp:[[#@LINE+3]]: error: use of deleted function ‘WhippedCreamDecorator::WhippedCreamDecorator(const WhippedCreamDecorator&)’
  // clang caught by: Clang
  // clang: lessons/copying_a_drink.cpp:[[#@LINE+1]]: error: call to implicitly-deleted copy constructor of 'const WhippedCreamDecorator'
  const WhippedCreamDecorator secondOrder6 = order6;
#endif
  printOrder(&secondOrder6);
  return 0;
}
