// Tests of brewvalue's drinks: what each recipe answers, what a drink accepts
// as a recipe, and what value semantics promise: copies are independent,
// moves copy nothing and leave the moved-from drink empty, an empty drink
// copies as empty, a failed copy changes nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "alloc_hook.h"
#include "brewvalue/drink.h"
#include "brewvalue/recipes.h"

namespace {

using brewvalue::ChocolateSyrupDecorator;
using brewvalue::CinnamonDecorator;
using brewvalue::Decaf;
using brewvalue::Drink;
using brewvalue::Espresso;
using brewvalue::MilkDecorator;
using brewvalue::WhippedCreamDecorator;

struct RecipeCase {
  const char* name;
  Drink (*make)();
  const char* description;
  std::int32_t cost;
};

void PrintTo(const RecipeCase& shown, std::ostream* out) { *out << shown.name; }

class RecipeTest : public ::testing::TestWithParam<RecipeCase> {};

TEST_P(RecipeTest, AnswersItsDescriptionAndCostEveryTime) {
  const Drink drink = GetParam().make();
  for (int request = 0; request < 2; ++request) {
    EXPECT_EQ(drink.getDescription(), GetParam().description);
    EXPECT_EQ(drink.getCost(), GetParam().cost);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recipes, RecipeTest,
    ::testing::Values(RecipeCase{"Espresso", [] { return Drink{Espresso{}}; },
                                 "Shot of espresso", 3},
                      RecipeCase{"Decaf", [] { return Drink{Decaf{}}; },
                                 "Cup of decaf coffee", 2},
                      RecipeCase{"CinnamonRemovedTwice",
                                 [] {
                                   CinnamonDecorator cinnamon{Drink{Decaf{}}};
                                   cinnamon.removeCinnamon();
                                   cinnamon.removeCinnamon();
                                   return Drink{cinnamon};
                                 },
                                 "Cup of decaf coffee", 2},
                      RecipeCase{"MilkTwice",
                                 [] {
                                   return Drink{MilkDecorator{
                                       Drink{MilkDecorator{Drink{Decaf{}}}}}};
                                 },
                                 "Cup of decaf coffee, with milk, with milk",
                                 6}),
    ::testing::PrintToStringParamName());

// What a drink accepts as its recipe: a copyable value whose answers have
// exactly the types of a drink's, asked on a const object. A Drink is one
// too, and is copied or moved rather than wrapped (checked at run time in
// DrinkCopy.OfADrinkGivenToTheConstructorAddsNoLayer).
struct GoodRecipe {
  [[nodiscard]] std::string getDescription() const { return "Good"; }
  [[nodiscard]] std::int32_t getCost() const { return 1; }
};
struct MoveOnlyRecipe {
  MoveOnlyRecipe() = default;
  MoveOnlyRecipe(const MoveOnlyRecipe&) = delete;
  MoveOnlyRecipe(MoveOnlyRecipe&&) = default;
  MoveOnlyRecipe& operator=(const MoveOnlyRecipe&) = delete;
  MoveOnlyRecipe& operator=(MoveOnlyRecipe&&) = default;
  ~MoveOnlyRecipe() = default;
  [[nodiscard]] std::string getDescription() const { return "Move only"; }
  [[nodiscard]] std::int32_t getCost() const { return 1; }
};
struct Int64CostRecipe {
  [[nodiscard]] std::string getDescription() const { return "Wide cost"; }
  [[nodiscard]] std::int64_t getCost() const { return 1; }
};
struct LongLongCostRecipe {
  [[nodiscard]] std::string getDescription() const { return "Wide cost"; }
  [[nodiscard]] long long getCost() const { return 1; }
};
struct UnsignedCostRecipe {
  [[nodiscard]] std::string getDescription() const { return "Unsigned cost"; }
  [[nodiscard]] std::uint32_t getCost() const { return 1; }
};
struct PointerDescriptionRecipe {
  [[nodiscard]] const char* getDescription() const { return "Pointer"; }
  [[nodiscard]] std::int32_t getCost() const { return 1; }
};
struct NonConstRecipe {
  [[nodiscard]] std::string getDescription() { return "Non-const"; }
  [[nodiscard]] std::int32_t getCost() { return 1; }
};

template <class R>
concept Accepted = brewvalue::Recipe<R> && std::is_constructible_v<Drink, R>;
template <class R>
concept Refused = !brewvalue::Recipe<R> && !std::is_constructible_v<Drink, R>;

static_assert(Accepted<GoodRecipe>);
static_assert(Accepted<MilkDecorator> && Accepted<CinnamonDecorator>);
static_assert(brewvalue::Recipe<Drink>);
static_assert(Refused<MoveOnlyRecipe>, "a drink must copy its recipe");
static_assert(Refused<Int64CostRecipe> && Refused<LongLongCostRecipe> &&
                  Refused<UnsignedCostRecipe>,
              "the cost is a std::int32_t");
static_assert(Refused<PointerDescriptionRecipe>,
              "the description is a std::string");
static_assert(Refused<NonConstRecipe>, "a recipe is asked on a const object");

// A recipe that tells its copies apart: each copy takes the next number, and
// every request is logged with the number of the recipe that answered.
class NumberedRecipe {
 public:
  struct Log {
    int copies = 0;
    std::string requests;
  };

  explicit NumberedRecipe(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  NumberedRecipe(const NumberedRecipe& other)
      : log_(other.log_), number_(++log_->copies) {}
  NumberedRecipe(NumberedRecipe&&) noexcept = default;
  NumberedRecipe& operator=(const NumberedRecipe&) = delete;
  NumberedRecipe& operator=(NumberedRecipe&&) = delete;
  ~NumberedRecipe() = default;

  [[nodiscard]] std::string getDescription() const {
    log_->requests += "D" + std::to_string(number_);
    return "Numbered " + std::to_string(number_);
  }
  [[nodiscard]] std::int32_t getCost() const {
    log_->requests += "C" + std::to_string(number_);
    return 10 + number_;
  }

 private:
  std::shared_ptr<Log> log_;
  int number_ = 0;
};

TEST(DrinkCopy, AsksARecipeOfItsOwn) {
  const auto log = std::make_shared<NumberedRecipe::Log>();
  const Drink original{NumberedRecipe{log}};
  const Drink copy = original;
  EXPECT_EQ(copy.getDescription(), "Numbered 1");
  EXPECT_EQ(original.getDescription(), "Numbered 0");
  EXPECT_EQ(log->requests, "D1D0");
}

// A drink given to Drink's constructor is copied or moved as any drink is:
// no second layer around it, and the copy asks a recipe of its own.
TEST(DrinkCopy, OfADrinkGivenToTheConstructorAddsNoLayer) {
  const auto log = std::make_shared<NumberedRecipe::Log>();
  Drink original{NumberedRecipe{log}};
  const std::size_t liveBefore = brewtest::liveAllocations();
  const Drink copy{original};
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore + 1)
      << "the copy was wrapped in another layer";
  const Drink moved{std::move(original)};
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore + 1)
      << "the moved drink was wrapped in another layer";
  EXPECT_EQ(copy.getDescription(), "Numbered 1");
  EXPECT_EQ(moved.getDescription(), "Numbered 0");
  EXPECT_EQ(log->copies, 1);
}

TEST(DrinkCopy, AssignedToItselfKeepsItsRecipe) {
  Drink drink{MilkDecorator{Drink{Espresso{}}}};
  const Drink& same = drink;
  const std::size_t liveBefore = brewtest::liveAllocations();
  drink = same;
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore);
  EXPECT_EQ(drink.getDescription(), "Shot of espresso, with milk");
  EXPECT_EQ(drink.getCost(), 5);
}

TEST(DrinkCopy, KeepsItsCinnamonWhenTheSwitchOfAnotherCopyIsTurnedOff) {
  CinnamonDecorator cinnamon{Drink{Espresso{}}};
  const Drink before{cinnamon};
  CinnamonDecorator second = cinnamon;
  second.removeCinnamon();
  EXPECT_EQ(Drink{second}.getCost(), 3);
  EXPECT_EQ(Drink{cinnamon}.getCost(), 4) << "the other copy's switch moved";
  EXPECT_EQ(before.getDescription(), "Shot of espresso, with cinnamon powder");
}

// Copy assignment builds the whole copy before it changes the target.
TEST(DrinkCopy, ThatRunsOutOfMemoryLeavesTheTargetAndLeaksNothing) {
  const Drink source{MilkDecorator{Drink{Espresso{}}}};
  Drink target{Decaf{}};
  const std::size_t liveBefore = brewtest::liveAllocations();
  {
    // The copy of the milk is allowed; the copy of the espresso in it fails.
    const brewtest::FailingAllocations failing(/*allowed=*/1);
    EXPECT_THROW(target = source, std::bad_alloc);
  }
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore) << "something leaked";
  EXPECT_EQ(target.getDescription(), "Cup of decaf coffee");
  EXPECT_EQ(source.getDescription(), "Shot of espresso, with milk");
}

// Moving hands the very recipe on: nothing is copied, nothing is asked on
// the way, and only the drink moved into answers.
TEST(DrinkMove, CopiesNothingAndAsksOnlyTheDrinkMovedInto) {
  const auto log = std::make_shared<NumberedRecipe::Log>();
  Drink source{NumberedRecipe{log}};
  MilkDecorator milk{std::move(source)};
  const Drink order{std::move(milk)};
  EXPECT_EQ(log->requests, "") << "asked while being moved";
  EXPECT_EQ(order.getDescription(), "Numbered 0, with milk");
  EXPECT_EQ(order.getCost(), 12);
  EXPECT_EQ(log->requests, "D0C0");
  EXPECT_EQ(log->copies, 0) << "a move copied the recipe";
}

// Move assignment hands the very recipe on as well, frees the target's old
// one, and leaves the source empty: a copy of it holds nothing.
TEST(DrinkMove, AssignedCopiesNothingAsksNothingAndEmptiesTheSource) {
  const auto log = std::make_shared<NumberedRecipe::Log>();
  Drink source{NumberedRecipe{log}};
  Drink target{Decaf{}};
  const std::size_t liveBefore = brewtest::liveAllocations();
  target = std::move(source);
  EXPECT_EQ(log->copies, 0) << "a move copied the recipe";
  EXPECT_EQ(log->requests, "") << "asked while being moved";
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore - 1)
      << "the target's old recipe is kept, or the source still holds one";
  const Drink copyOfSource = source;
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore - 1)
      << "the moved-from drink still holds a recipe";
  EXPECT_EQ(target.getDescription(), "Numbered 0");
  EXPECT_EQ(log->requests, "D0");
}

// A moved-from drink is empty. Its copy is empty too (it holds nothing on
// the heap), assigning it empties the target, and both take a recipe again.
TEST(EmptyDrink, CopiesAsAnEmptyDrink) {
  Drink source{Espresso{}};
  const Drink full = std::move(source);
  const std::size_t liveBefore = brewtest::liveAllocations();
  Drink copy = source;
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore)
      << "the copy of an empty drink holds a recipe";
  copy = full;
  EXPECT_EQ(copy.getDescription(), "Shot of espresso");
}

TEST(EmptyDrink, AssignedMakesTheTargetEmpty) {
  Drink source{Espresso{}};
  const Drink full = std::move(source);
  Drink target{Decaf{}};
  const std::size_t liveBefore = brewtest::liveAllocations();
  target = source;
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore - 1)
      << "the target kept its recipe";
  target = full;
  EXPECT_EQ(target.getDescription(), "Shot of espresso");
}

}  // namespace
