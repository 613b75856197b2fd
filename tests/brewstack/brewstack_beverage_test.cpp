// Tests of the two base beverages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "brewstack/beverage.h"

namespace {

// What each base beverage answers.
template <class Base>
struct Answers;
template <>
struct Answers<Espresso> {
  static constexpr std::string_view text = "Shot of espresso";
  static constexpr std::int32_t cost = 3;
};
template <>
struct Answers<Decaf> {
  static constexpr std::string_view text = "Cup of decaf coffee";
  static constexpr std::int32_t cost = 2;
};

// Run over the base beverages themselves: CTest names each test after its
// class (BaseBeverageTest.AnswersItsTextAndPrice<Espresso>).
template <class Base>
class BaseBeverageTest : public ::testing::Test {
 protected:
  static constexpr std::string_view text = Answers<Base>::text;
  static constexpr std::int32_t cost = Answers<Base>::cost;
};

using Bases = ::testing::Types<Espresso, Decaf>;
TYPED_TEST_SUITE(BaseBeverageTest, Bases);

// Asked in any order, through the interface or the class, it answers the
// same; the texts handed out are the caller's own: changing one changes
// neither a later answer nor an earlier one.
TYPED_TEST(BaseBeverageTest, AnswersItsTextAndPrice) {
  const TypeParam beverage;
  const IBeverage& asInterface = beverage;
  std::string first = asInterface.getDescription();
  const std::string second = beverage.getDescription();
  first += ", changed";
  EXPECT_EQ(second, TestFixture::text);
  first.clear();
  EXPECT_EQ(asInterface.getCost(), TestFixture::cost);
  EXPECT_EQ(beverage.getDescription(), TestFixture::text);
  EXPECT_EQ(beverage.getCost(), TestFixture::cost);
  EXPECT_EQ(asInterface.getDescription(), TestFixture::text);
}

}  // namespace
