// Tests of brewvalue's order report: the shared checks of its two lines, its
// flush and the order of its requests, given a Drink.
#include <gtest/gtest.h>

#include "brewvalue/drink.h"
#include "brewvalue/drink_order.h"
#include "order_report_checks.h"

namespace brewtest {

// brewvalue's printOrder is given a Drink, made here of the spy recipe.
template <>
struct OrderReport<brewvalue::Drink> {
  static brewvalue::Drink make(SpyRecipe recipe) {
    return brewvalue::Drink{recipe};
  }
  static void print(const brewvalue::Drink& drink) {
    brewvalue::printOrder(drink);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(PrintOrder, OrderReportTest, brewvalue::Drink);

}  // namespace brewtest
