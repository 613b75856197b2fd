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
// The mend: a wrapper's destructor leaves the wrapped drink alone, as
// BeverageDecorator's does.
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
  explicit OwningMilkDecorator(Espresso* wrapped)
      : BeverageDecorator(wrapped), espresso(wrapped) {}
  OwningMilkDecorator(const OwningMilkDecorator&) = delete;
  OwningMilkDecorator& operator=(const OwningMilkDecorator&) = delete;
  ~OwningMilkDecorator() { delete espresso; }

  [[nodiscard]] std::string getDescription() const override {
    return beverage->getDescription() + ", with milk";
  }
  [[nodiscard]] std::int32_t getCost() const override {
    return beverage->getCost() + 2;
  }

 private:
  Espresso* espresso;
};

}  // namespace

int main() {
  // asan caught by: AddressSanitizer: a write of size 8 in the second destructor, on the drink that `~OwningMilkDecorator` freed; it stops there
  // asan: ==…==ERROR: AddressSanitizer: heap-use-after-free on address 0x… at pc 0x… bp 0x… sp 0x…
  // asan: WRITE of size 8 at 0x… thread T0
  // asan: #… 0x… in main …/lessons/owning_wrapper.cpp:…
  // asan: freed by thread T0 here:
  // asan: #… 0x… in ~OwningMilkDecorator …/lessons/owning_wrapper.cpp:…
  // asan or: #… 0x… in (anonymous namespace)::OwningMilkDecorator::~OwningMilkDecorator() …/lessons/owning_wrapper.cpp:…
  // memcheck caught by: valgrind memcheck: it goes on past that write, to the double free of the drink that `~OwningMilkDecorator` freed first
  // memcheck: ==…== Invalid free() / delete / delete[] / realloc()
  // memcheck: ==…==    by 0x…: main (…/owning_wrapper.cpp:…)
  // memcheck: ==…==  Address 0x… is 0 bytes inside a block of size … free'd
  // memcheck: ==…==    by 0x…: ~OwningMilkDecorator (…/owning_wrapper.cpp:…)
  // memcheck or: ==…==    by 0x…: (anonymous namespace)::OwningMilkDecorator::~OwningMilkDecorator() (…/owning_wrapper.cpp:…)
  const auto espresso = std::make_unique<Espresso>();
  {
    const auto milk = std::make_unique<OwningMilkDecorator>(espresso.get());
    printOrder(milk.get());
  }  // The wrapper deletes the espresso here...
  return 0;
}  // ...and its creator deletes it again here.
