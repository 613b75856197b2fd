// brewvalue's kit: any drink of the menu's steps replayed as values, each
// layer a recipe holding the Drink inside it, made into a Drink itself once
// another layer is added.
#include "brewvalue/kit.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"

namespace brewmenu::brewvalue_kit {

namespace {

using brewvalue::Drink;

// The names of the erased recipes' blocks: the bases', then Condiment's.
constexpr std::array<std::string_view, 6> modelNames{
    "brewvalue::Drink::Model<brewvalue::Espresso>",
    "brewvalue::Drink::Model<brewvalue::Decaf>",
    "brewvalue::Drink::Model<brewvalue::MilkDecorator>",
    "brewvalue::Drink::Model<brewvalue::ChocolateSyrupDecorator>",
    "brewvalue::Drink::Model<brewvalue::WhippedCreamDecorator>",
    "brewvalue::Drink::Model<brewvalue::CinnamonDecorator>"};

std::string_view modelOf(Condiment condiment) {
  return modelNames.at(2 + static_cast<std::size_t>(condiment));
}

// The drink so far. Its outermost layer, while it is a cinnamon, is kept as
// the CinnamonDecorator value it is made as, so that it can still be
// switched off; it becomes a Drink when the next layer is added, and its
// switch is fixed with it from then on.
class Making {
 public:
  Making(Base base, Answer& into) : answer(into), drink(made(base)) {}

  void add(Condiment condiment) {
    Drink inner = take();
    const Naming naming{modelOf(condiment)};
    switch (condiment) {
      case Condiment::milk:
        drink = Drink{brewvalue::MilkDecorator{std::move(inner)}};
        break;
      case Condiment::chocolate:
        drink = Drink{brewvalue::ChocolateSyrupDecorator{std::move(inner)}};
        break;
      case Condiment::whip:
        drink = Drink{brewvalue::WhippedCreamDecorator{std::move(inner)}};
        break;
      case Condiment::caramel:  // refused by serve
      case Condiment::cinnamon:
        cinnamon.emplace(std::move(inner));
        break;
    }
  }

  // Switches off the outermost cinnamon, if it is still a value of its own;
  // whether it was.
  bool switchOff() {
    if (!cinnamon) {
      return false;
    }
    cinnamon->removeCinnamon();
    return true;
  }

  // The drink made, as a Drink: each layer asked for its answers first, when
  // they are wanted, before the next layer wraps it.
  Drink take() {
    if (cinnamon) {
      answerLayer(*cinnamon, answer);
      const Naming naming{modelOf(Condiment::cinnamon)};
      drink = Drink{std::move(*cinnamon)};
      cinnamon.reset();
    } else {
      answerLayer(drink, answer);
    }
    return std::move(drink);
  }

  // The drink so far: its outermost cinnamon's value, while it is one, or
  // else the Drink.
  [[nodiscard]] const std::optional<brewvalue::CinnamonDecorator>&
  outerCinnamon() const {
    return cinnamon;
  }
  [[nodiscard]] const Drink& soFar() const { return drink; }

 private:
  static Drink made(Base base) {
    const Naming naming{modelNames.at(base == Base::espresso ? 0 : 1)};
    return base == Base::espresso ? Drink{brewvalue::Espresso{}}
                                  : Drink{brewvalue::Decaf{}};
  }

  Answer& answer;
  Drink drink;
  std::optional<brewvalue::CinnamonDecorator> cinnamon;
};

// Each layer's model name, outermost first, the base's last: copying a drink
// of its first `layers` layers makes one block per layer made into a Drink,
// outermost first, as each clone allocates its own block before it copies
// the drink inside it.
std::vector<std::string_view> outermostFirst(const Order& order) {
  std::vector<std::string_view> names;
  names.reserve(order.layers.size() + 1);
  for (auto layer = order.layers.rbegin(); layer != order.layers.rend();
       ++layer) {
    names.push_back(modelOf(*layer));
  }
  names.push_back(modelNames.at(order.base == Base::espresso ? 0 : 1));
  return names;
}

}  // namespace

Answer serve(const Order& order, int repetitions) {
  if (hasLayer(order, Condiment::caramel)) {
    return notMade(
        "brewvalue has no caramel: a drink is the recipes it holds, and none "
        "of recipes.h adds caramel");
  }
  Answer answer;
  answer.callsPerLayer = 3;  // the Drink's, its model's, and its recipe's
  std::optional<Drink> drink;
  // The copy, as the value the drink was when copied: a Drink, or the
  // outermost cinnamon's own value.
  std::optional<Drink> copy;
  std::optional<brewvalue::CinnamonDecorator> copiedCinnamon;
  bool switchedOff = false;
  bool keptOn = false;
  const std::vector<std::string_view> names = outermostFirst(order);
  {
    Building building;
    Making making(order.base, answer);
    for (const Step& step : order.steps) {
      switch (step.kind) {
        case Step::Kind::add:
          making.add(step.condiment);
          break;
        case Step::Kind::off:
          if (step.layer + 1 == step.layersSoFar && making.switchOff()) {
            switchedOff = true;
          } else {
            keptOn = true;
          }
          break;
        case Step::Kind::copy: {
          // The models of the layers so far; the outermost cinnamon, still
          // a value, has none.
          const std::size_t first = order.layers.size() - step.layersSoFar +
                                    (making.outerCinnamon() ? 1 : 0);
          const Naming naming(names.data() + first, names.size() - first);
          if (making.outerCinnamon()) {
            copiedCinnamon.emplace(*making.outerCinnamon());
          } else {
            copy.emplace(making.soFar());
          }
          break;
        }
      }
    }
    drink.emplace(making.take());
    answer.build = building.done();
  }
  if (copiedCinnamon) {
    noteObjects(answer,
                {{&*drink, sizeof *drink, "brewvalue::Drink", "the drink"},
                 {&*copiedCinnamon, sizeof *copiedCinnamon,
                  "brewvalue::CinnamonDecorator", "the copy"}});
  } else if (copy) {
    noteObjects(answer,
                {{&*drink, sizeof *drink, "brewvalue::Drink", "the drink"},
                 {&*copy, sizeof *copy, "brewvalue::Drink", "the copy"}});
  } else {
    noteObjects(answer,
                {{&*drink, sizeof *drink, "brewvalue::Drink", "the drink"}});
  }
  askInto(*drink, repetitions, answer);
  if (copiedCinnamon) {
    askCopy(*copiedCinnamon, answer);
  } else if (copy) {
    askCopy(*copy, answer);
  }
  std::string note = switchNote(
      switchedOff,
      "switched off while still a CinnamonDecorator value, before it was "
      "made part of a Drink",
      keptOn,
      "the cinnamon was already part of a Drink, which kept its switch on");
  if (copy || copiedCinnamon) {
    note += note.empty() ? "" : "; ";
    note +=
        "the copy is a value of its own, its recipe copied whole: later steps "
        "change the original only";
  }
  answer.note = note;
  return answer;
}

}  // namespace brewmenu::brewvalue_kit
