// Whole-program tests of a normal run: the exact bytes, where they are
// flushed, the exit status and a silent standard error.
#include "programs.h"

#include <gtest/gtest.h>

#include <string>

#include "process.h"

namespace {

using brewtest::Launch;
using brewtest::Output;
using brewtest::Program;

class NormalRunTest : public ::testing::TestWithParam<Program> {};

TEST_P(NormalRunTest, WritesTheTranscriptFlushedLineByLineAsExpected) {
  const Program& program = GetParam();
  const auto outcome = brewtest::run(Launch{.program = program.path});
  ASSERT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.errorOutput, "");
  EXPECT_EQ(outcome.output, program.expectedOutput);
  EXPECT_EQ(brewtest::flushPoints(outcome.writes), program.expectedFlushes)
      << "each line is the line number where one write(2) ended";
}

TEST_P(NormalRunTest, WritesTheSameBytesToAFileAndToAPipe) {
  const Program& program = GetParam();
  for (const Output output : {Output::File, Output::Pipe}) {
    const auto outcome =
        brewtest::run(Launch{.program = program.path, .output = output});
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.errorOutput, "");
    EXPECT_EQ(outcome.output, program.expectedOutput);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, NormalRunTest,
                         ::testing::ValuesIn(brewtest::programs()),
                         [](const auto& test) {
                           return brewtest::programName(test.param);
                         });

}  // namespace
