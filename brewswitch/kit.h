// brewswitch's kit: how it makes the one drink it knows and asks it, its
// drink of each depth and its fifth order.
#pragma once

#include <memory>
#include <utility>

#include "brewswitch/flagged_espresso.h"
#include "menu/answer.h"
#include "menu/steps.h"

namespace brewmenu::brewswitch_kit {

// The order made in brewswitch's own way, where its flags can say it, and
// asked `repetitions` times, its description then its cost, as the order
// report asks: the last answers, the allocations of building it and of all
// the repetitions, and, where wanted, its objects and each layer's answers.
Answer serve(const Order& order, int repetitions);

// Its drink of each depth, one object on the heap, as its program has it. A
// flag says a condiment once at most, so the chain ends early: depth 1 is
// milk, depth 2 milk and chocolate syrup.
struct Depths {
  using exponents = std::make_integer_sequence<int, 2>;
  template <int Depth>
  static std::unique_ptr<FlaggedEspresso> make() {
    return std::make_unique<FlaggedEspresso>(Depth >= 1, Depth >= 2);
  }
};

// The fifth order, espresso with milk and chocolate syrup, one object on the
// heap, as its program builds it: what `ask` answers of it.
template <class Ask>
auto askFifthOrder(Ask ask) {
  const auto espresso = std::make_unique<FlaggedEspresso>(
      FlaggedEspresso(/*milk=*/true, /*chocolateSyrup=*/true));
  return ask(*espresso);
}

}  // namespace brewmenu::brewswitch_kit
