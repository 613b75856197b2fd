// Tests of the condiment wrappers: what they add, how they ask the beverage
// they wrap, what they keep of it, and the cinnamon wrapper's switch.
#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>

#include "alloc_hook.h"
#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "condiment_checks.h"
#include "spy_answers.h"
#include "spy_beverage.h"
#include "stored_description.h"
#include "test_names.h"

namespace brewtest {

// A wrapper around a spy beverage of its own, asked through the interface.
template <class Wrapper>
class Wrapped {
 public:
  explicit Wrapped(SpyRecipe recipe) : inner(recipe), wrapper(&inner) {}
  Wrapped(const Wrapped&) = delete;
  Wrapped& operator=(const Wrapped&) = delete;
  ~Wrapped() = default;

  [[nodiscard]] std::string getDescription() const {
    return asBeverage().getDescription();
  }
  [[nodiscard]] std::int32_t getCost() const { return asBeverage().getCost(); }
  void removeCinnamon() requires std::same_as<Wrapper, CinnamonDecorator> {
    wrapper.removeCinnamon();
  }

 private:
  [[nodiscard]] const IBeverage& asBeverage() const { return wrapper; }

  SpyBeverage inner;
  Wrapper wrapper;
};

// Each wrapper class, added to a spy beverage.
template <class Wrapper>
struct WrapsASpy {
  static Wrapped<Wrapper> add(SpyRecipe drink) {
    return Wrapped<Wrapper>{drink};
  }
};

template <>
struct Condiment<BeverageDecorator> : WrapsASpy<BeverageDecorator> {
  static constexpr std::string_view text = "";
  static constexpr std::int32_t amount = 0;
};
template <>
struct Condiment<MilkDecorator> : WrapsASpy<MilkDecorator> {
  static constexpr std::string_view text = ", with milk";
  static constexpr std::int32_t amount = 2;
};
template <>
struct Condiment<ChocolateSyrupDecorator> : WrapsASpy<ChocolateSyrupDecorator> {
  static constexpr std::string_view text = ", with chocolate syrup";
  static constexpr std::int32_t amount = 1;
};
template <>
struct Condiment<WhippedCreamDecorator> : WrapsASpy<WhippedCreamDecorator> {
  static constexpr std::string_view text = ", with whipped cream";
  static constexpr std::int32_t amount = 1;
};
template <>
struct Condiment<CinnamonDecorator> : WrapsASpy<CinnamonDecorator> {
  static constexpr std::string_view text = ", with cinnamon powder";
  static constexpr std::int32_t amount = 1;
};

using Wrappers =
    ::testing::Types<BeverageDecorator, MilkDecorator, ChocolateSyrupDecorator,
                     WhippedCreamDecorator, CinnamonDecorator>;
INSTANTIATE_TYPED_TEST_SUITE_P(Condiments, CondimentTest, Wrappers);

}  // namespace brewtest

namespace {

using brewtest::SpyAnswers;
using brewtest::SpyBeverage;
using brewtest::SpyRecipe;

// Run over the wrapper classes themselves: CTest names each test after its
// class (WrapperTest.KeepsNothingButItsPointer<MilkDecorator>).
template <class Wrapper>
class WrapperTest : public ::testing::Test {};

TYPED_TEST_SUITE(WrapperTest, brewtest::Wrappers);

// A wrapper keeps nothing in the description it inherits, and may be
// destroyed after the beverage it wraps: under AddressSanitizer (the asan
// configuration), any touch of the freed beverage fails the test.
TYPED_TEST(WrapperTest, KeepsNothingButItsPointer) {
  SpyAnswers answers("Gone soon", 1);
  auto inner = std::make_unique<SpyBeverage>(SpyRecipe{answers});
  {
    const TypeParam concrete(inner.get());
    const IBeverage& wrapper = concrete;
    EXPECT_EQ(wrapper.getCost(), 1 + brewtest::Condiment<TypeParam>::amount);
    EXPECT_EQ(brewtest::StoredDescription::of(wrapper), "");
    inner.reset();
  }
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
  SpyAnswers answers(drink, 7);
  SpyBeverage inner{SpyRecipe{answers}};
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
}

// Removed between the requests, and removed twice; never removed and
// removed before any request are the condiment checks' (CondimentTest).
INSTANTIATE_TEST_SUITE_P(
    Removals, CinnamonSwitchTest,
    ::testing::Values(CinnamonRemoval{"RemovedBetweenTheRequests", 0, 1, true,
                                      7},
                      CinnamonRemoval{"RemovedTwice", 2, 0, false, 7}),
    brewtest::ParamName());

// The switch as it stood when a request came in decides the answer, even
// when answering that request turns the switch off further down the chain.
TEST(CinnamonSwitch, IsReadBeforeTheWrappedDrinkIsAsked) {
  SpyAnswers answers("Seven-dollar drink", 7);
  SpyBeverage inner{SpyRecipe{answers}};
  CinnamonDecorator forText(&inner);
  answers.onDescription = [&] { forText.removeCinnamon(); };
  EXPECT_EQ(forText.getDescription(),
            "Seven-dollar drink, with cinnamon powder")
      << "getDescription read the switch after asking";
  CinnamonDecorator forCost(&inner);
  answers.onCost = [&] { forCost.removeCinnamon(); };
  EXPECT_EQ(forCost.getCost(), 8) << "getCost read the switch after asking";
}

// The one allocation of the wrappers that the run never reaches: extending
// the text with the cinnamon words.
TEST(CinnamonSwitch, OutOfMemoryForItsTextReachesTheCallerAndLeaksNothing) {
  // Too long for any string's inline buffer, so that copying it allocates,
  // and extending the copy must allocate again.
  const std::string text(100, 'x');
  SpyAnswers answers(text, 7);
  SpyBeverage inner{SpyRecipe{answers}};
  const CinnamonDecorator cinnamon(&inner);
  const std::size_t liveBefore = brewtest::liveAllocations();
  {
    // The copy of the wrapped text is allowed; extending it fails.
    const brewtest::FailingAllocations failing(/*allowed=*/1);
    EXPECT_THROW(static_cast<void>(cinnamon.getDescription()), std::bad_alloc);
  }
  EXPECT_EQ(brewtest::liveAllocations(), liveBefore) << "something leaked";
  EXPECT_EQ(answers.takeLog(), "D") << "the wrapped drink was not asked once";
  EXPECT_EQ(cinnamon.getDescription(), text + ", with cinnamon powder")
      << "the failure changed the wrapper";
}

}  // namespace
