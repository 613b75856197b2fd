// Tests of the condiment wrappers: what they add and how they ask the
// beverage they wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "alloc_hook.h"
#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "spy_beverage.h"
#include "stored_description.h"

namespace {

using brewtest::SpyBeverage;
using brewtest::StoredDescription;
using UseWrapper = std::function<void(IBeverage&)>;

// Builds one wrapper of class W around inner on the stack and hands it out.
template <class W>
void withWrapper(IBeverage* inner, const UseWrapper& use) {
  W wrapper(inner);
  use(wrapper);
}

struct WrapperCase {
  const char* name;
  void (*wrap)(IBeverage*, const UseWrapper&);
  const char* text;
  std::int32_t amount;
};

void PrintTo(const WrapperCase& shown, std::ostream* out) {
  *out << shown.name;
}

class WrapperTest : public ::testing::TestWithParam<WrapperCase> {};

TEST_P(WrapperTest, AppendsItsTextAndAddsItsAmountToTheWrappedAnswer) {
  const WrapperCase& wrapperCase = GetParam();
  SpyBeverage inner("Base drink", 40);
  wrapperCase.wrap(&inner, [&](IBeverage& wrapper) {
    EXPECT_EQ(wrapper.getDescription(),
              std::string("Base drink") + wrapperCase.text);
    EXPECT_EQ(inner.takeLog(), "D") << "one description request, no cost";
    EXPECT_EQ(wrapper.getCost(), 40 + wrapperCase.amount);
    EXPECT_EQ(inner.takeLog(), "C") << "one cost request, no description";
    EXPECT_EQ(StoredDescription::of(wrapper), "")
        << "a wrapper keeps nothing in its inherited description";
  });
}

TEST_P(WrapperTest, AsksAgainOnEveryRequestAndKeepsNothing) {
  const WrapperCase& wrapperCase = GetParam();
  SpyBeverage inner("First", 10);
  wrapperCase.wrap(&inner, [&](IBeverage& wrapper) {
    EXPECT_EQ(wrapper.getDescription(),
              std::string("First") + wrapperCase.text);
    EXPECT_EQ(wrapper.getCost(), 10 + wrapperCase.amount);
    inner.answer("Second", 20);
    EXPECT_EQ(wrapper.getDescription(),
              std::string("Second") + wrapperCase.text);
    EXPECT_EQ(wrapper.getDescription(),
              std::string("Second") + wrapperCase.text);
    EXPECT_EQ(wrapper.getCost(), 20 + wrapperCase.amount);
    EXPECT_EQ(inner.takeLog(), "DCDDC");
  });
}

TEST_P(WrapperTest, CanBeDestroyedAfterTheBeverageItWraps) {
  // Under AddressSanitizer (the asan configuration), any touch of the freed
  // beverage fails the test.
  auto inner = std::make_unique<SpyBeverage>("Gone soon", 1);
  GetParam().wrap(inner.get(), [&](IBeverage& wrapper) {
    EXPECT_EQ(wrapper.getCost(), 1 + GetParam().amount);
    inner.reset();
  });
  EXPECT_EQ(inner, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Wrappers, WrapperTest,
    ::testing::Values(
        WrapperCase{"PassThrough", withWrapper<BeverageDecorator>, "", 0},
        WrapperCase{"Milk", withWrapper<MilkDecorator>, ", with milk", 2},
        WrapperCase{"ChocolateSyrup", withWrapper<ChocolateSyrupDecorator>,
                    ", with chocolate syrup", 1},
        WrapperCase{"WhippedCream", withWrapper<WhippedCreamDecorator>,
                    ", with whipped cream", 1},
        WrapperCase{"Cinnamon", withWrapper<CinnamonDecorator>,
                    ", with cinnamon powder", 1}),
    ::testing::PrintToStringParamName());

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
struct CinnamonCase {
  const char* name;
  int removalsBeforeDescription;
  int removalsBeforeCost;
  bool textHasCinnamon;
  std::int32_t cost;
};

void PrintTo(const CinnamonCase& shown, std::ostream* out) {
  *out << shown.name;
}

class CinnamonSwitchTest : public ::testing::TestWithParam<CinnamonCase> {};

TEST_P(CinnamonSwitchTest, IsReadAfreshOnEachRequest) {
  const CinnamonCase& cinnamonCase = GetParam();
  const std::string drink = "Seven-dollar drink";
  SpyBeverage inner(drink, 7);
  CinnamonDecorator cinnamon(&inner);
  for (int i = 0; i < cinnamonCase.removalsBeforeDescription; ++i) {
    cinnamon.removeCinnamon();
  }
  const std::string text = cinnamon.getDescription();
  for (int i = 0; i < cinnamonCase.removalsBeforeCost; ++i) {
    cinnamon.removeCinnamon();
  }
  EXPECT_EQ(text, cinnamonCase.textHasCinnamon
                      ? drink + ", with cinnamon powder"
                      : drink);
  EXPECT_EQ(cinnamon.getCost(), cinnamonCase.cost);
  EXPECT_EQ(inner.takeLog(), "DC") << "the wrapped drink is asked either way";
}

INSTANTIATE_TEST_SUITE_P(
    Removals, CinnamonSwitchTest,
    ::testing::Values(CinnamonCase{"NeverRemoved", 0, 0, true, 8},
                      CinnamonCase{"RemovedBeforeAnything", 1, 0, false, 7},
                      CinnamonCase{"RemovedBetweenTheRequests", 0, 1, true, 7},
                      CinnamonCase{"RemovedTwice", 2, 0, false, 7},
                      CinnamonCase{"RemovedOnceEachSide", 1, 1, false, 7}),
    ::testing::PrintToStringParamName());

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
