// Tests of brewtype's condiments: what each adds to the drink it holds, and
// how it asks that drink (the shared condiment checks), each made for the
// spy recipe's own type.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "brewtype/drink.h"
#include "brewtype/recipes.h"
#include "condiment_checks.h"

namespace brewtest {

// Each condiment template, made for the spy recipe and added to one.
template <class C>
struct HoldsASpy {
  static C add(SpyRecipe drink) { return C{drink}; }
};

template <>
struct Condiment<brewtype::MilkDecorator<SpyRecipe>>
    : HoldsASpy<brewtype::MilkDecorator<SpyRecipe>> {
  static constexpr std::string_view text = ", with milk";
  static constexpr std::int32_t amount = 2;
};
template <>
struct Condiment<brewtype::ChocolateSyrupDecorator<SpyRecipe>>
    : HoldsASpy<brewtype::ChocolateSyrupDecorator<SpyRecipe>> {
  static constexpr std::string_view text = ", with chocolate syrup";
  static constexpr std::int32_t amount = 1;
};
template <>
struct Condiment<brewtype::WhippedCreamDecorator<SpyRecipe>>
    : HoldsASpy<brewtype::WhippedCreamDecorator<SpyRecipe>> {
  static constexpr std::string_view text = ", with whipped cream";
  static constexpr std::int32_t amount = 1;
};
template <>
struct Condiment<brewtype::CinnamonDecorator<SpyRecipe>>
    : HoldsASpy<brewtype::CinnamonDecorator<SpyRecipe>> {
  static constexpr std::string_view text = ", with cinnamon powder";
  static constexpr std::int32_t amount = 1;
};

using Condiments =
    ::testing::Types<brewtype::MilkDecorator<SpyRecipe>,
                     brewtype::ChocolateSyrupDecorator<SpyRecipe>,
                     brewtype::WhippedCreamDecorator<SpyRecipe>,
                     brewtype::CinnamonDecorator<SpyRecipe>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Condiments, CondimentTest, Condiments);

}  // namespace brewtest
