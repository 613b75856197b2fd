// brewstack's kit: any drink of the menu's steps built as its program
// builds one, each object on the heap, each wrapper pointing to the beverage
// inside it; a cinnamon switched off through the pointer to it, however many
// layers were wrapped around it since.
#include "brewstack/kit.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"

namespace brewmenu::brewstack_kit {

namespace {

// One object of a chain, destroyed through its own class: IBeverage has no
// virtual destructor.
using Owned = std::unique_ptr<IBeverage, void (*)(IBeverage*)>;

template <class T>
void destroyAs(IBeverage* beverage) {
  delete static_cast<T*>(beverage);  // NOLINT(cppcoreguidelines-owning-memory)
}

template <class T>
Owned own(std::unique_ptr<T> made) {
  return Owned{made.release(), &destroyAs<T>};
}

// The wrapper of `condiment` around `inner`, its block named for the view.
Owned wrap(Condiment condiment, IBeverage* inner) {
  static constexpr std::array<std::string_view, 4> names{
      "MilkDecorator", "ChocolateSyrupDecorator", "WhippedCreamDecorator",
      "CinnamonDecorator"};
  const Naming naming{names.at(static_cast<std::size_t>(condiment))};
  switch (condiment) {
    case Condiment::milk:
      return own(std::make_unique<MilkDecorator>(inner));
    case Condiment::chocolate:
      return own(std::make_unique<ChocolateSyrupDecorator>(inner));
    case Condiment::whip:
      return own(std::make_unique<WhippedCreamDecorator>(inner));
    case Condiment::caramel:  // refused by serve
    case Condiment::cinnamon:
      break;
  }
  return own(std::make_unique<CinnamonDecorator>(inner));
}

Owned madeBase(Base kind) {
  if (kind == Base::espresso) {
    const Naming naming{"Espresso", "the text of Espresso's description"};
    return own(std::make_unique<Espresso>());
  }
  const Naming naming{"Decaf", "the text of Decaf's description"};
  return own(std::make_unique<Decaf>());
}

}  // namespace

Answer serve(const Order& order, int repetitions) {
  if (hasLayer(order, Condiment::caramel)) {
    return notMade(
        "brewstack has no caramel: a drink is the decorators it wraps, and "
        "none of condiments.h adds caramel");
  }
  // The serving code's owners of the objects, as its program's locals, with
  // room for every one first, so that only the chain's own allocations are
  // counted and recorded.
  std::vector<Owned> chain;
  chain.reserve(order.layers.size() + 1);
  Answer answer;
  // The pointer to the outermost layer, which the drink is asked through,
  // and the copy's: a wrapper cannot be copied, so a copy is a second pointer
  // to the same chain.
  IBeverage* drink = nullptr;
  IBeverage* copy = nullptr;
  bool switchedInside = false;
  bool switchedOutermost = false;
  {
    Building building;
    chain.push_back(madeBase(order.base));
    drink = chain.back().get();
    for (const Step& step : order.steps) {
      switch (step.kind) {
        case Step::Kind::add:
          chain.push_back(wrap(step.condiment, drink));
          drink = chain.back().get();
          break;
        case Step::Kind::off:
          // The layer's own object, reached through the pointer that owns
          // it, after every later layer was wrapped around it.
          static_cast<CinnamonDecorator*>(chain.at(step.layer + 1).get())
              ->removeCinnamon();
          (step.layer + 1 == step.layersSoFar ? switchedOutermost
                                              : switchedInside) = true;
          break;
        case Step::Kind::copy:
          copy = drink;
          break;
      }
    }
    answer.build = building.done();
  }
  for (const Owned& layer : chain) {
    answerLayer(*layer, answer);
  }
  const char* const leftOut =
      "left out: the serving code's vector of each object's owner, which "
      "destroys it through its own class, as the program's locals do: each "
      "heap object is kept alive by one std::unique_ptr<IBeverage, void "
      "(*)(IBeverage*)> in that std::vector, one per layer, as main.cpp keeps "
      "one std::unique_ptr per layer; the drink and the copy, IBeverage*, own "
      "nothing";
  if (copy == nullptr) {
    noteObjects(answer, {{&drink, sizeof drink, "IBeverage*", "the drink"}},
                leftOut);
  } else {
    noteObjects(answer,
                {{&drink, sizeof drink, "IBeverage*", "the drink"},
                 {&copy, sizeof copy, "IBeverage*", "the copy"}},
                leftOut);
  }
  askInto(*drink, repetitions, answer);
  if (copy != nullptr) {
    askCopy(*copy, answer);
  }
  std::string note = switchNote(
      switchedOutermost,
      "switched off in place, while it was the outermost layer", switchedInside,
      "switched off in place, through the pointer to it, after later layers "
      "were wrapped around it: every later answer that reaches this cinnamon "
      "changes, whichever layer is asked");
  if (copy != nullptr) {
    note += note.empty() ? "" : "; ";
    note +=
        "its wrappers cannot be copied (their copy constructors are "
        "deleted), so the copy is a second pointer to the same chain: what "
        "changes the chain changes the copy's answer";
  }
  answer.note = note;
  return answer;
}

}  // namespace brewmenu::brewstack_kit
