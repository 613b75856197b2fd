// brewtype's kit: how it makes a drink of the menu's steps, among those
// compiled into it, and asks it; its drink of each depth, its fifth order
// and its sixth order.
#pragma once

#include <cstddef>
#include <utility>

#include "brewtype/order.h"
#include "brewtype/recipes.h"
#include "menu/answer.h"
#include "menu/steps.h"

namespace brewmenu::brewtype_kit {

// The order made as a value of the type its steps name, replayed in order,
// and asked `repetitions` times, its description then its cost, as the
// order report asks; not made where that type is not compiled in.
Answer serve(const Order& order, int repetitions);

// The drinks compiled in: every drink of up to `maxCondiments` condiments
// (the kit's parameter BREWTYPE_KIT_CONDIMENTS), `types` types in all.
struct Holds {
  std::size_t maxCondiments;
  std::size_t types;
};
Holds holds();

// Its drink of each depth 2^E, E from 0 to 8, a value whose type names every
// layer, for the benchmarks: up to 256, since GCC stops at 900 nested
// templates, and the compile time grows with the deepest.
struct Depths {
  using exponents = std::make_integer_sequence<int, 9>;
  template <int Depth>
  static auto make() {
    if constexpr (Depth == 0) {
      return brewtype::Espresso{};
    } else {
      auto drink = make<Depth - 1>();
      using D = decltype(drink);
      if constexpr ((Depth - 1) % 4 == 0) {
        return brewtype::MilkDecorator<D>{std::move(drink)};
      } else if constexpr ((Depth - 1) % 4 == 1) {
        return brewtype::ChocolateSyrupDecorator<D>{std::move(drink)};
      } else if constexpr ((Depth - 1) % 4 == 2) {
        return brewtype::WhippedCreamDecorator<D>{std::move(drink)};
      } else {
        return brewtype::CinnamonDecorator<D>{std::move(drink)};
      }
    }
  }
};

// The fifth order, espresso with milk and chocolate syrup, one value on the
// stack, its type naming every layer, as its program builds it: what `ask`
// answers of it.
template <class Ask>
auto askFifthOrder(Ask ask) {
  const brewtype::ChocolateSyrupDecorator<
      brewtype::MilkDecorator<brewtype::Espresso>>
      drink{brewtype::MilkDecorator<brewtype::Espresso>{brewtype::Espresso{}}};
  return ask(drink);
}

// The sixth order, whipped cream on chocolate syrup on milk on espresso,
// reported by printOrder while a Recording lives; then each layer of it,
// outermost first, given to `trace.asked`. Each layer is copied into the
// next, so that it can still be asked afterwards: a copy answers as its
// original does.
template <class Recording, class Trace>
void traceSixthOrder(Trace& trace) {
  using brewtype::ChocolateSyrupDecorator;
  using brewtype::Espresso;
  using brewtype::MilkDecorator;
  using brewtype::WhippedCreamDecorator;
  const Espresso espresso{};
  const MilkDecorator<Espresso> milk{espresso};
  const ChocolateSyrupDecorator<MilkDecorator<Espresso>> syrup{milk};
  const WhippedCreamDecorator<ChocolateSyrupDecorator<MilkDecorator<Espresso>>>
      cream{syrup};
  {
    const Recording recording;
    printOrder(cream);
  }
  trace.asked(cream);
  trace.asked(syrup);
  trace.asked(milk);
  trace.asked(espresso);
}

}  // namespace brewmenu::brewtype_kit
