// The designs' benchmarks, one template per question, registered for each
// design and depth as QUESTION/DESIGN/DEPTH (such as cost/brewtype/256).
#include <benchmark/benchmark.h>

#include <concepts>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewswitch/flagged_espresso.h"
#include "brewtype/recipes.h"
#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"

namespace {

// The depth of the fifth order, milk and then chocolate syrup around an
// espresso: the one drink that all four designs make, built and copied here.
constexpr int fifthOrder = 2;

// A brewstack espresso under wrappers that it owns, each allocated on its own
// as the program allocates them: every layer owns the layer it wraps.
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

// Each design, as the benchmarks build its drink: an espresso under Depth
// condiments, milk, chocolate syrup, whipped cream and cinnamon in turn, and
// milk again; `exponents` the depths measured, 1, 2, 4 and so on.
struct Brewstack {
  static constexpr std::string_view name = "brewstack";
  using exponents = std::make_integer_sequence<int, 13>;
  template <int Depth>
  static StackDrink make() {
    return StackDrink(Depth);
  }
};

// Two flags, so two condiments at most; on the heap, as its program has it.
struct Brewswitch {
  static constexpr std::string_view name = "brewswitch";
  using exponents = std::make_integer_sequence<int, 2>;
  template <int Depth>
  static std::unique_ptr<FlaggedEspresso> make() {
    return std::make_unique<FlaggedEspresso>(Depth >= 1, Depth >= 2);
  }
};

struct Brewvalue {
  static constexpr std::string_view name = "brewvalue";
  using exponents = std::make_integer_sequence<int, 13>;
  template <int Depth>
  static brewvalue::Drink make() {
    brewvalue::Drink top{brewvalue::Espresso{}};
    for (int level = 0; level < Depth; ++level) {
      switch (level % 4) {
        case 0:
          top = brewvalue::Drink{brewvalue::MilkDecorator{std::move(top)}};
          break;
        case 1:
          top = brewvalue::Drink{
              brewvalue::ChocolateSyrupDecorator{std::move(top)}};
          break;
        case 2:
          top = brewvalue::Drink{
              brewvalue::WhippedCreamDecorator{std::move(top)}};
          break;
        default:
          top = brewvalue::Drink{brewvalue::CinnamonDecorator{std::move(top)}};
          break;
      }
    }
    return top;
  }
};

// A type Depth templates deep, one per depth: up to 256, since GCC stops at
// 900 nested templates, and the compile time grows with the deepest.
struct Brewtype {
  static constexpr std::string_view name = "brewtype";
  using exponents = std::make_integer_sequence<int, 9>;
  template <int Depth>
  static auto make() {
    if constexpr (Depth == 0) {
      return brewtype::Espresso{};
    } else {
      auto drink = make<Depth - 1>();
      using D = decltype(drink);
      if constexpr ((Depth - 1) % 4 == 0) {
        return brewtype::MilkDecorator<D>{std::move(drink)};
      } else if constexpr ((Depth - 1) % 4 == 1) {
        return brewtype::ChocolateSyrupDecorator<D>{std::move(drink)};
      } else if constexpr ((Depth - 1) % 4 == 2) {
        return brewtype::WhippedCreamDecorator<D>{std::move(drink)};
      } else {
        return brewtype::CinnamonDecorator<D>{std::move(drink)};
      }
    }
  }
};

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
void registerDepth() {
  const auto add = [](std::string_view question, auto function) {
    const std::string name = std::string(question) + "/" +
                             std::string(Design::name) + "/" +
                             std::to_string(Depth);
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

// Registers one design at each depth 2^E of its exponents.
template <class Design, int... Exponents>
void registerDesign(std::integer_sequence<int, Exponents...> /*exponents*/) {
  (registerDepth<Design, 1 << Exponents>(), ...);
}

// The CPUs this process may run on, as Linux lists them ("7", "0-14").
std::string allowedCpus() {
  std::ifstream status("/proc/self/status");
  const std::string key = "Cpus_allowed_list:";
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key)) {
      const auto start = line.find_first_not_of(" \t", key.size());
      return start == std::string::npos ? "" : line.substr(start);
    }
  }
  return "unknown";
}

}  // namespace

// Takes one flag of its own, --default_heap; the rest are Google Benchmark's.
// The output's context records what the figures depend on: compiler, build
// type, the CPUs the run was allowed, the heap, and the arguments.
int main(int argc, char** argv) {
  bool defaultHeap = false;
  std::string arguments;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    arguments.append(i == 1 ? "" : " ").append(argv[i]);
    if (std::string_view(argv[i]) == "--default_heap") {
      defaultHeap = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
#if defined(__GLIBC__)
  if (!defaultHeap) {
    // glibc hands the heap's top back to the kernel after each long
    // description is freed and faults fresh pages in on the next request:
    // the allocator's cost, not the chain's, which a padded top keeps out.
    mallopt(M_TOP_PAD, 16 << 20);
  }
#else
  defaultHeap = true;
#endif
  registerDesign<Brewstack>(Brewstack::exponents{});
  registerDesign<Brewswitch>(Brewswitch::exponents{});
  registerDesign<Brewvalue>(Brewvalue::exponents{});
  registerDesign<Brewtype>(Brewtype::exponents{});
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
