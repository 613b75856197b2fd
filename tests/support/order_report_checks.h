// The order report's checks, shared by every design that has one: its two
// lines, its one flush, and the order and moment of its two requests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ios>
#include <iostream>
#include <string>
#include <vector>

#include "alloc_hook.h"
#include "recording_buffer.h"
#include "spy_answers.h"

namespace brewtest {

// How one design's order report is reached, for the type of drink its
// printOrder is given; each design's test specialises it in namespace
// brewtest:
//   static DRINK make(SpyRecipe recipe);   that design's drink of the recipe
//   static void print(const DRINK& drink); that design's printOrder of it
// and then runs the checks below for that type:
//   INSTANTIATE_TYPED_TEST_SUITE_P(PrintOrder, OrderReportTest, DrinkType);
template <class DrinkType>
struct OrderReport;

// The checks of one design's printOrder, for the drink type it is given.
template <class DrinkType>
class OrderReportTest : public ::testing::Test {};

TYPED_TEST_SUITE_P(OrderReportTest);

TYPED_TEST_P(OrderReportTest,
             WritesTheTwoLinesAndAnEmptyLineFlushingOnlyTheFirst) {
  SpyAnswers answers("Shot of espresso, with milk", 5);
  const auto drink = OrderReport<TypeParam>::make(SpyRecipe{answers});
  const CaptureStdout capture;
  OrderReport<TypeParam>::print(drink);
  const std::string firstLine = "You ordered: Shot of espresso, with milk\n";
  EXPECT_EQ(capture.buffer().text(),
            firstLine + "cost of the drink is: $5\n\n");
  EXPECT_EQ(capture.buffer().flushedAt(),
            std::vector<std::size_t>{firstLine.size()});
}

TYPED_TEST_P(OrderReportTest,
             AsksForTheCostOnlyOnceTheDescriptionLineIsFlushedAndGone) {
  // Long enough to live on the heap, so that its release shows in the count.
  const std::string text(200, 'x');
  SpyAnswers answers(text, 12);
  const auto drink = OrderReport<TypeParam>::make(SpyRecipe{answers});
  const CaptureStdout capture;
  std::string seenAtCost;
  std::vector<std::size_t> flushesAtCost;
  std::size_t liveAtCost = 0;
  answers.onCost = [&] {
    liveAtCost = liveAllocations();  // before the copies below
    seenAtCost = capture.buffer().text();
    flushesAtCost = capture.buffer().flushedAt();
  };
  const std::size_t liveBefore = liveAllocations();
  OrderReport<TypeParam>::print(drink);

  const std::string firstLine = "You ordered: " + text + "\n";
  EXPECT_EQ(answers.takeLog(), "DC");
  EXPECT_EQ(seenAtCost, firstLine) << "nothing of the cost line before";
  EXPECT_EQ(flushesAtCost, std::vector<std::size_t>{firstLine.size()});
  EXPECT_EQ(liveAtCost, liveBefore) << "the description text is still held";
  EXPECT_EQ(capture.buffer().text(),
            firstLine + "cost of the drink is: $12\n\n");
}

TYPED_TEST_P(OrderReportTest, LeavesTheStreamFormattingAsItFoundIt) {
  SpyAnswers answers("Plain", 1234);
  const auto drink = OrderReport<TypeParam>::make(SpyRecipe{answers});
  const std::ios_base::fmtflags flags = std::cout.flags();
  const std::streamsize width = std::cout.width();
  const char fill = std::cout.fill();
  const CaptureStdout capture;
  OrderReport<TypeParam>::print(drink);
  EXPECT_EQ(capture.buffer().text(),
            "You ordered: Plain\ncost of the drink is: $1234\n\n");
  EXPECT_EQ(std::cout.flags(), flags);
  EXPECT_EQ(std::cout.width(), width);
  EXPECT_EQ(std::cout.fill(), fill);
}

REGISTER_TYPED_TEST_SUITE_P(
    OrderReportTest, WritesTheTwoLinesAndAnEmptyLineFlushingOnlyTheFirst,
    AsksForTheCostOnlyOnceTheDescriptionLineIsFlushedAndGone,
    LeavesTheStreamFormattingAsItFoundIt);

}  // namespace brewtest
