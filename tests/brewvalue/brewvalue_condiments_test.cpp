// Tests of brewvalue's condiments: what each adds to the drink it holds, and
// how it asks that drink (the shared condiment checks).
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"
#include "condiment_checks.h"

namespace brewtest {

// Each condiment, added to a drink made of a spy recipe.
template <class C>
struct HoldsASpy {
  static C add(SpyRecipe drink) { return C{brewvalue::Drink{drink}}; }
};

template <>
struct Condiment<brewvalue::MilkDecorator>
    : HoldsASpy<brewvalue::MilkDecorator> {
  static constexpr std::string_view text = ", with milk";
  static constexpr std::int32_t amount = 2;
};
template <>
struct Condiment<brewvalue::ChocolateSyrupDecorator>
    : HoldsASpy<brewvalue::ChocolateSyrupDecorator> {
  static constexpr std::string_view text = ", with chocolate syrup";
  static constexpr std::int32_t amount = 1;
};
template <>
struct Condiment<brewvalue::WhippedCreamDecorator>
    : HoldsASpy<brewvalue::WhippedCreamDecorator> {
  static constexpr std::string_view text = ", with whipped cream";
  static constexpr std::int32_t amount = 1;
};
template <>
struct Condiment<brewvalue::CinnamonDecorator>
    : HoldsASpy<brewvalue::CinnamonDecorator> {
  static constexpr std::string_view text = ", with cinnamon powder";
  static constexpr std::int32_t amount = 1;
};

using Condiments = ::testing::Types<
    brewvalue::MilkDecorator, brewvalue::ChocolateSyrupDecorator,
    brewvalue::WhippedCreamDecorator, brewvalue::CinnamonDecorator>;
INSTANTIATE_TYPED_TEST_SUITE_P(Condiments, CondimentTest, Condiments);

}  // namespace brewtest
