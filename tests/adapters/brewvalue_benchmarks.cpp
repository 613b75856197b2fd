// brewvalue's benchmarks: its drink of each depth, a value that owns every
// layer.
#include <string_view>
#include <utility>

#include "benchmarks.h"
#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"

namespace {

// Builds the drinks by wrapping an espresso in a run-time loop, so that each depth has the same
// type, Drink, and a deeper chain needs no deeper template nesting.
struct Brewvalue {
  using exponents = std::make_integer_sequence<int, 13>;
  template <int Depth>
  static brewvalue::Drink make() {
    brewvalue::Drink top{brewvalue::Espresso{}};
    for (int level = 0; level < Depth; ++level) {
      // The condiments repeat every four levels: Depth 6 gives milk, chocolate syrup, whipped
      // cream, cinnamon, milk, chocolate syrup.
      switch (level % 4) {
        case 0:
          // The chain so far is moved into the new layer before the assignment gives top a value
          // again.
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

}  // namespace

void brewbench::brewvalueBenchmarks(std::string_view name) {
  registerDesign<Brewvalue>(name);
}
