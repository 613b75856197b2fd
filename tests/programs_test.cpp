// Whole-program tests of a run that succeeds: the exact bytes, where they are
// flushed, the exit status and a silent standard error, whatever the output
// is, and whatever arguments, environment and standard input the run gets.
#include "programs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "test_names.h"

namespace {

using brewtest::Input;
using brewtest::Launch;
using brewtest::Output;
using brewtest::Program;

// What a run is given. Unless a case says otherwise: no arguments, this
// process's environment, /dev/null as standard input, and standard output on
// a packet socket, which keeps each write(2) apart.
struct RunCase {
  std::string name{};
  Output output = Output::PacketSocket;
  std::vector<std::string> args{};
  std::vector<std::string> environment = brewtest::inheritedEnvironment();
  Input input = Input::DevNull;
};

void PrintTo(const RunCase& runCase, std::ostream* out) {
  *out << runCase.name;
}

const std::vector<RunCase> runCases{
    {.name = "Plain"},
    // Standard output redirected as a shell user would redirect it.
    {.name = "OutputToFile", .output = Output::File},
    {.name = "OutputToPipe", .output = Output::Pipe},
    // Arguments, environment and standard input are never read: a case of
    // each, which a program that looked at them would fail.
    {.name = "Help", .args = {"--help"}},
    {.name = "BogusLocale",
     .environment =
         brewtest::inheritedEnvironmentWith({"LC_ALL=xx_YY.bogus", "LANG=zz"})},
    {.name = "StdinClosed", .input = Input::Closed},
    {.name = "StdinEndlessPipe", .input = Input::EndlessPipe},
};

class RunTest : public ::testing::TestWithParam<std::tuple<Program, RunCase>> {
};

TEST_P(RunTest, WritesTheTranscriptAndNeverWaits) {
  const auto& [program, runCase] = GetParam();
  const auto outcome =
      brewtest::run(Launch{.program = program.path,
                           .args = runCase.args,
                           .environment = runCase.environment,
                           .input = runCase.input,
                           .output = runCase.output,
                           .outputFileDirectory = ::testing::TempDir(),
                           .timeout = std::chrono::seconds(10)});
  ASSERT_FALSE(outcome.timedOut) << "the program waited";
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.errorOutput, "");
  EXPECT_EQ(outcome.output, program.expectedOutput);
  if (runCase.output == Output::PacketSocket) {
    EXPECT_EQ(brewtest::flushPoints(outcome.writes), program.expectedFlushes)
        << "each line is the line number where one write(2) ended";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RunTest,
    ::testing::Combine(::testing::ValuesIn(brewtest::programs()),
                       ::testing::ValuesIn(runCases)),
    brewtest::ParamName());

}  // namespace
