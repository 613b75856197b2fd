// Lesson: deleting a drink through IBeverage*.
//
// Rule: every drink is destroyed through its concrete class, because
// IBeverage has no virtual destructor.
// The mistake: a MilkDecorator is created with new and deleted through an
// IBeverage pointer. The destructor called is IBeverage's, and operator
// delete is given IBeverage's size, not the object's: undefined behaviour.
// What catches it: both compilers' -Wall (GCC's -Wdelete-non-virtual-dtor,
// Clang's -Wdelete-abstract-non-virtual-dtor), and at run time
// AddressSanitizer's new-delete-type-mismatch, as the lines above the delete
// say.
// The mend (the code under BREW_MENDED): delete it as the MilkDecorator it
// is, or better, hold it in std::unique_ptr<MilkDecorator>.
//
// Table rule: brewstack: destroy through the concrete class
// Table lesson: `delete` through `IBeverage*`
#include <memory>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"

int main() {
  Espresso espresso;
#ifdef BREW_MENDED
  const auto drink = std::make_unique<MilkDecorator>(&espresso);
  printOrder(drink.get());
#else
  IBeverage* drink = new MilkDecorator(&espresso);
  printOrder(drink);
  // gcc caught by: GCC's `-Wall`
  // gcc: lessons/delete_through_interface.cpp:[[#@LINE+11]]: warning: deleting object of abstract class type ‘IBeverage’ which has non-virtual destructor will cause undefined behavior [-Wdelete-non-virtual-dtor]
  // clang caught by: Clang's `-Wall`
  // clang: lessons/delete_through_interface.cpp:[[#@LINE+9]]: warning: delete called on 'IBeverage' that is abstract but has non-virtual destructor [-Wdelete-abstract-non-virtual-dtor]
  // asan caught by: AddressSanitizer, at the `delete` in `main`; Clang (every version tried, 13 to 16) only with `-fsized-deallocation`, which the target adds
  // asan: ==…==ERROR: AddressSanitizer: new-delete-type-mismatch on 0x… in thread T0:
  // asan: #… 0x… in main …/lessons/delete_through_interface.cpp:[[#@LINE+6]]
  // asan: allocated by thread T0 here:
  // browser-asan not caught: emscripten 3.1.6's AddressSanitizer never reports new-delete-type-mismatch, even with `-fsized-deallocation`: the program runs to its end and exits with status 0
  // output: You ordered: Shot of espresso, with milk
  // output: cost of the drink is: $5
  // output:
  delete drink;
#endif
  return 0;
}
