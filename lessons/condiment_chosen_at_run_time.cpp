// Lesson: a condiment chosen at run time.
//
// Rule: in brewtype a drink's shape is its type, so it is fixed when the
// program is compiled.
// The mistake: whether the espresso gets milk is decided by a run-time
// condition, flag ? MilkDecorator<Espresso>{Espresso{}} : Espresso{}. The two
// arms are different types, and the expression needs one type for both.
// What catches it: the compiler. Neither arm converts to the other's type,
// because the condiments' constructors are explicit: an Espresso never turns
// into a MilkDecorator<Espresso> unasked. (Were they not, the espresso arm
// would quietly become a milk drink.)
// The mend (the code under BREW_MENDED): a drink whose shape is chosen at
// run time needs its type erased: brewvalue's Drink holds either, as in
// flag ? Drink{MilkDecorator{Drink{Espresso{}}}} : Drink{Espresso{}}.
//
// Table rule: brewtype: a drink's shape is fixed when the program is compiled
// Table lesson: `flag ? MilkDecorator<Espresso>{Espresso{}} : Espresso{}`; the constructors are `explicit`, so neither arm converts. The mend: brewvalue's `Drink`
#ifdef BREW_MENDED
#include "brewvalue/drink.h"
#include "brewvalue/drink_order.h"
#include "brewvalue/recipes.h"
namespace lesson = brewvalue;
#else
#include "brewtype/order.h"
#include "brewtype/recipes.h"
namespace lesson = brewtype;
#endif

int main(int argc, char**) {
  using lesson::Espresso;
  using lesson::MilkDecorator;
  const bool withMilk = argc > 1;
#ifdef BREW_MENDED
  using brewvalue::Drink;
  const auto drink =
      withMilk ? Drink{MilkDecorator{Drink{Espresso{}}}} : Drink{Espresso{}};
#else
  // gcc caught by: GCC
  // gcc: lessons/condiment_chosen_at_run_time.cpp:[[#@LINE+5]]: error: operands to ‘?:’ have different types ‘brewtype::MilkDecorator<brewtype::Espresso>’ and ‘brewtype::Espresso’
  // clang caught by: Clang; Clang 16 prints the types as written, `('MilkDecorator<Espresso>' and 'Espresso')`
  // clang 13-15: lessons/condiment_chosen_at_run_time.cpp:[[#@LINE+3]]: error: incompatible operand types ('MilkDecorator<brewtype::Espresso>' and 'brewtype::Espresso')
  // clang 16+: lessons/condiment_chosen_at_run_time.cpp:[[#@LINE+2]]: error: incompatible operand types ('MilkDecorator<Espresso>' and 'Espresso')
  const auto drink =
      withMilk ? MilkDecorator<Espresso>{Espresso{}} : Espresso{};
#endif
  lesson::printOrder(drink);
  return 0;
}
