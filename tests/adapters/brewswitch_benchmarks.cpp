// brewswitch's benchmarks: its drink of each depth, one object on the heap,
// as its program has it.
#include <memory>
#include <string_view>
#include <utility>

#include "benchmarks.h"
#include "brewswitch/flagged_espresso.h"

namespace {

// A flag says a condiment once at most, so the chain ends early: depth 1 is
// milk, depth 2 milk and chocolate syrup.
struct Brewswitch {
  using exponents = std::make_integer_sequence<int, 2>;
  template <int Depth>
  static std::unique_ptr<FlaggedEspresso> make() {
    return std::make_unique<FlaggedEspresso>(Depth >= 1, Depth >= 2);
  }
};

}  // namespace

void brewbench::brewswitchBenchmarks(std::string_view name) {
  registerDesign<Brewswitch>(name);
}
