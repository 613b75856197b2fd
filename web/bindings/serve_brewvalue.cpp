// brewvalue makes an order as values: each layer a recipe holding the Drink
// inside it, made into a Drink itself once another layer is added.
#include <optional>
#include <string>
#include <utility>

#include "answer.h"
#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"

namespace brewweb {

namespace {

using brewvalue::Drink;

// The drink so far. Its outermost layer, while it is a cinnamon, is kept as
// the CinnamonDecorator value it is made as, so that it can still be
// switched off; it becomes a Drink when the next layer is added, and its
// switch is fixed with it from then on.
class Making {
 public:
  explicit Making(Base base)
      : drink(base == Base::espresso ? Drink{brewvalue::Espresso{}}
                                     : Drink{brewvalue::Decaf{}}) {}

  void add(const Layer& layer) {
    switch (layer.condiment) {
      case Condiment::milk:
        drink = Drink{brewvalue::MilkDecorator{take()}};
        break;
      case Condiment::chocolate:
        drink = Drink{brewvalue::ChocolateSyrupDecorator{take()}};
        break;
      case Condiment::whip:
        drink = Drink{brewvalue::WhippedCreamDecorator{take()}};
        break;
      case Condiment::cinnamon:
        cinnamon.emplace(take());
        if (layer.offWhileOutermost) {
          cinnamon->removeCinnamon();
        }
        break;
    }
  }

  // The drink made, as a Drink.
  Drink take() {
    if (cinnamon) {
      drink = Drink{std::move(*cinnamon)};
      cinnamon.reset();
    }
    return std::move(drink);
  }

 private:
  Drink drink;
  std::optional<brewvalue::CinnamonDecorator> cinnamon;
};

}  // namespace

Answer serveBrewvalue(const Order& order, int repetitions) {
  Answer answer;
  std::optional<Drink> drink;
  {
    const AllocationCount counting;
    Making making(order.base);
    for (const Layer& layer : order.layers) {
      making.add(layer);
    }
    drink.emplace(making.take());
    answer.build = counting.sinceStart();
  }
  askInto(*drink, repetitions, answer);
  answer.note = switchNote(
      order,
      "switched off while still a CinnamonDecorator value, before it was "
      "made part of a Drink",
      "the cinnamon was already part of a Drink, which kept its switch on");
  return answer;
}

}  // namespace brewweb
