// brewstack's kit: how it builds any drink of the menu's steps and asks it,
// its drink of each depth, its fifth order and its sixth order.
#pragma once

#include <memory>
#include <utility>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"
#include "menu/answer.h"
#include "menu/steps.h"

namespace brewmenu::brewstack_kit {

// The order made in brewstack's own way, its steps replayed in order, and
// asked `repetitions` times, its description then its cost, as the order
// report asks: the last answers, the allocations of building it and of all
// the repetitions, and, where wanted, its objects and each layer's answers.
Answer serve(const Order& order, int repetitions);

// An espresso under `depth` wrappers that it owns, milk, chocolate syrup,
// whipped cream and cinnamon in turn, then milk again, each allocated on
// its own as the program allocates them: every layer owns the layer it
// wraps.
class StackDrink {
 public:
  explicit StackDrink(int depth) : top(std::make_unique<Owned<Espresso>>()) {
    for (int level = 0; level < depth; ++level) {
      switch (level % 4) {
        case 0:
          top = std::make_unique<Owned<MilkDecorator>>(std::move(top));
          break;
        case 1:
          top =
              std::make_unique<Owned<ChocolateSyrupDecorator>>(std::move(top));
          break;
        case 2:
          top = std::make_unique<Owned<WhippedCreamDecorator>>(std::move(top));
          break;
        default:
          top = std::make_unique<Owned<CinnamonDecorator>>(std::move(top));
          break;
      }
    }
  }

  [[nodiscard]] const IBeverage& operator*() const { return top->beverage(); }

 private:
  // One beverage of the chain, destroyed as its own class (IBeverage has no
  // virtual destructor), with the layers under it.
  class Layer {
   public:
    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer() = default;
    [[nodiscard]] virtual IBeverage& beverage() = 0;
  };

  // A beverage of class B around the layer below it, if any.
  template <class B>
  class Owned final : public Layer {
   public:
    Owned() = default;
    explicit Owned(std::unique_ptr<Layer> wrapped)
        : below(std::move(wrapped)), made(&below->beverage()) {}
    [[nodiscard]] IBeverage& beverage() override { return made; }

   private:
    std::unique_ptr<Layer> below;
    B made;
  };

  std::unique_ptr<Layer> top;
};

// Its drink of each depth 2^E, E from 0 to 12, for the benchmarks.
struct Depths {
  using exponents = std::make_integer_sequence<int, 13>;
  template <int Depth>
  static StackDrink make() {
    return StackDrink(Depth);
  }
};

// The fifth order, espresso with milk and chocolate syrup, each layer on the
// heap, each wrapper pointing to the one inside, as its program builds it:
// what `ask` answers of it.
template <class Ask>
auto askFifthOrder(Ask ask) {
  auto order3 = std::make_unique<Espresso>();
  auto order4 = std::make_unique<MilkDecorator>(order3.get());
  auto order5 = std::make_unique<ChocolateSyrupDecorator>(order4.get());
  return ask(*order5);
}

// The sixth order, whipped cream on chocolate syrup on milk on espresso,
// reported by printOrder while a Recording lives; then each layer of it,
// outermost first, given to `trace.asked`: the wrappers point to these very
// objects.
template <class Recording, class Trace>
void traceSixthOrder(Trace& trace) {
  Espresso espresso;
  MilkDecorator milk(&espresso);
  ChocolateSyrupDecorator syrup(&milk);
  WhippedCreamDecorator cream(&syrup);
  {
    const Recording recording;
    printOrder(&cream);
  }
  trace.asked(cream);
  trace.asked(syrup);
  trace.asked(milk);
  trace.asked(espresso);
}

}  // namespace brewmenu::brewstack_kit
