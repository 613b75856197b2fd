// brewtype's sixth order, reported under the call recorder, for its sequence
// diagram (tests/docs/diagrams/).
#include "brewtype/order.h"
#include "brewtype/recipes.h"
#include "trace.h"

namespace brewtrace {

void brewtypeSixthOrder() {
  using brewtype::ChocolateSyrupDecorator;
  using brewtype::Espresso;
  using brewtype::MilkDecorator;
  using brewtype::WhippedCreamDecorator;
  // Each layer is copied into the next, so that it can still be asked
  // afterwards: a copy answers as its original does.
  const Espresso espresso{};
  const MilkDecorator<Espresso> milk{espresso};
  const ChocolateSyrupDecorator<MilkDecorator<Espresso>> syrup{milk};
  const WhippedCreamDecorator<ChocolateSyrupDecorator<MilkDecorator<Espresso>>>
      cream{syrup};
  {
    const Recording recording;
    printOrder(cream);
  }
  answer(cream);
  answer(syrup);
  answer(milk);
  answer(espresso);
}

}  // namespace brewtrace
