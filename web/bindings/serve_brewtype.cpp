// brewtype answers the drinks compiled into this build: every drink of up to
// BREW_WEB_BREWTYPE_CONDIMENTS condiments, each a type the compiler makes
// from the design's templates, found at run time by its number.
#include <array>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "answer.h"
#include "brewtype/recipes.h"

namespace brewweb {

namespace {

constexpr std::size_t maxCondiments = BREW_WEB_BREWTYPE_CONDIMENTS;
constexpr std::size_t condimentKinds = 4;
constexpr std::size_t bases = 2;

// Digit d of a drink's number names its condiment, in Condiment's order.
template <std::size_t Digit, class D>
using Wrapped =
    std::tuple_element_t<Digit, std::tuple<brewtype::MilkDecorator<D>,
                                           brewtype::ChocolateSyrupDecorator<D>,
                                           brewtype::WhippedCreamDecorator<D>,
                                           brewtype::CinnamonDecorator<D>>>;

// A drink type's outermost condiment taken off, and how many it has.
template <class D>
struct Layers {
  static constexpr std::size_t count = 0;
};
template <template <class> class C, class Inner>
struct Layers<C<Inner>> {
  using inner = Inner;
  static constexpr std::size_t count = Layers<Inner>::count + 1;
};

// Unused in a build of the bases alone.
template <class D>
[[maybe_unused]] inline constexpr bool isCinnamon = false;
template <class D>
inline constexpr bool isCinnamon<brewtype::CinnamonDecorator<D>> = true;

constexpr std::size_t power(std::size_t exponent) {
  std::size_t result = 1;
  for (std::size_t i = 0; i < exponent; ++i) {
    result *= condimentKinds;
  }
  return result;
}

// The number of the first drink of `length` condiments: the drinks are
// numbered by length, then by condiments (innermost as the lowest digit),
// then by base.
constexpr std::size_t firstOfLength(std::size_t length) {
  std::size_t first = 0;
  for (std::size_t shorter = 0; shorter < length; ++shorter) {
    first += bases * power(shorter);
  }
  return first;
}

constexpr std::size_t drinkTypes = firstOfLength(maxCondiments + 1);

constexpr std::size_t lengthOf(std::size_t index) {
  std::size_t length = 0;
  while (index >= firstOfLength(length + 1)) {
    ++length;
  }
  return length;
}

// The condiments numbered `Number` (base 4, innermost first) around D.
template <std::size_t Number, std::size_t Count, class D>
struct Adding {
  using type = typename Adding<Number / condimentKinds, Count - 1,
                               Wrapped<Number % condimentKinds, D>>::type;
};
template <std::size_t Number, class D>
struct Adding<Number, 0, D> {
  using type = D;
};

template <std::size_t Index>
struct DrinkNumbered {
  static constexpr std::size_t length = lengthOf(Index);
  static constexpr std::size_t within = Index - firstOfLength(length);
  using base = std::conditional_t<within % bases == 0, brewtype::Espresso,
                                  brewtype::Decaf>;
  using type = typename Adding<within / bases, length, base>::type;
};

// The drink of type D, made inside out as the order's steps make it: a
// cinnamon switched off while it is the outermost value.
template <class D>
D make(const Order& order) {
  if constexpr (Layers<D>::count == 0) {
    return D{};
  } else {
    D drink{make<typename Layers<D>::inner>(order)};
    if constexpr (isCinnamon<D>) {
      if (order.layers[Layers<D>::count - 1].offWhileOutermost) {
        drink.removeCinnamon();
      }
    }
    return drink;
  }
}

template <std::size_t Index>
Answer serveNumbered(const Order& order, int repetitions) {
  using D = typename DrinkNumbered<Index>::type;
  Answer answer;
  const AllocationCount counting;
  const D drink = make<D>(order);
  answer.build = counting.sinceStart();
  askInto(drink, repetitions, answer);
  return answer;
}

template <std::size_t... Index>
constexpr std::array<Serve, sizeof...(Index)> serving(
    std::index_sequence<Index...> /*numbers*/) {
  return {&serveNumbered<Index>...};
}

constexpr std::array<Serve, drinkTypes> drinks =
    serving(std::make_index_sequence<drinkTypes>{});

std::size_t numberOf(const Order& order) {
  std::size_t number = 0;
  std::size_t digit = 1;
  for (const Layer& layer : order.layers) {
    number += static_cast<std::size_t>(layer.condiment) * digit;
    digit *= condimentKinds;
  }
  return firstOfLength(order.layers.size()) + number * bases +
         (order.base == Base::espresso ? 0 : 1);
}

}  // namespace

BrewtypeHolds brewtypeHolds() { return {maxCondiments, drinkTypes}; }

Answer serveBrewtype(const Order& order, int repetitions) {
  if (order.layers.size() > maxCondiments) {
    return notMade(
        "brewtype's drinks are types, fixed when they are compiled, and this "
        "build holds every drink of up to " +
        std::to_string(maxCondiments) + " condiments (" +
        std::to_string(drinkTypes) + " types); this one has " +
        std::to_string(order.layers.size()));
  }
  Answer answer = drinks.at(numberOf(order))(order, repetitions);
  answer.note = switchNote(
      order, "switched off while the outermost value, before it was wrapped",
      "the cinnamon was already held inside another layer's value, where "
      "nothing reaches its switch: it stayed on");
  return answer;
}

}  // namespace brewweb
