// Tests of the two base beverages.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "brewstack/beverage.h"

namespace {

struct BaseCase {
  const char* name;
  std::string (*description)();
  std::int32_t (*cost)();
  void (*expectIndependentAnswers)(const char* text, std::int32_t cost);
  const char* expectedText;
  std::int32_t expectedCost;
};

// Builds a fresh object per call and asks it once, through the interface.
template <class Base>
std::string describe() {
  const Base beverage;
  const IBeverage& asInterface = beverage;
  return asInterface.getDescription();
}
template <class Base>
std::int32_t price() {
  const Base beverage;
  const IBeverage& asInterface = beverage;
  return asInterface.getCost();
}

// The texts handed out are the caller's own: changing one changes neither a
// later answer nor an earlier one, and the order of requests does not matter.
template <class Base>
void expectIndependentAnswers(const char* text, std::int32_t cost) {
  const Base beverage;
  const IBeverage& asInterface = beverage;
  std::string first = asInterface.getDescription();
  const std::string second = beverage.getDescription();
  first += ", changed";
  EXPECT_EQ(second, text);
  first.clear();
  EXPECT_EQ(asInterface.getCost(), cost);
  EXPECT_EQ(beverage.getDescription(), text);
  EXPECT_EQ(beverage.getCost(), cost);
  EXPECT_EQ(asInterface.getDescription(), text);
}

void PrintTo(const BaseCase& shown, std::ostream* out) { *out << shown.name; }

class BaseBeverageTest : public ::testing::TestWithParam<BaseCase> {};

TEST_P(BaseBeverageTest, AnswersItsFixedTextAndPrice) {
  EXPECT_EQ(GetParam().description(), GetParam().expectedText);
  EXPECT_EQ(GetParam().cost(), GetParam().expectedCost);
}

TEST_P(BaseBeverageTest, HandsOutIndependentTextsAndRequestsDoNotInterfere) {
  GetParam().expectIndependentAnswers(GetParam().expectedText,
                                      GetParam().expectedCost);
}

INSTANTIATE_TEST_SUITE_P(
    Bases, BaseBeverageTest,
    ::testing::Values(BaseCase{"Espresso", describe<Espresso>, price<Espresso>,
                               expectIndependentAnswers<Espresso>,
                               "Shot of espresso", 3},
                      BaseCase{"Decaf", describe<Decaf>, price<Decaf>,
                               expectIndependentAnswers<Decaf>,
                               "Cup of decaf coffee", 2}),
    ::testing::PrintToStringParamName());

}  // namespace
