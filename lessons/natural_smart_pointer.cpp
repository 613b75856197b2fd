// Lesson: the natural smart pointer is the wrong one here.
//
// Rule: every drink is destroyed through its concrete class, because
// IBeverage has no virtual destructor.
// The mistake: the drink is held in std::unique_ptr<IBeverage>, the pointer
// most C++ code would reach for. Its deleter destroys a MilkDecorator as an
// IBeverage: only IBeverage's part is destroyed, and operator delete is told
// the wrong size.
// What catches it: Clang's -Wall, inside unique_ptr's deleter, and at run
// time AddressSanitizer's new-delete-type-mismatch, as the lines above the
// pointer say.
// The mend (the code under BREW_MENDED): std::unique_ptr<MilkDecorator>, as
// brewstack/main.cpp holds it.
//
// Table rule: brewstack: destroy through the concrete class; the natural smart pointer is wrong here
// Table lesson: `std::unique_ptr<IBeverage>` holding a `MilkDecorator`
#include <memory>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"

int main() {
  Espresso espresso;
#ifdef BREW_MENDED
  const std::unique_ptr<MilkDecorator> drink =
      std::make_unique<MilkDecorator>(&espresso);
#else
  // clang caught by: Clang's `-Wall`, in unique_ptr's deleter, instantiated from the lesson; GCC 11 and 12 are silent (the delete is in a system header)
  // clang: …/unique_ptr.h:…: warning: delete called on 'IBeverage' that is abstract but has non-virtual destructor [-Wdelete-abstract-non-virtual-dtor]
  // clang: lessons/natural_smart_pointer.cpp:[[#@LINE+10]]: note: in instantiation of member function 'std::unique_ptr<IBeverage>::~unique_ptr' requested here
  // asan caught by: AddressSanitizer, as `main` ends and the pointer deletes the drink; Clang (every version tried, 13 to 16) only with `-fsized-deallocation`, which the target adds
  // asan: ==…==ERROR: AddressSanitizer: new-delete-type-mismatch on 0x… in thread T0:
  // asan: #… 0x… in main …/lessons/natural_smart_pointer.cpp:[[#@LINE+11]]
  // asan: allocated by thread T0 here:
  // browser-asan not caught: emscripten 3.1.6's AddressSanitizer never reports new-delete-type-mismatch, even with `-fsized-deallocation`: the program runs to its end and exits with status 0
  // output: You ordered: Shot of espresso, with milk
  // output: cost of the drink is: $5
  // output:
  const std::unique_ptr<IBeverage> drink =
      std::make_unique<MilkDecorator>(&espresso);
#endif
  printOrder(drink.get());
  return 0;
}
