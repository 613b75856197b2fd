// Lesson: a wrapper that deletes what it wraps.
//
// Rule: a wrapper does not own what it wraps; the code that created a drink
// destroys it, once.
// The mistake: this wrapper deletes its wrapped drink in its destructor,
// while the code that created that drink destroys it as well. The drink is
// destroyed twice: its destructor runs on freed memory, then its storage is
// freed a second time.
// What catches it: AddressSanitizer. It first reports heap-use-after-free,
// in the second destructor; built to go on after that report, it then
// reports the double free itself.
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
