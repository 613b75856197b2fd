// Lesson: the wrapped drink destroyed while its wrapper is still asked.
//
// Rule: the wrapped drink must stay alive whenever its wrapper is asked
// anything; a wrapper keeps a plain pointer and does not test it.
// The mistake: the espresso is destroyed, then the milk wrapper around it is
// asked for its description, which asks the freed espresso.
// What catches it: AddressSanitizer, heap-use-after-free, as the lines above
// the question say.
// The mend (the code under BREW_MENDED): ask every wrapper before destroying
// anything, as brewstack's run does: it destroys nothing until all seven
// orders have been reported.
//
// Table rule: brewstack: the wrapped drink stays alive while it is asked
// Table lesson: the espresso destroyed, then its milk wrapper asked
#include <memory>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"

int main() {
  auto espresso = std::make_unique<Espresso>();
  const auto milk = std::make_unique<MilkDecorator>(espresso.get());
#ifdef BREW_MENDED
  printOrder(milk.get());
  espresso.reset();
#else
  // The read is the wrapper's own (frame #0); libc++'s std::string has no
  // [abi:cxx11] tag.
  // asan caught by: AddressSanitizer: a read in `MilkDecorator::getDescription`, of the espresso freed in `main`
  // asan: ==…==ERROR: AddressSanitizer: heap-use-after-free on address 0x… at pc 0x… bp 0x… sp 0x…
  // asan: READ of size 8 at 0x… thread T0
  // asan: #0 0x… in MilkDecorator::getDescription[abi:cxx11]() const …
  // asan or: #0 0x… in MilkDecorator::getDescription() const …
  // asan: #… 0x… in main …/lessons/dangling_wrapped_drink.cpp:[[#@LINE+10]]
  // asan: freed by thread T0 here:
  // asan: #… 0x… in main …/lessons/dangling_wrapped_drink.cpp:[[#@LINE+7]]
  // browser-asan caught by: emscripten's AddressSanitizer, in the page: the same heap-use-after-free, but a READ of size 4, not 8 (a pointer is 4 bytes in WebAssembly), in `MilkDecorator::getDescription`, of the espresso freed in `main` (named `__original_main` there); its frames name the project's files and lines, as the native ones do
  // browser-asan: ==…==ERROR: AddressSanitizer: heap-use-after-free on address 0x… at pc 0x… bp 0x… sp 0x…
  // browser-asan: READ of size 4 at 0x… thread T0
  // browser-asan: #0 0x… in MilkDecorator::getDescription() const …/brewstack/condiments.h:…
  // browser-asan: freed by thread T0 here:
  // browser-asan: #… 0x… in __original_main …/lessons/dangling_wrapped_drink.cpp:[[#@LINE+1]]
  espresso.reset();
  printOrder(milk.get());
#endif
  // output: You ordered: Shot of espresso, with milk
  // output: cost of the drink is: $5
  // output:
  return 0;
}
