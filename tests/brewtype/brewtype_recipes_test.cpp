// Tests of brewtype's recipes: what each drink type answers, what the
// condiments accept, what a copy shares, and what building a drink allocates.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "alloc_hook.h"
#include "brewtype/drink.h"
#include "brewtype/recipes.h"

namespace {

using brewtype::ChocolateSyrupDecorator;
using brewtype::CinnamonDecorator;
using brewtype::Decaf;
using brewtype::Espresso;
using brewtype::MilkDecorator;
using brewtype::WhippedCreamDecorator;

// Answers both questions, but only on a mutable object.
struct AnswersOnlyWhenMutable {
  std::string getDescription();
  std::int32_t getCost();
};

// Answers on a const object, but gives its price in another type.
struct PricedInAnotherType {
  [[nodiscard]] std::string getDescription() const;
  [[nodiscard]] std::int64_t getCost() const;
};

// Whether any condiment, or every one, can be named with D as its drink.
// Outside a template, a requires-expression that names a type which is not
// valid is itself an error; hence the variable templates.
template <class D>
constexpr bool someCondimentTakes =
    (requires { typename MilkDecorator<D>; }) ||
    (requires { typename ChocolateSyrupDecorator<D>; }) ||
    (requires { typename WhippedCreamDecorator<D>; }) ||
    (requires { typename CinnamonDecorator<D>; });
template <class D>
constexpr bool everyCondimentTakes = requires {
  typename MilkDecorator<D>;
  typename ChocolateSyrupDecorator<D>;
  typename WhippedCreamDecorator<D>;
  typename CinnamonDecorator<D>;
};

// Every condiment takes a drink, and refuses, as soon as it is named with
// it, any type that is not one, near misses included.
static_assert(everyCondimentTakes<Espresso>);
static_assert(everyCondimentTakes<MilkDecorator<Decaf>>);
static_assert(!someCondimentTakes<int>);
static_assert(!someCondimentTakes<AnswersOnlyWhenMutable>);
static_assert(!someCondimentTakes<PricedInAnotherType>);

// Deduction wraps a drink of another kind, but given a condiment of its own
// kind it deduces a copy: milk once, at 5 dollars, where the spelled type
// adds milk twice, at 7.
static_assert(std::is_same_v<decltype(MilkDecorator{
                                 CinnamonDecorator<Espresso>{Espresso{}}}),
                             MilkDecorator<CinnamonDecorator<Espresso>>>);
static_assert(
    std::is_same_v<decltype(MilkDecorator{MilkDecorator<Espresso>{Espresso{}}}),
                   MilkDecorator<Espresso>>);
static_assert(MilkDecorator{MilkDecorator<Espresso>{Espresso{}}}.getCost() ==
              5);
static_assert(MilkDecorator<MilkDecorator<Espresso>>{
                  MilkDecorator<Espresso>{Espresso{}}}
                  .getCost() == 7);

}  // namespace

// Each recipe: how it is made, by a function the compiler can run, and what
// it answers. Outside the unnamed namespace, so that the test names show them
// plainly (RecipeTest...<EspressoRecipe>).
struct EspressoRecipe {
  static constexpr Espresso make() { return Espresso{}; }
  static constexpr const char* description = "Shot of espresso";
  static constexpr std::int32_t cost = 3;
};
struct DecafRecipe {
  static constexpr Decaf make() { return Decaf{}; }
  static constexpr const char* description = "Cup of decaf coffee";
  static constexpr std::int32_t cost = 2;
};
struct CinnamonRemovedTwiceRecipe {
  static constexpr auto make() {
    CinnamonDecorator<Decaf> drink{Decaf{}};
    drink.removeCinnamon();
    drink.removeCinnamon();
    return drink;
  }
  static constexpr const char* description = "Cup of decaf coffee";
  static constexpr std::int32_t cost = 2;
};
struct MilkTwiceRecipe {
  static constexpr auto make() {
    return MilkDecorator<MilkDecorator<Decaf>>{MilkDecorator<Decaf>{Decaf{}}};
  }
  static constexpr const char* description =
      "Cup of decaf coffee, with milk, with milk";
  static constexpr std::int32_t cost = 6;
};
// The seventh order: the sixth in cinnamon, the cinnamon removed.
struct SeventhOrderRecipe {
  static constexpr auto make() {
    CinnamonDecorator<
        WhippedCreamDecorator<ChocolateSyrupDecorator<MilkDecorator<Espresso>>>>
        drink{WhippedCreamDecorator<
            ChocolateSyrupDecorator<MilkDecorator<Espresso>>>{
            ChocolateSyrupDecorator<MilkDecorator<Espresso>>{
                MilkDecorator<Espresso>{Espresso{}}}}};
    drink.removeCinnamon();
    return drink;
  }
  static constexpr const char* description =
      "Shot of espresso, with milk, with chocolate syrup, with whipped cream";
  static constexpr std::int32_t cost = 7;
};

namespace {

template <class Recipe>
class RecipeTest : public ::testing::Test {};

using Recipes =
    ::testing::Types<EspressoRecipe, DecafRecipe, CinnamonRemovedTwiceRecipe,
                     MilkTwiceRecipe, SeventhOrderRecipe>;
TYPED_TEST_SUITE(RecipeTest, Recipes);

TYPED_TEST(RecipeTest, IsADrinkWithAConstantCostAndAnswersTheSameEveryTime) {
  using Recipe = TypeParam;
  static_assert(brewtype::Drink<decltype(Recipe::make())>);
  // The cost is a constant expression: the compiler computes it here.
  constexpr std::int32_t compiledCost = Recipe::make().getCost();
  EXPECT_EQ(compiledCost, Recipe::cost) << "as the compiler computed it";
  const auto drink = Recipe::make();
  EXPECT_EQ(drink.getDescription(), Recipe::description);
  EXPECT_EQ(drink.getCost(), Recipe::cost);
  EXPECT_EQ(drink.getDescription(), Recipe::description) << "asked again";
  EXPECT_EQ(drink.getCost(), Recipe::cost) << "asked again";
}

// Where a test leaves a drink's address: whatever reads it later could read
// the drink, so the compiler must build the drink in full.
const void* volatile drinkSeen = nullptr;

// Only a description's text may take memory: the drink itself is values
// nested in values. A throwing allocation would throw here, and the count
// shows a nothrow one. The drink's address is left in drinkSeen, so that the
// compiler keeps what building the drink does rather than drop an allocation
// no one reads.
TYPED_TEST(RecipeTest, IsBuiltAndPricedWithoutAllocating) {
  const std::size_t callsBefore = brewtest::allocationCalls();
  std::int32_t cost = 0;
  {
    const brewtest::FailingAllocations none(/*allowed=*/0);
    const auto drink = TypeParam::make();
    drinkSeen = &drink;
    cost = drink.getCost();
  }
  EXPECT_EQ(brewtest::allocationCalls(), callsBefore);
  EXPECT_EQ(cost, TypeParam::cost);
}

// A condiment holds a copy of the drink it is given, not the drink itself.
TEST(DrinkCopy, IsTakenOfTheDrinkACondimentIsAddedTo) {
  CinnamonDecorator<Decaf> cinnamon{Decaf{}};
  const MilkDecorator<CinnamonDecorator<Decaf>> milk{cinnamon};
  cinnamon.removeCinnamon();
  EXPECT_EQ(milk.getDescription(),
            "Cup of decaf coffee, with cinnamon powder, with milk");
  EXPECT_EQ(milk.getCost(), 5);
}

}  // namespace
