// Tests of the condiment wrappers: what they add and how they ask the
// beverage they wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "alloc_hook.h"
#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "spy_beverage.h"
#include "stored_description.h"
#include "test_names.h"

namespace {

using brewtest::SpyBeverage;
using brewtest::StoredDescription;

// What each wrapper adds to the drink it wraps.
template <class Wrapper>
struct Adds;
template <>
struct Adds<BeverageDecorator> {
  static constexpr std::string_view text = "";
  static constexpr std::int32_t amount = 0;
};
template <>
struct Adds<MilkDecorator> {
  static constexpr std::string_view text = ", with milk";
  static constexpr std::int32_t amount = 2;
};
template <>
struct Adds<ChocolateSyrupDecorator> {
  static constexpr std::string_view text = ", with chocolate syrup";
  static constexpr std::int32_t amount = 1;
};
template <>
struct Adds<WhippedCreamDecorator> {
  static constexpr std::string_view text = ", with whipped cream";
  static constexpr std::int32_t amount = 1;
};
template <>
struct Adds<CinnamonDecorator> {
  static constexpr std::string_view text = ", with cinnamon powder";
  static constexpr std::int32_t amount = 1;
};

// Run over the wrapper classes themselves: CTest names each test after its
// class (WrapperTest.AsksAgainOnEveryRequestAndKeepsNothing<MilkDecorator>).
template <class Wrapper>
class WrapperTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t amount = Adds<Wrapper>::amount;
  // The wrapped drink's text with this wrapper's words after it.
  static std::string wrapped(const std::string& text) {
    return text + std::string(Adds<Wrapper>::text);
  }
};

using Wrappers =
    ::testing::Types<BeverageDecorator, MilkDecorator, ChocolateSyrupDecorator,
                     WhippedCreamDecorator, CinnamonDecorator>;
TYPED_TEST_SUITE(WrapperTest, Wrappers);

TYPED_TEST(WrapperTest, AppendsItsTextAndAddsItsAmountToTheWrappedAnswer) {
  SpyBeverage inner("Base drink", 40);
  const TypeParam concrete(&inner);
  const IBeverage& wrapper = concrete;
  EXPECT_EQ(wrapper.getDescription(), TestFixture::wrapped("Base drink"));
  EXPECT_EQ(inner.takeLog(), "D") << "one description request, no cost";
  EXPECT_EQ(wrapper.getCost(), 40 + TestFixture::amount);
  EXPECT_EQ(inner.takeLog(), "C") << "one cost request, no description";
  EXPECT_EQ(StoredDescription::of(wrapper), "")
      << "a wrapper keeps nothing in its inherited description";
}

TYPED_TEST(WrapperTest, AsksAgainOnEveryRequestAndKeepsNothing) {
  SpyBeverage inner("First", 10);
  const TypeParam concrete(&inner);
  const IBeverage& wrapper = concrete;
  EXPECT_EQ(wrapper.getDescription(), TestFixture::wrapped("First"));
  EXPECT_EQ(wrapper.getCost(), 10 + TestFixture::amount);
  inner.answer("Second", 20);
  EXPECT_EQ(wrapper.getDescription(), TestFixture::wrapped("Second"));
  EXPECT_EQ(wrapper.getDescription(), TestFixture::wrapped("Second"));
  EXPECT_EQ(wrapper.getCost(), 20 + TestFixture::amount);
  EXPECT_EQ(inner.takeLog(), "DCDDC");
}

TYPED_TEST(WrapperTest, CanBeDestroyedAfterTheBeverageItWraps) {
  // Under AddressSanitizer (the asan configuration), any touch of the freed
  // beverage fails the test.
  auto inner = std::make_unique<SpyBeverage>("Gone soon", 1);
  {
    const TypeParam concrete(inner.get());
    const IBeverage& wrapper = concrete;
    EXPECT_EQ(wrapper.getCost(), 1 + TestFixture::amount);
    inner.reset();
  }
  EXPECT_EQ(inner, nullptr);
}

TEST(Chain, BuildsTheTextInnermostFirstAndAddsTheAmounts) {
  Espresso espresso;
  MilkDecorator milk(&espresso);
  ChocolateSyrupDecorator syrup(&milk);
  WhippedCreamDecorator cream(&syrup);
  EXPECT_EQ(cream.getDescription(),
            "Shot of espresso, with milk, with chocolate syrup, with whipped "
            "cream");
  EXPECT_EQ(cream.getCost(), 7);
  // Wrapping changed nothing below: each level still answers for itself.
  EXPECT_EQ(milk.getDescription(), "Shot of espresso, with milk");
  EXPECT_EQ(milk.getCost(), 5);
  EXPECT_EQ(espresso.getDescription(), "Shot of espresso");
  EXPECT_EQ(espresso.getCost(), 3);
}

TEST(Chain, KeepsTheSameCondimentTwice) {
  Decaf decaf;
  MilkDecorator once(&decaf);
  MilkDecorator twice(&once);
  EXPECT_EQ(twice.getDescription(),
            "Cup of decaf coffee, with milk, with milk");
  EXPECT_EQ(twice.getCost(), 6);
}

// When removeCinnamon is called relative to the two requests, and what the
// cinnamon wrapper around a 7-dollar drink then answers.
struct CinnamonRemoval {
  const char* name;
  int removalsBeforeDescription;
  int removalsBeforeCost;
  bool textHasCinnamon;
  std::int32_t cost;
};

void PrintTo(const CinnamonRemoval& shown, std::ostream* out) {
  *out << shown.name;
}

class CinnamonSwitchTest : public ::testing::TestWithParam<CinnamonRemoval> {};

TEST_P(CinnamonSwitchTest, IsReadAfreshOnEachRequest) {
  const CinnamonRemoval& removal = GetParam();
  const std::string drink = "Seven-dollar drink";
  SpyBeverage inner(drink, 7);
  CinnamonDecorator cinnamon(&inner);
  for (int i = 0; i < removal.removalsBeforeDescription; ++i) {
    cinnamon.removeCinnamon();
  }
  const std::string text = cinnamon.getDescription();
  for (int i = 0; i < removal.removalsBeforeCost; ++i) {
    cinnamon.removeCinnamon();
  }
  EXPECT_EQ(text,
            removal.textHasCinnamon ? drink + ", with cinnamon powder" : drink);
  EXPECT_EQ(cinnamon.getCost(), removal.cost);
  EXPECT_EQ(inner.takeLog(), "DC") << "the wrapped drink is asked either way";
}

INSTANTIATE_TEST_SUITE_P(
    Removals, CinnamonSwitchTest,
    ::testing::Values(CinnamonRemoval{"NeverRemoved", 0, 0, true, 8},
                      CinnamonRemoval{"RemovedBeforeAnything", 1, 0, false, 7},
                      CinnamonRemoval{"RemovedBetweenTheRequests", 0, 1, true,
                                      7},
                      CinnamonRemoval{"RemovedTwice", 2, 0, false, 7},
                      CinnamonRemoval{"RemovedOnceEachSide", 1, 1, false, 7}),
    brewtest::ParamName());

TEST(CinnamonSwitch, StaysOffOnLaterRequests) {
  Espresso espresso;
  CinnamonDecorator cinnamon(&espresso);
  EXPECT_EQ(cinnamon.getCost(), 4);
  cinnamon.removeCinnamon();
  for (int request = 0; request < 3; ++request) {
    EXPECT_EQ(cinnamon.getDescription(), "Shot of espresso");
    EXPECT_EQ(cinnamon.getCost(), 3);
  }
}

// The switch as it stood when a request came in decides the answer, even
// when answering that request turns the switch off further down the chain.
TEST(CinnamonSwitch, IsReadBeforeTheWrappedDrinkIsAsked) {
  SpyBeverage inner("Seven-dollar drink", 7);
  CinnamonDecorator forText(&inner);
  inner.onDescription = [&] { forText.removeCinnamon(); };
  EXPECT_EQ(forText.getDescription(),
            "Seven-dollar drink, with cinnamon powder")
      << "getDescription read the switch after asking";
  CinnamonDecorator forCost(&inner);
  inner.onCost = [&] { forCost.removeCinnamon(); };
  EXPECT_EQ(forCost.getCost(), 8) << "getCost read the switch after asking";
}

// The one allocation of the wrappers that the run never reaches: extending
// the text with the cinnamon words.
TEST(CinnamonSwitch, OutOfMemoryForItsTextReachesTheCallerAndLeaksNothing) {
  // Too long for any string's inline buffer, so that copying it allocates,
  // and extending the copy must allocate again.
  const std::string text(100, 'x');
  SpyBeverage inner(text, 7);
  const CinnamonDecorator cinnamon(&inner);
  const std::size_t liveBefore = brewtest::liveAllocations();
  {
    // The copy of the wrapped text is allowed; extending it fails.
    const brewtest::FailingAllocations failing(/*allowed=*/1);
    EXPECT_THROW(static_cast<void>(cinnamon.getDescription()), std::bad_alloc);
  }
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore) << "something leaked";
  EXPECT_EQ(inner.takeLog(), "D") << "the wrapped drink was not asked once";
  EXPECT_EQ(cinnamon.getDescription(), text + ", with cinnamon powder")
      << "the failure changed the wrapper";
}

}  // namespace
