// Tests of brewstack's order report: the shared checks of its two lines, its
// flush and the order of its requests, given a beverage by pointer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "brewstack/beverage.h"
#include "brewstack/order.h"
#include "order_report_checks.h"

namespace {

// A beverage that answers as the spy recipe it holds.
class RecipeBeverage final : public IBeverage {
 public:
  explicit RecipeBeverage(brewtest::SpyRecipe made) : recipe(made) {}

  [[nodiscard]] std::string getDescription() const override {
    return recipe.getDescription();
  }
  [[nodiscard]] std::int32_t getCost() const override {
    return recipe.getCost();
  }

 private:
  brewtest::SpyRecipe recipe;
};

}  // namespace

namespace brewtest {

// brewstack's printOrder is given a pointer to the beverage interface.
template <>
struct OrderReport<IBeverage> {
  static RecipeBeverage make(SpyRecipe recipe) {
    return RecipeBeverage{recipe};
  }
  static void print(const RecipeBeverage& beverage) { printOrder(&beverage); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(PrintOrder, OrderReportTest, IBeverage);

}  // namespace brewtest
