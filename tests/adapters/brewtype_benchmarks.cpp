// brewtype's benchmarks: its drink of each depth, a value whose type names
// every layer.
#include <string_view>
#include <utility>

#include "benchmarks.h"
#include "brewtype/recipes.h"

namespace {

// A type Depth templates deep, one per depth: up to 256, since GCC stops at
// 900 nested templates, and the compile time grows with the deepest.
struct Brewtype {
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

}  // namespace

void brewbench::brewtypeBenchmarks(std::string_view name) {
  registerDesign<Brewtype>(name);
}
