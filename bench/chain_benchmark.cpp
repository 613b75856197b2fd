// Benchmarks of the four designs: requests along condiment chains of
// growing depth, the same drink built and asked each way, and one order
// report. brewtype's chains are in type_chain_benchmark.cpp.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"
#include "brewswitch/flagged_espresso.h"
#include "brewtype/recipes.h"
#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"
#include "per_wrapper.h"

namespace {

// An espresso under `depth` wrappers, the four condiments taken in turn.
class Chain {
 public:
  explicit Chain(std::int64_t depth) {
    const auto each = static_cast<std::size_t>(depth / 4 + 1);
    milk_.reserve(each);
    syrup_.reserve(each);
    cream_.reserve(each);
    cinnamon_.reserve(each);
    IBeverage* top = &espresso_;
    for (std::int64_t level = 0; level < depth; ++level) {
      switch (level % 4) {
        case 0:
          top = add(milk_, top);
          break;
        case 1:
          top = add(syrup_, top);
          break;
        case 2:
          top = add(cream_, top);
          break;
        default:
          top = add(cinnamon_, top);
          break;
      }
    }
    top_ = top;
  }

  [[nodiscard]] const IBeverage& top() const { return *top_; }

 private:
  template <class W>
  static IBeverage* add(std::vector<std::unique_ptr<W>>& owned,
                        IBeverage* inner) {
    return owned.emplace_back(std::make_unique<W>(inner)).get();
  }

  // One vector per class: each wrapper is owned, and destroyed, as its
  // concrete class, since IBeverage has no virtual destructor; a single
  // std::vector<std::unique_ptr<IBeverage>> would delete them wrongly.
  Espresso espresso_;
  std::vector<std::unique_ptr<MilkDecorator>> milk_;
  std::vector<std::unique_ptr<ChocolateSyrupDecorator>> syrup_;
  std::vector<std::unique_ptr<WhippedCreamDecorator>> cream_;
  std::vector<std::unique_ptr<CinnamonDecorator>> cinnamon_;
  const IBeverage* top_ = nullptr;
};

using brewbench::countPerWrapper;

void chainDescription(benchmark::State& state) {
  const Chain chain(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(chain.top().getDescription());
  }
  countPerWrapper(state, state.range(0));
}
BENCHMARK(chainDescription)->RangeMultiplier(2)->Range(1, 4096);

void chainCost(benchmark::State& state) {
  const Chain chain(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(chain.top().getCost());
  }
  countPerWrapper(state, state.range(0));
}
BENCHMARK(chainCost)->RangeMultiplier(2)->Range(1, 4096);

// The same drink each way: espresso with milk and chocolate syrup.
void flaggedDescription(benchmark::State& state) {
  const FlaggedEspresso espresso(/*milk=*/true, /*chocolateSyrup=*/true);
  for (auto _ : state) {
    benchmark::DoNotOptimize(espresso.getDescription());
  }
}
BENCHMARK(flaggedDescription);

void flaggedCost(benchmark::State& state) {
  const FlaggedEspresso espresso(/*milk=*/true, /*chocolateSyrup=*/true);
  for (auto _ : state) {
    benchmark::DoNotOptimize(espresso.getCost());
  }
}
BENCHMARK(flaggedCost);

// A chain of two is milk, then chocolate syrup, around the espresso.
void wrappedDescription(benchmark::State& state) {
  const Chain drink(2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.top().getDescription());
  }
}
BENCHMARK(wrappedDescription);

void wrappedCost(benchmark::State& state) {
  const Chain drink(2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.top().getCost());
  }
}
BENCHMARK(wrappedCost);

// Building the drink, not asking it: three heap objects against one.
void flaggedBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto espresso = std::make_unique<FlaggedEspresso>(/*milk=*/true,
                                                      /*chocolateSyrup=*/true);
    benchmark::DoNotOptimize(espresso.get());
  }
}
BENCHMARK(flaggedBuild);

void wrappedBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto espresso = std::make_unique<Espresso>();
    auto milk = std::make_unique<MilkDecorator>(espresso.get());
    auto syrup = std::make_unique<ChocolateSyrupDecorator>(milk.get());
    benchmark::DoNotOptimize(syrup.get());
  }
}
BENCHMARK(wrappedBuild);

// The same drinks as values: an espresso under `depth` condiments, the four
// taken in turn, each moved into the next.
brewvalue::Drink valueChain(std::int64_t depth) {
  brewvalue::Drink top{brewvalue::Espresso{}};
  for (std::int64_t level = 0; level < depth; ++level) {
    switch (level % 4) {
      case 0:
        top = brewvalue::Drink{brewvalue::MilkDecorator{std::move(top)}};
        break;
      case 1:
        top = brewvalue::Drink{
            brewvalue::ChocolateSyrupDecorator{std::move(top)}};
        break;
      case 2:
        top =
            brewvalue::Drink{brewvalue::WhippedCreamDecorator{std::move(top)}};
        break;
      default:
        top = brewvalue::Drink{brewvalue::CinnamonDecorator{std::move(top)}};
        break;
    }
  }
  return top;
}

void valueChainDescription(benchmark::State& state) {
  const brewvalue::Drink drink = valueChain(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.getDescription());
  }
  countPerWrapper(state, state.range(0));
}
BENCHMARK(valueChainDescription)->RangeMultiplier(2)->Range(1, 4096);

void valueChainCost(benchmark::State& state) {
  const brewvalue::Drink drink = valueChain(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.getCost());
  }
  countPerWrapper(state, state.range(0));
}
BENCHMARK(valueChainCost)->RangeMultiplier(2)->Range(1, 4096);

void valueDescription(benchmark::State& state) {
  const brewvalue::Drink drink = valueChain(2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.getDescription());
  }
}
BENCHMARK(valueDescription);

void valueCost(benchmark::State& state) {
  const brewvalue::Drink drink = valueChain(2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.getCost());
  }
}
BENCHMARK(valueCost);

void valueBuild(benchmark::State& state) {
  for (auto _ : state) {
    const brewvalue::Drink drink{brewvalue::ChocolateSyrupDecorator{
        brewvalue::Drink{brewvalue::MilkDecorator{
            brewvalue::Drink{brewvalue::Espresso{}}}}}};
    benchmark::DoNotOptimize(&drink);
  }
}
BENCHMARK(valueBuild);

// What value semantics cost when a drink is copied: the whole recipe.
void valueCopy(benchmark::State& state) {
  const brewvalue::Drink drink = valueChain(2);
  for (auto _ : state) {
    const brewvalue::Drink copy = drink;
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(valueCopy);

// The same drink as a type: two condiments held by value, nothing on the
// heap, and a cost the compiler can work out.
using TypeDrink = brewtype::ChocolateSyrupDecorator<
    brewtype::MilkDecorator<brewtype::Espresso>>;

TypeDrink typeDrink() {
  return TypeDrink{
      brewtype::MilkDecorator<brewtype::Espresso>{brewtype::Espresso{}}};
}

void typeDescription(benchmark::State& state) {
  const TypeDrink drink = typeDrink();
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.getDescription());
  }
}
BENCHMARK(typeDescription);

void typeCost(benchmark::State& state) {
  const TypeDrink drink = typeDrink();
  for (auto _ : state) {
    benchmark::DoNotOptimize(drink.getCost());
  }
}
BENCHMARK(typeCost);

void typeBuild(benchmark::State& state) {
  for (auto _ : state) {
    const TypeDrink drink = typeDrink();
    benchmark::DoNotOptimize(&drink);
  }
}
BENCHMARK(typeBuild);

// A copy of a drink as a type is a copy of its value.
void typeCopy(benchmark::State& state) {
  const TypeDrink drink = typeDrink();
  for (auto _ : state) {
    const TypeDrink copy = drink;
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(typeCopy);

// The CPUs this process may run on, as the kernel lists them ("7", "0-14").
std::string allowedCpus() {
  std::ifstream status("/proc/self/status");
  const std::string key = "Cpus_allowed_list:";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) {
      const auto start = line.find_first_not_of(" \t", key.size());
      return start == std::string::npos ? "" : line.substr(start);
    }
  }
  return "unknown";
}

// A stream buffer that accepts and forgets everything.
class DiscardBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char* /*s*/, std::streamsize count) override {
    return count;
  }
};

// One report of the seven-dollar drink, with std::cout discarding.
void orderReport(benchmark::State& state) {
  Espresso espresso;
  MilkDecorator milk(&espresso);
  ChocolateSyrupDecorator syrup(&milk);
  const WhippedCreamDecorator cream(&syrup);
  DiscardBuffer discard;
  std::streambuf* previous = std::cout.rdbuf(&discard);
  for (auto _ : state) {
    printOrder(&cream);
  }
  std::cout.rdbuf(previous);
}
BENCHMARK(orderReport);

}  // namespace

// Takes one flag of its own, --default_heap; the rest are Google Benchmark's.
// The output's context records what the figures depend on: the compiler and
// build type, the CPUs the run was allowed (one, when pinned with taskset),
// the heap setting, and the arguments the run was given.
int main(int argc, char** argv) {
  bool defaultHeap = false;
  std::string arguments;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    arguments.append(i == 1 ? "" : " ").append(argv[i]);
    if (std::strcmp(argv[i], "--default_heap") == 0) {
      defaultHeap = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (!defaultHeap) {
    // By default glibc hands the top of the heap back to the kernel after
    // each long description is freed and faults fresh pages in on the next
    // request. That cost is the allocator's, not the chain's; a padded heap
    // top keeps it out of the figures. --default_heap keeps it in.
    mallopt(M_TOP_PAD, 16 << 20);
  }
  brewbench::registerTypeChains();
  benchmark::AddCustomContext("compiler", BREW_BENCH_COMPILER);
  benchmark::AddCustomContext("build_type", BREW_BENCH_BUILD_TYPE);
  benchmark::AddCustomContext("cpus_allowed", allowedCpus());
  benchmark::AddCustomContext("heap", defaultHeap ? "default" : "top padded");
  benchmark::AddCustomContext("arguments", arguments);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
