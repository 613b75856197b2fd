// Lesson: milk twice, by deduction.
//
// Rule: in brewtype a condiment that wraps one of its own kind has its type
// spelled out.
// The mistake: MilkDecorator{milk}, with milk a MilkDecorator<Espresso>, is
// meant as milk added twice. Class template argument deduction prefers the
// copy: it deduces MilkDecorator<Espresso>, a copy of milk, and it compiles.
// What catches it: the static_assert on the drink's cost, which the compiler
// checks: the copy costs 5 dollars, not the 7 of milk twice.
// The mend (the code under BREW_MENDED): spell the type,
// MilkDecorator<MilkDecorator<Espresso>>{milk}, as brewtype/main.cpp spells
// every order's type.
//
// Table rule: brewtype: a condiment wrapping its own kind has its type spelled out
// Table lesson: `MilkDecorator{milk}` deduces a copy of `milk`, not milk twice. The mend: spell `MilkDecorator<MilkDecorator<Espresso>>{milk}`
#include "brewtype/order.h"
#include "brewtype/recipes.h"

int main() {
  using brewtype::Espresso;
  using brewtype::MilkDecorator;
  constexpr MilkDecorator<Espresso> milk{Espresso{}};
#ifdef BREW_MENDED
  constexpr MilkDecorator<MilkDecorator<Espresso>> doubleMilk{milk};
#else
  constexpr MilkDecorator doubleMilk{milk};
#endif
  // The assertion is the lesson's own by the source line GCC quotes.
  // gcc caught by: a `static_assert` on the cost, as GCC reports it, quoting the assertion's line; GCC 12 adds the note that the comparison reduces to `(5 == 7)`, GCC 11 does not
  // gcc: lessons/milk_twice_by_deduction.cpp:[[#@LINE+5]]: error: static assertion failed
  // gcc: … |   static_assert(doubleMilk.getCost() == 7);
  // clang caught by: the same `static_assert`, as Clang reports it; Clang 15 and later word it `static assertion failed due to requirement …`, and Clang 16 adds the note `expression evaluates to '5 == 7'`
  // clang 13-14: lessons/milk_twice_by_deduction.cpp:[[#@LINE+2]]: error: static_assert failed due to requirement 'doubleMilk.getCost() == 7'
  // clang 15+: lessons/milk_twice_by_deduction.cpp:[[#@LINE+1]]: error: static assertion failed due to requirement 'doubleMilk.getCost() == 7'
  static_assert(doubleMilk.getCost() == 7);
  brewtype::printOrder(doubleMilk);
  return 0;
}
