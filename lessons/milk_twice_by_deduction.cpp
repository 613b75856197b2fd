// Lesson: milk twice, by deduction.
//
// Rule: in brewtype a condiment that wraps one of its own kind has its type
// spelled out.
// The mistake: MilkDecorator{milk}, with milk a MilkDecorator<Espresso>, is
// meant as milk added twice. Class template argument deduction prefers the
// copy: it deduces MilkDecorator<Espresso>, a copy of milk, and it compiles.
// What catches it: the static_assert on the drink's cost, which the compiler
// checks: the copy costs 5 dollars, not the 7 of milk twice.
// The mend: spell the type, MilkDecorator<MilkDecorator<Espresso>>{milk}, as
// brewtype/main.cpp spells every order's type.
#include "brewtype/order.h"
#include "brewtype/recipes.h"

int main() {
  using brewtype::Espresso;
  using brewtype::MilkDecorator;
  constexpr MilkDecorator<Espresso> milk{Espresso{}};
  constexpr MilkDecorator doubleMilk{milk};
  static_assert(doubleMilk.getCost() == 7);
  brewtype::printOrder(doubleMilk);
  return 0;
}
