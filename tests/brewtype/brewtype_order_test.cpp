// Tests of brewtype's order report: the shared checks of its two lines, its
// flush and the order of its requests, made for the spy recipe's own type.
#include <gtest/gtest.h>

#include "brewtype/drink.h"
#include "brewtype/order.h"
#include "order_report_checks.h"

namespace brewtest {

// brewtype's printOrder is made for each drink type it is given; the spy
// recipe, answering as a drink does, is one.
template <>
struct OrderReport<SpyRecipe> {
  static_assert(brewtype::Drink<SpyRecipe>);
  static SpyRecipe make(SpyRecipe recipe) { return recipe; }
  static void print(const SpyRecipe& drink) { brewtype::printOrder(drink); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(PrintOrder, OrderReportTest, SpyRecipe);

}  // namespace brewtest
