// Lesson: the wrapped drink destroyed while its wrapper is still asked.
//
// Rule: the wrapped drink must stay alive whenever its wrapper is asked
// anything; a wrapper keeps a plain pointer and does not test it.
// The mistake: the espresso is destroyed, then the milk wrapper around it is
// asked for its description, which asks the freed espresso.
// What catches it: AddressSanitizer, heap-use-after-free.
// The mend: ask every wrapper before destroying anything, as brewstack's run
// does: it destroys nothing until all seven orders have been reported.
#include <memory>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"

int main() {
  auto espresso = std::make_unique<Espresso>();
  const auto milk = std::make_unique<MilkDecorator>(espresso.get());
  espresso.reset();
  printOrder(milk.get());
  return 0;
}
