// brewvalue's kit: how it builds any drink of the menu's steps and asks it,
// its drink of each depth, its fifth order and its sixth order.
#pragma once

#include <utility>

#include "brewvalue/drink.h"
#include "brewvalue/drink_order.h"
#include "brewvalue/recipes.h"
#include "menu/answer.h"
#include "menu/steps.h"

namespace brewmenu::brewvalue_kit {

// The order made in brewvalue's own way, its steps replayed in order, and
// asked `repetitions` times, its description then its cost, as the order
// report asks: the last answers, the allocations of building it and of all
// the repetitions, and, where wanted, its objects and each layer's answers.
Answer serve(const Order& order, int repetitions);

// Its drink of each depth 2^E, E from 0 to 12, a value that owns every
// layer, for the benchmarks: an espresso under milk, chocolate syrup,
// whipped cream and cinnamon in turn, then milk again.
struct Depths {
  using exponents = std::make_integer_sequence<int, 13>;
  template <int Depth>
  static brewvalue::Drink make() {
    brewvalue::Drink top{brewvalue::Espresso{}};
    for (int level = 0; level < Depth; ++level) {
      switch (level % 4) {
        case 0:
          top = brewvalue::Drink{brewvalue::MilkDecorator{std::move(top)}};
          break;
        case 1:
          top = brewvalue::Drink{
              brewvalue::ChocolateSyrupDecorator{std::move(top)}};
          break;
        case 2:
          top = brewvalue::Drink{
              brewvalue::WhippedCreamDecorator{std::move(top)}};
          break;
        default:
          top = brewvalue::Drink{brewvalue::CinnamonDecorator{std::move(top)}};
          break;
      }
    }
    return top;
  }
};

// The fifth order, espresso with milk and chocolate syrup, a drink that owns
// its layers, as its program builds them: what `ask` answers of it.
template <class Ask>
auto askFifthOrder(Ask ask) {
  const brewvalue::Drink drink{
      brewvalue::ChocolateSyrupDecorator{brewvalue::Drink{
          brewvalue::MilkDecorator{brewvalue::Drink{brewvalue::Espresso{}}}}}};
  return ask(drink);
}

// The sixth order, whipped cream on chocolate syrup on milk on espresso,
// reported by printOrder while a Recording lives; then each layer of it,
// outermost first, given to `trace.asked`, and the template that forwards
// between them to `trace.forwards`. Each layer is copied into the next, so
// that it can still be asked afterwards: a copy answers as its original
// does.
template <class Recording, class Trace>
void traceSixthOrder(Trace& trace) {
  using brewvalue::ChocolateSyrupDecorator;
  using brewvalue::Drink;
  using brewvalue::Espresso;
  using brewvalue::MilkDecorator;
  using brewvalue::WhippedCreamDecorator;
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
  trace.asked(order6);
  trace.asked(cream);
  trace.asked(withSyrup);
  trace.asked(syrup);
  trace.asked(withMilk);
  trace.asked(milk);
  trace.asked(espresso);
  trace.asked(base);
  // Drink::Model<R>, private to Drink, holds the recipe of type R and asks
  // it, even where the function is R's base's
  // (FixedCondiment::getDescription).
  trace.forwards("Model");
}

}  // namespace brewmenu::brewvalue_kit
