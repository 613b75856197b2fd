// Tests of the flagged espresso.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "brewswitch/flagged_espresso.h"
#include "test_names.h"

namespace {

struct FlagRow {
  const char* name;
  bool milk;
  bool chocolateSyrup;
  const char* description;
  std::int32_t cost;
};

void PrintTo(const FlagRow& shown, std::ostream* out) { *out << shown.name; }

class FlaggedEspressoTest : public ::testing::TestWithParam<FlagRow> {};

TEST_P(FlaggedEspressoTest, DerivesDescriptionAndCostFromTheFlags) {
  const FlagRow& row = GetParam();
  const FlaggedEspresso espresso(row.milk, row.chocolateSyrup);
  std::string first = espresso.getDescription();
  EXPECT_EQ(first, row.description);
  EXPECT_EQ(espresso.getCost(), row.cost);
  // Asking again gives the same answers, whatever became of the first text:
  // nothing is added twice, and no text handed out is shared.
  first += ", with sugar";
  EXPECT_EQ(espresso.getDescription(), row.description);
  EXPECT_EQ(espresso.getCost(), row.cost);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FlaggedEspressoTest,
    ::testing::Values(
        FlagRow{"Plain", false, false, "a shot of espresso", 3},
        FlagRow{"Milk", true, false, "a shot of espresso, with milk", 5},
        FlagRow{"ChocolateSyrup", false, true,
                "a shot of espresso, with chocolate syrup", 4},
        FlagRow{"Both", true, true,
                "a shot of espresso, with milk, with chocolate syrup", 6}),
    brewtest::ParamName());

}  // namespace
