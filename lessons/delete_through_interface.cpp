// Lesson: deleting a drink through IBeverage*.
//
// Rule: every drink is destroyed through its concrete class, because
// IBeverage has no virtual destructor.
// The mistake: a MilkDecorator is created with new and deleted through an
// IBeverage pointer. The destructor called is IBeverage's, and operator
// delete is given IBeverage's size, not the object's: undefined behaviour.
// What catches it: both compilers' -Wall (GCC's -Wdelete-non-virtual-dtor,
// Clang's -Wdelete-abstract-non-virtual-dtor), and at run time
// AddressSanitizer's new-delete-type-mismatch; Clang, in every version tried
// (13 to 16), reports it only with -fsized-deallocation.
// The mend: delete it as the MilkDecorator it is, or better, hold it in
// std::unique_ptr<MilkDecorator>.
#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"

int main() {
  Espresso espresso;
  IBeverage* drink = new MilkDecorator(&espresso);
  printOrder(drink);
  delete drink;
  return 0;
}
