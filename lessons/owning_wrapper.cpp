// Lesson: a wrapper that deletes what it wraps.
//
// Rule: a wrapper does not own what it wraps; the code that created a drink
// destroys it, once.
// The mistake: this wrapper deletes its wrapped drink in its destructor,
// while the code that created that drink destroys it as well. The drink is
// destroyed twice: its destructor runs on freed memory, then its storage is
// freed a second time.
// What catches it: AddressSanitizer, at the drink's first touch after the
// wrapper freed it: heap-use-after-free, a WRITE of size 8 in the second
// destructor, as it stores the vtable pointer. ASan stops at that report, so
// it never reaches the second free. valgrind memcheck goes on past the
// invalid writes and reads of that destructor to the double free itself,
// "Invalid free()", with the wrapper's destructor as where it was freed
// first. The lines each must print are at the top of main.
// The mend (the code under BREW_MENDED): a wrapper's destructor leaves the
// wrapped drink alone, as BeverageDecorator's does; the wrapper then keeps
// no pointer of its own to the drink.
//
// Table rule: brewstack: a wrapper does not own what it wraps
// Table lesson: a wrapper that deletes its drink, which its creator deletes too
#include <memory>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"

namespace {

// Adds milk, and wrongly takes the wrapped drink with it when destroyed.
class OwningMilkDecorator final : public BeverageDecorator {
 public:
#ifdef BREW_MENDED
  explicit OwningMilkDecorator(Espresso* wrapped)
      : BeverageDecorator(wrapped) {}
#else
  explicit OwningMilkDecorator(Espresso* wrapped)
      : BeverageDecorator(wrapped), espresso(wrapped) {}
  ~OwningMilkDecorator() { delete espresso; }
#endif
  OwningMilkDecorator(const OwningMilkDecorator&) = delete;
  OwningMilkDecorator& operator=(const OwningMilkDecorator&) = delete;

  [[nodiscard]] std::string getDescription() const override {
    return beverage->getDescription() + ", with milk";
  }
  [[nodiscard]] std::int32_t getCost() const override {
    return beverage->getCost() + 2;
  }

#ifndef BREW_MENDED
 private:
  Espresso* espresso;
#endif
};

}  // namespace

int main() {
  // asan caught by: AddressSanitizer: a write of size 8 in the second destructor, on the drink that `~OwningMilkDecorator` freed; it stops there
  // asan: ==…==ERROR: AddressSanitizer: heap-use-after-free on address 0x… at pc 0x… bp 0x… sp 0x…
  // asan: WRITE of size 8 at 0x… thread T0
  // asan: #… 0x… in main …/lessons/owning_wrapper.cpp:[[#@LINE+25]]
  // asan: freed by thread T0 here:
  // asan: #… 0x… in ~OwningMilkDecorator …/lessons/owning_wrapper.cpp:[[#@LINE-26]]
  // asan or: #… 0x… in (anonymous namespace)::OwningMilkDecorator::~OwningMilkDecorator() …/lessons/owning_wrapper.cpp:[[#@LINE-27]]
  // memcheck caught by: valgrind memcheck: it goes on past that write, to the double free of the drink that `~OwningMilkDecorator` freed first
  // memcheck: ==…== Invalid free() / delete / delete[] / realloc()
  // memcheck: ==…==    by 0x…: main (…/owning_wrapper.cpp:[[#@LINE+19]])
  // memcheck: ==…==  Address 0x… is 0 bytes inside a block of size … free'd
  // memcheck: ==…==    by 0x…: ~OwningMilkDecorator (…/owning_wrapper.cpp:[[#@LINE-32]])
  // memcheck or: ==…==    by 0x…: (anonymous namespace)::OwningMilkDecorator::~OwningMilkDecorator() (…/owning_wrapper.cpp:[[#@LINE-33]])
  // browser-asan caught by: emscripten's AddressSanitizer, in the page: the same heap-use-after-free, after the program's own lines, but a WRITE of size 4, not 8 (a pointer is 4 bytes in WebAssembly), in `IBeverage::~IBeverage` (which the native build inlines into `main`), on the drink that `~OwningMilkDecorator` freed; its frames name the project's files and lines, as the native ones do
  // browser-asan: ==…==ERROR: AddressSanitizer: heap-use-after-free on address 0x… at pc 0x… bp 0x… sp 0x…
  // browser-asan: WRITE of size 4 at 0x… thread T0
  // browser-asan: #0 0x… in IBeverage::~IBeverage() …/brewstack/beverage.h:…
  // browser-asan: freed by thread T0 here:
  // browser-asan: #… 0x… in (anonymous namespace)::OwningMilkDecorator::~OwningMilkDecorator() …/lessons/owning_wrapper.cpp:[[#@LINE-39]]
  // output: You ordered: Shot of espresso, with milk
  // output: cost of the drink is: $5
  // output:
  const auto espresso = std::make_unique<Espresso>();
  {
    const auto milk = std::make_unique<OwningMilkDecorator>(espresso.get());
    printOrder(milk.get());
  }  // The wrapper deletes the espresso here...
  return 0;
}  // ...and its creator deletes it again here.
