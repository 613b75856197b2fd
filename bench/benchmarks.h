// The benchmarks' questions, one template each, and how a design registers
// them for each depth as QUESTION/DESIGN/DEPTH (such as cost/brewtype/256).
// Each design's kit builds its drinks (DESIGN/kit.h, Depths), which a file
// written from kit_benchmarks.cpp.in registers.
#pragma once

#include <benchmark/benchmark.h>

#include <concepts>
#include <string>
#include <string_view>
#include <utility>

namespace brewbench {

// The depth of the fifth order, milk and then chocolate syrup around an
// espresso: the one drink that every design makes, built and copied here.
inline constexpr int fifthOrder = 2;

// The drink a design's value stands for: itself, or what it points to.
template <class T>
const auto& asked(const T& drink) {
  if constexpr (requires { *drink; }) {
    return *drink;
  } else {
    return drink;
  }
}

template <class Design, int Depth>
void description(benchmark::State& state) {
  const auto drink = Design::template make<Depth>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(asked(drink).getDescription());
  }
}

template <class Design, int Depth>
void cost(benchmark::State& state) {
  const auto drink = Design::template make<Depth>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(asked(drink).getCost());
  }
}

template <class Design, int Depth>
void build(benchmark::State& state) {
  for (auto _ : state) {
    const auto drink = Design::template make<Depth>();
    benchmark::DoNotOptimize(&drink);
    benchmark::ClobberMemory();
  }
}

template <class Design, int Depth>
void copy(benchmark::State& state) {
  const auto drink = Design::template make<Depth>();
  for (auto _ : state) {
    const auto copied = drink;
    benchmark::DoNotOptimize(&copied);
    benchmark::ClobberMemory();
  }
}

// Registers every question of one design at one depth: the two requests at
// every depth, building and copying (where the drink can be copied) at the
// fifth order's.
template <class Design, int Depth>
void registerDepth(std::string_view design) {
  const auto add = [design](std::string_view question, auto function) {
    const std::string name = std::string(question) + "/" + std::string(design) +
                             "/" + std::to_string(Depth);
    benchmark::RegisterBenchmark(name.c_str(), function);
  };
  add("description", description<Design, Depth>);
  add("cost", cost<Design, Depth>);
  if constexpr (Depth == fifthOrder) {
    add("build", build<Design, Depth>);
    using Drink = decltype(Design::template make<Depth>());
    if constexpr (std::copy_constructible<Drink>) {
      add("copy", copy<Design, Depth>);
    }
  }
}

template <class Design, int... Exponents>
void registerDepths(std::string_view design,
                    std::integer_sequence<int, Exponents...> /*exponents*/) {
  (registerDepth<Design, 1 << Exponents>(design), ...);
}

// Registers a design's benchmarks under its name, at each depth 2^E of its
// exponents. Design builds the design's drink of each depth: an espresso
// under Depth condiments, milk, chocolate syrup, whipped cream and cinnamon
// in turn, and milk again, as far as the design can go:
//   struct Design {
//     using exponents = std::make_integer_sequence<int, 13>;  // 1 to 4096
//     template <int Depth> static DRINK make();
//   };
template <class Design>
void registerDesign(std::string_view design) {
  registerDepths<Design>(design, typename Design::exponents{});
}

// Each design's, written from kit_benchmarks.cpp.in: registers its
// benchmarks, under the name given.
#define BREW_DESIGN(design) void design##Benchmarks(std::string_view name);
#include "designs.inc"
#undef BREW_DESIGN

}  // namespace brewbench
