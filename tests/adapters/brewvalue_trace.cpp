// brewvalue's sixth order, reported under the call recorder, for its sequence
// diagram (tests/docs/diagrams/).
#include "brewvalue/drink.h"
#include "brewvalue/drink_order.h"
#include "brewvalue/recipes.h"
#include "trace.h"

namespace brewtrace {

void brewvalueSixthOrder() {
  using brewvalue::ChocolateSyrupDecorator;
  using brewvalue::Drink;
  using brewvalue::Espresso;
  using brewvalue::MilkDecorator;
  using brewvalue::WhippedCreamDecorator;
  // Each layer is copied into the next, so that it can still be asked
  // afterwards: a copy answers as its original does.
  const Espresso base;
  const Drink espresso{base};
  const MilkDecorator milk{espresso};
  const Drink withMilk{milk};
  const ChocolateSyrupDecorator syrup{withMilk};
  const Drink withSyrup{syrup};
  const WhippedCreamDecorator cream{withSyrup};
  const Drink order6{cream};
  {
    const Recording recording;
    printOrder(order6);
  }
  answer(order6);
  answer(cream);
  answer(withSyrup);
  answer(syrup);
  answer(withMilk);
  answer(milk);
  answer(espresso);
  answer(base);
  // Drink::Model<R>, private to Drink, holds the recipe of type R and asks
  // it, even where the function is R's base's
  // (FixedCondiment::getDescription).
  holdsItsArgument("Model");
}

}  // namespace brewtrace
