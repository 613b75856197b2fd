// brewswitch makes the one drink it knows: an espresso with milk and
// chocolate syrup, each switched on or off.
#include "answer.h"
#include "brewswitch/flagged_espresso.h"

namespace brewweb {

// Folds the order's layers into two flags and builds a single FlaggedEspresso from them. Whatever
// two flags cannot express, such as a decaf, a second milk or another condiment, returns through
// notMade before anything is built or counted. An order with no layers is accepted, with both
// flags off.
Answer serveBrewswitch(const Order& order, int repetitions) {
  const char* const only =
      "brewswitch makes only an espresso with milk and chocolate syrup, each "
      "on or off, once: ";
  if (order.base != Base::espresso) {
    return notMade(std::string(only) + "it has no decaf");
  }
  bool milk = false;
  bool chocolateSyrup = false;
  bool milkFirst = true;
  for (const Layer& layer : order.layers) {
    switch (layer.condiment) {
      case Condiment::milk:
        if (milk) {
          return notMade(std::string(only) + "it cannot add milk twice");
        }
        milk = true;
        // False only when chocolate came earlier: chocolate then milk gets the note below, while
        // milk then chocolate, or either alone, does not.
        milkFirst = !chocolateSyrup;
        break;
      case Condiment::chocolate:
        if (chocolateSyrup) {
          return notMade(std::string(only) +
                         "it cannot add chocolate syrup twice");
        }
        chocolateSyrup = true;
        break;
      case Condiment::whip:
        return notMade(std::string(only) + "it has no whipped cream");
      case Condiment::cinnamon:
        return notMade(std::string(only) + "it has no cinnamon powder");
    }
  }
  Answer answer;
  // Counting starts after the checks, so build covers the espresso's construction alone.
  const AllocationCount counting;
  const FlaggedEspresso espresso(milk, chocolateSyrup);
  answer.build = counting.sinceStart();
  askInto(espresso, repetitions, answer);
  if (!milkFirst) {
    answer.note = "its flags keep no order: it names the milk first";
  }
  return answer;
}

}  // namespace brewweb
