// Tests of the order report: its two lines, its flush and the order of its
// requests.
#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include "alloc_hook.h"
#include "brewstack/beverage.h"
#include "brewstack/condiments.h"
#include "brewstack/order.h"
#include "recording_buffer.h"
#include "spy_beverage.h"

namespace {

using brewtest::CaptureStdout;
using brewtest::SpyBeverage;

TEST(PrintOrder, WritesTheTwoLinesAndAnEmptyLineFlushingOnlyTheFirst) {
  Espresso espresso;
  MilkDecorator milk(&espresso);
  const CaptureStdout capture;
  printOrder(&milk);
  const std::string firstLine = "You ordered: Shot of espresso, with milk\n";
  EXPECT_EQ(capture.buffer().text(),
            firstLine + "cost of the drink is: $5\n\n");
  EXPECT_EQ(capture.buffer().flushedAt(),
            std::vector<std::size_t>{firstLine.size()});
}

TEST(PrintOrder, AsksForTheCostOnlyOnceTheDescriptionLineIsFlushedAndGone) {
  // Long enough to live on the heap, so that its release shows in the count.
  const std::string text(200, 'x');
  SpyBeverage spy(text, 12);
  const CaptureStdout capture;
  std::string seenAtCost;
  std::vector<std::size_t> flushesAtCost;
  std::size_t liveAtCost = 0;
  spy.onCost = [&] {
    liveAtCost = brewtest::liveAllocations();  // before the copies below
    seenAtCost = capture.buffer().text();
    flushesAtCost = capture.buffer().flushedAt();
  };
  const std::size_t liveBefore = brewtest::liveAllocations();
  printOrder(&spy);

  const std::string firstLine = "You ordered: " + text + "\n";
  EXPECT_EQ(spy.takeLog(), "DC");
  EXPECT_EQ(seenAtCost, firstLine) << "nothing of the cost line before";
  EXPECT_EQ(flushesAtCost, std::vector<std::size_t>{firstLine.size()});
  EXPECT_EQ(liveAtCost, liveBefore) << "the description text is still held";
  EXPECT_EQ(capture.buffer().text(),
            firstLine + "cost of the drink is: $12\n\n");
}

TEST(PrintOrder, LeavesTheStreamFormattingAsItFoundIt) {
  SpyBeverage spy("Plain", 1234);
  const std::ios_base::fmtflags flags = std::cout.flags();
  const std::streamsize width = std::cout.width();
  const char fill = std::cout.fill();
  const CaptureStdout capture;
  printOrder(&spy);
  EXPECT_EQ(capture.buffer().text(),
            "You ordered: Plain\ncost of the drink is: $1234\n\n");
  EXPECT_EQ(std::cout.flags(), flags);
  EXPECT_EQ(std::cout.width(), width);
  EXPECT_EQ(std::cout.fill(), fill);
}

}  // namespace
