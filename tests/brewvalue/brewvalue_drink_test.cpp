// Tests of brewvalue's drinks: what each recipe answers, and what value
// semantics promise: copies are independent, moves copy nothing and leave
// the moved-from drink unasked, a failed copy changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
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
    ::testing::Values(
        RecipeCase{"Espresso", [] { return Drink{Espresso{}}; },
                   "Shot of espresso", 3},
        RecipeCase{"Decaf", [] { return Drink{Decaf{}}; },
                   "Cup of decaf coffee", 2},
        RecipeCase{"Milk", [] { return Drink{MilkDecorator{Drink{Decaf{}}}}; },
                   "Cup of decaf coffee, with milk", 4},
        RecipeCase{
            "ChocolateSyrup",
            [] { return Drink{ChocolateSyrupDecorator{Drink{Decaf{}}}}; },
            "Cup of decaf coffee, with chocolate syrup", 3},
        RecipeCase{"WhippedCream",
                   [] { return Drink{WhippedCreamDecorator{Drink{Decaf{}}}}; },
                   "Cup of decaf coffee, with whipped cream", 3},
        RecipeCase{"Cinnamon",
                   [] { return Drink{CinnamonDecorator{Drink{Decaf{}}}}; },
                   "Cup of decaf coffee, with cinnamon powder", 3},
        RecipeCase{"CinnamonRemoved",
                   [] {
                     CinnamonDecorator cinnamon{Drink{Decaf{}}};
                     cinnamon.removeCinnamon();
                     return Drink{cinnamon};
                   },
                   "Cup of decaf coffee", 2},
        RecipeCase{"MilkTwice",
                   [] {
                     return Drink{
                         MilkDecorator{Drink{MilkDecorator{Drink{Decaf{}}}}}};
                   },
                   "Cup of decaf coffee, with milk, with milk", 6}),
    ::testing::PrintToStringParamName());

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

TEST(DrinkCopy, AnswersAsBeforeWhenTheOriginalIsDestroyed) {
  std::optional<Drink> original{
      Drink{WhippedCreamDecorator{Drink{MilkDecorator{Drink{Espresso{}}}}}}};
  const Drink copy = *original;
  original.reset();
  EXPECT_EQ(copy.getDescription(),
            "Shot of espresso, with milk, with whipped cream");
  EXPECT_EQ(copy.getCost(), 6);
}

TEST(DrinkCopy, LeavesTheOriginalAsItWasWhenTheCopyChanges) {
  const Drink original{MilkDecorator{Drink{Espresso{}}}};
  Drink copy = original;
  copy = Drink{Decaf{}};
  EXPECT_EQ(copy.getDescription(), "Cup of decaf coffee");
  EXPECT_EQ(original.getDescription(), "Shot of espresso, with milk");
  EXPECT_EQ(original.getCost(), 5);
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

}  // namespace
