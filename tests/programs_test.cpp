// Whole-program tests of a normal run: the exact bytes, where they are
// flushed, the exit status and a silent standard error.
#include "programs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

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

INSTANTIATE_TEST_SUITE_P(Programs, NormalRunTest,
                         ::testing::ValuesIn(brewtest::programs()),
                         ::testing::PrintToStringParamName());

// Standard output redirected as a shell user would redirect it.
struct Redirection {
  const char* name;
  Output output;
};

void PrintTo(const Redirection& redirection, std::ostream* out) {
  *out << redirection.name;
}

class RedirectedRunTest
    : public ::testing::TestWithParam<std::tuple<Program, Redirection>> {};

TEST_P(RedirectedRunTest, WritesTheSameBytes) {
  const auto& [program, redirection] = GetParam();
  const auto outcome = brewtest::run(
      Launch{.program = program.path, .output = redirection.output});
  ASSERT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.errorOutput, "");
  EXPECT_EQ(outcome.output, program.expectedOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RedirectedRunTest,
    ::testing::Combine(::testing::ValuesIn(brewtest::programs()),
                       ::testing::Values(Redirection{"File", Output::File},
                                         Redirection{"Pipe", Output::Pipe})),
    [](const auto& test) {
      return std::get<0>(test.param).name + "_" + std::get<1>(test.param).name;
    });

}  // namespace
