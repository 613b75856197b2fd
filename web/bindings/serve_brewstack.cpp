// brewstack makes an order as its program does: each object on the heap,
// each wrapper pointing to the beverage inside it.
#include <memory>
#include <vector>

#include "answer.h"
#include "brewstack/beverage.h"
#include "brewstack/condiments.h"

namespace brewweb {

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

// The wrapper of `condiment` around `inner`.
Owned wrap(Condiment condiment, IBeverage* inner) {
  switch (condiment) {
    case Condiment::milk:
      return own(std::make_unique<MilkDecorator>(inner));
    case Condiment::chocolate:
      return own(std::make_unique<ChocolateSyrupDecorator>(inner));
    case Condiment::whip:
      return own(std::make_unique<WhippedCreamDecorator>(inner));
    case Condiment::cinnamon:
      break;
  }
  return own(std::make_unique<CinnamonDecorator>(inner));
}

}  // namespace

Answer serveBrewstack(const Order& order, int repetitions) {
  // Room for every object first, so that only the chain's own allocations
  // are counted.
  std::vector<Owned> chain;
  chain.reserve(order.layers.size() + 1);
  Answer answer;
  bool switchedOff = false;
  {
    const AllocationCount counting;
    if (order.base == Base::espresso) {
      chain.push_back(own(std::make_unique<Espresso>()));
    } else {
      chain.push_back(own(std::make_unique<Decaf>()));
    }
    for (const Layer& layer : order.layers) {
      chain.push_back(wrap(layer.condiment, chain.back().get()));
      if (layer.offWhileOutermost || layer.offWhileInside) {
        // The same object the chain holds, switched in place.
        static_cast<CinnamonDecorator*>(chain.back().get())->removeCinnamon();
        switchedOff = true;
      }
    }
    answer.build = counting.sinceStart();
  }
  askInto(*chain.back(), repetitions, answer);
  if (switchedOff) {
    answer.note =
        "switched off in place, through the chain's pointers: every later "
        "answer that reaches this cinnamon changes, whichever layer is asked";
  }
  return answer;
}

}  // namespace brewweb
