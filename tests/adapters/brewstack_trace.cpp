// brewstack's sixth order, reported under the call recorder, for its sequence
// diagram (tests/docs/diagrams/).
#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"
#include "trace.h"

namespace brewtrace {

void brewstackSixthOrder() {
  Espresso espresso;
  MilkDecorator milk(&espresso);
  ChocolateSyrupDecorator syrup(&milk);
  WhippedCreamDecorator cream(&syrup);
  {
    const Recording recording;
    printOrder(&cream);
  }
  // The wrappers point to these very objects: each is a layer of the chain.
  answer(cream);
  answer(syrup);
  answer(milk);
  answer(espresso);
}

}  // namespace brewtrace
