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
// "Invalid free()", with the wrapper's destructor as where it was freed first.
// The mend: a wrapper's destructor leaves the wrapped drink alone, as
// BeverageDecorator's does.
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
  const auto espresso = std::make_unique<Espresso>();
  {
    const auto milk = std::make_unique<OwningMilkDecorator>(espresso.get());
    printOrder(milk.get());
  }  // The wrapper deletes the espresso here...
  return 0;
}  // ...and its creator deletes it again here.
