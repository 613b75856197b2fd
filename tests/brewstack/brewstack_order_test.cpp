// Tests of brewstack's order report: the shared checks of its two lines, its
// flush and the order of its requests, given a beverage by pointer.
#include <gtest/gtest.h>

#include "brewstack/beverage.h"
#include "brewstack/order.h"
#include "order_report_checks.h"
#include "spy_beverage.h"

namespace brewtest {

// brewstack's printOrder is given a pointer to the beverage interface.
template <>
struct OrderReport<IBeverage> {
  static SpyBeverage make(SpyRecipe recipe) { return SpyBeverage{recipe}; }
  static void print(const SpyBeverage& beverage) { printOrder(&beverage); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(PrintOrder, OrderReportTest, IBeverage);

}  // namespace brewtest
