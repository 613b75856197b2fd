// brewtype's chains of growing depth: an espresso under N condiments, the four
// taken in turn. Each depth is its own type, nested N templates deep, so this
// file is slow to compile and is kept apart from the other benchmarks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "brewtype/recipes.h"
#include "per_wrapper.h"

namespace {

// The condiment added at a level, by the level's place among the four.
template <int Kind, brewtype::Drink D>
struct CondimentOf;
template <brewtype::Drink D>
struct CondimentOf<0, D> {
  using type = brewtype::MilkDecorator<D>;
};
template <brewtype::Drink D>
struct CondimentOf<1, D> {
  using type = brewtype::ChocolateSyrupDecorator<D>;
};
template <brewtype::Drink D>
struct CondimentOf<2, D> {
  using type = brewtype::WhippedCreamDecorator<D>;
};
template <brewtype::Drink D>
struct CondimentOf<3, D> {
  using type = brewtype::CinnamonDecorator<D>;
};

// The type of an espresso under `Depth` condiments: milk innermost, then
// chocolate syrup, whipped cream and cinnamon, and milk again.
template <int Depth>
struct TypeChain {
  using type = typename CondimentOf<(Depth - 1) % 4,
                                    typename TypeChain<Depth - 1>::type>::type;
};
template <>
struct TypeChain<0> {
  using type = brewtype::Espresso;
};

// Builds that drink, each condiment around the one built before it.
template <int Depth>
typename TypeChain<Depth>::type makeChain() {
  if constexpr (Depth == 0) {
    return brewtype::Espresso{};
  } else {
    return typename TypeChain<Depth>::type{makeChain<Depth - 1>()};
  }
}

template <int Depth>
void typeChainDescription(benchmark::State& state) {
  const auto drink = makeChain<Depth>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.getDescription());
  }
  brewbench::countPerWrapper(state, Depth);
}

template <int Depth>
void typeChainCost(benchmark::State& state) {
  const auto drink = makeChain<Depth>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.getCost());
  }
  brewbench::countPerWrapper(state, Depth);
}

// Registers both benchmarks at depth 2^E for each E given, named as the
// other designs' chains are (NAME/DEPTH).
template <int... Exponents>
void registerDepths(std::integer_sequence<int, Exponents...> /*exponents*/) {
  (benchmark::RegisterBenchmark(
       ("typeChainDescription/" + std::to_string(1 << Exponents)).c_str(),
       typeChainDescription<1 << Exponents>),
   ...);
  (benchmark::RegisterBenchmark(
       ("typeChainCost/" + std::to_string(1 << Exponents)).c_str(),
       typeChainCost<1 << Exponents>),
   ...);
}

}  // namespace

namespace brewbench {

// Depths 1 to 256: GCC stops at 900 nested templates, and the compile time
// and memory grow with the deepest chain.
void registerTypeChains() {
  registerDepths(std::make_integer_sequence<int, 9>{});
}

}  // namespace brewbench
