// Lesson: the natural smart pointer is the wrong one here.
//
// Rule: every drink is destroyed through its concrete class, because
// IBeverage has no virtual destructor.
// The mistake: the drink is held in std::unique_ptr<IBeverage>, the pointer
// most C++ code would reach for. Its deleter destroys a MilkDecorator as an
// IBeverage: only IBeverage's part is destroyed, and operator delete is told
// the wrong size.
// What catches it: Clang's -Wall, inside unique_ptr's deleter
// (-Wdelete-abstract-non-virtual-dtor); GCC 12 is silent, since the delete
// sits in a system header. At run time AddressSanitizer reports
// new-delete-type-mismatch, with either compiler; Clang, in every version
// tried (13 to 16), only with -fsized-deallocation, without which it reports
// nothing.
// The mend: std::unique_ptr<MilkDecorator>, as brewstack/main.cpp holds it.
#include <memory>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"

int main() {
  Espresso espresso;
  const std::unique_ptr<IBeverage> drink =
      std::make_unique<MilkDecorator>(&espresso);
  printOrder(drink.get());
  return 0;
}
