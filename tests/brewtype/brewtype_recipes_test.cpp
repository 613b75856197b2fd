// Tests of brewtype's recipes: what each drink type answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "brewtype/recipes.h"

namespace {

using brewtype::ChocolateSyrupDecorator;
using brewtype::CinnamonDecorator;
using brewtype::Decaf;
using brewtype::Espresso;
using brewtype::MilkDecorator;
using brewtype::WhippedCreamDecorator;

// What one drink answers, asked twice over.
struct Answers {
  std::string description;
  std::int32_t cost;
};

template <class D>
Answers ask(const D& drink) {
  const Answers first{drink.getDescription(), drink.getCost()};
  EXPECT_EQ(drink.getDescription(), first.description) << "asked again";
  EXPECT_EQ(drink.getCost(), first.cost) << "asked again";
  return first;
}

struct RecipeCase {
  const char* name;
  Answers (*make)();
  const char* description;
  std::int32_t cost;
};

void PrintTo(const RecipeCase& shown, std::ostream* out) { *out << shown.name; }

class RecipeTest : public ::testing::TestWithParam<RecipeCase> {};

TEST_P(RecipeTest, AnswersItsDescriptionAndCostEveryTime) {
  const Answers answers = GetParam().make();
  EXPECT_EQ(answers.description, GetParam().description);
  EXPECT_EQ(answers.cost, GetParam().cost);
}

INSTANTIATE_TEST_SUITE_P(
    Recipes, RecipeTest,
    ::testing::Values(
        RecipeCase{"Espresso", [] { return ask(Espresso{}); },
                   "Shot of espresso", 3},
        RecipeCase{"Decaf", [] { return ask(Decaf{}); }, "Cup of decaf coffee",
                   2},
        RecipeCase{"Milk", [] { return ask(MilkDecorator<Decaf>{Decaf{}}); },
                   "Cup of decaf coffee, with milk", 4},
        RecipeCase{"ChocolateSyrup",
                   [] { return ask(ChocolateSyrupDecorator<Decaf>{Decaf{}}); },
                   "Cup of decaf coffee, with chocolate syrup", 3},
        RecipeCase{"WhippedCream",
                   [] { return ask(WhippedCreamDecorator<Decaf>{Decaf{}}); },
                   "Cup of decaf coffee, with whipped cream", 3},
        RecipeCase{"Cinnamon",
                   [] { return ask(CinnamonDecorator<Decaf>{Decaf{}}); },
                   "Cup of decaf coffee, with cinnamon powder", 3},
        RecipeCase{"CinnamonRemoved",
                   [] {
                     CinnamonDecorator<Decaf> cinnamon{Decaf{}};
                     cinnamon.removeCinnamon();
                     return ask(cinnamon);
                   },
                   "Cup of decaf coffee", 2},
        RecipeCase{"MilkTwice",
                   [] {
                     return ask(MilkDecorator<MilkDecorator<Decaf>>{
                         MilkDecorator<Decaf>{Decaf{}}});
                   },
                   "Cup of decaf coffee, with milk, with milk", 6}),
    ::testing::PrintToStringParamName());

}  // namespace
