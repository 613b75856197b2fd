// Whole-program tests under faults: every allocation failed in turn, standard
// output that cannot be written, and arguments, environment and standard
// input that must change nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "process.h"
#include "programs.h"

namespace {

using brewtest::ErrorOutput;
using brewtest::Input;
using brewtest::Launch;
using brewtest::Outcome;
using brewtest::Output;
using brewtest::Program;

// ---- Allocation failures -------------------------------------------------

// Runs the allocation-hooked copy of a program, with failure settings.
Outcome runWithAllocations(
    const Program& program,
    std::vector<std::pair<std::string, std::string>> settings) {
  return brewtest::run(Launch{.program = program.failAllocPath,
                              .extraEnvironment = std::move(settings)});
}

// The number of allocations of one normal run, as the hook reports it.
std::size_t countAllocations(const Program& program) {
  std::string path = "/tmp/brewtest-allocs-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    ADD_FAILURE() << "cannot make a temporary file";
    return 0;
  }
  ::close(fd);
  const auto outcome =
      runWithAllocations(program, {{"BREWTEST_ALLOC_REPORT", path}});
  const std::string report = brewtest::readFile(path);
  ::unlink(path.c_str());
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output, program.expectedOutput);
  return std::stoul(report);
}

class AllocationSweepTest : public ::testing::TestWithParam<Program> {};

TEST_P(AllocationSweepTest, EveryFailingAllocationEndsTheRunCleanly) {
  const Program& program = GetParam();
  const std::size_t count = countAllocations(program);
  ASSERT_GT(count, 0U);
  ASSERT_EQ(countAllocations(program), count) << "the count is not stable";
  std::cout << program.name << ": " << count << " allocations, each failed "
            << "once and from there on\n";

  const std::string message = program.name + ": memory exhausted\n";
  for (std::size_t k = 1; k <= count; ++k) {
    for (const bool persistent : {false, true}) {
      SCOPED_TRACE("allocation " + std::to_string(k) +
                   (persistent ? " and every later one" : " alone"));
      const auto outcome = runWithAllocations(
          program, {{"BREWTEST_FAIL_AT", std::to_string(k)},
                    {"BREWTEST_FAIL_ALL", persistent ? "1" : "0"}});
      ASSERT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.signal, std::nullopt) << "ended by a signal";
      EXPECT_EQ(outcome.exitStatus, 1);
      EXPECT_EQ(outcome.errorOutput, message);
      EXPECT_EQ(program.expectedOutput.substr(0, outcome.output.size()),
                outcome.output)
          << "not a prefix of the transcript";
    }
  }

  // One past the last allocation, nothing fails: the normal run.
  const auto outcome = runWithAllocations(
      program, {{"BREWTEST_FAIL_AT", std::to_string(count + 1)}});
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.errorOutput, "");
  EXPECT_EQ(outcome.output, program.expectedOutput);
}

INSTANTIATE_TEST_SUITE_P(Programs, AllocationSweepTest,
                         ::testing::ValuesIn(brewtest::programs()),
                         [](const auto& test) {
                           return brewtest::programName(test.param);
                         });

// ---- Output faults -------------------------------------------------------

struct OutputFault {
  const char* name;
  Output output;
  ErrorOutput errorOutput;
  bool ignoreSigpipe;
  bool killedBySigpipe;  // otherwise: exit 1, with the message if it can
};

const std::vector<OutputFault> outputFaults{
    {"DevFull", Output::DevFull, ErrorOutput::Pipe, false, false},
    {"Closed", Output::Closed, ErrorOutput::Pipe, false, false},
    {"ReadOnly", Output::ReadOnly, ErrorOutput::Pipe, false, false},
    {"DevFullWithoutStderr", Output::DevFull, ErrorOutput::Closed, false,
     false},
    {"BrokenPipe", Output::BrokenPipe, ErrorOutput::Pipe, false, true},
    {"BrokenPipeSigpipeIgnored", Output::BrokenPipe, ErrorOutput::Pipe, true,
     false},
};

void PrintTo(const OutputFault& fault, std::ostream* out) {
  *out << fault.name;
}

class OutputFaultTest
    : public ::testing::TestWithParam<std::tuple<Program, OutputFault>> {};

TEST_P(OutputFaultTest, IsReportedAndFailsTheRun) {
  const auto& [program, fault] = GetParam();
  const auto outcome =
      brewtest::run(Launch{.program = program.path,
                           .output = fault.output,
                           .errorOutput = fault.errorOutput,
                           .ignoreSigpipe = fault.ignoreSigpipe});
  ASSERT_FALSE(outcome.timedOut);
  if (fault.killedBySigpipe) {
    EXPECT_EQ(outcome.signal, SIGPIPE);
    EXPECT_EQ(outcome.exitStatus, std::nullopt);
    return;
  }
  EXPECT_EQ(outcome.signal, std::nullopt);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.errorOutput, fault.errorOutput == ErrorOutput::Pipe
                                     ? program.name + ": write error\n"
                                     : "");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OutputFaultTest,
    ::testing::Combine(::testing::ValuesIn(brewtest::programs()),
                       ::testing::ValuesIn(outputFaults)),
    [](const auto& test) {
      return std::get<0>(test.param).name + "_" + std::get<1>(test.param).name;
    });

// ---- Input independence --------------------------------------------------

struct InputCase {
  std::string name{};
  std::vector<std::string> args{};
  std::optional<std::vector<std::string>> environment{};
  std::vector<std::pair<std::string, std::string>> extraEnvironment{};
  Input input = Input::DevNull;
};

std::vector<std::string> manyArguments() {
  std::vector<std::string> args;
  for (int i = 0; i < 10000; ++i) {
    args.push_back("arg" + std::to_string(i));
  }
  return args;
}

// Standard input is /dev/null unless a case says otherwise.
const std::vector<InputCase> inputCases{
    {.name = "NoArgumentsStdinDevNull"},
    {.name = "Help", .args = {"--help"}},
    {.name = "EmptyArguments", .args = {"", ""}},
    {.name = "NotUtf8", .args = {"\xff\xfe", "caf\xc3", "\x80"}},
    {.name = "HundredThousandCharacters", .args = {std::string(100000, 'a')}},
    {.name = "TenThousandArguments", .args = manyArguments()},
    {.name = "EmptyEnvironment", .environment = std::vector<std::string>{}},
    {.name = "BogusLocale",
     .extraEnvironment = {{"LC_ALL", "xx_YY.bogus"}, {"LANG", "zz"}}},
    {.name = "StdinClosed", .input = Input::Closed},
    {.name = "StdinEndlessPipe", .input = Input::EndlessPipe},
};

void PrintTo(const InputCase& inputCase, std::ostream* out) {
  *out << inputCase.name;
}

class InputIndependenceTest
    : public ::testing::TestWithParam<std::tuple<Program, InputCase>> {};

TEST_P(InputIndependenceTest, ChangesNothingAndNeverWaits) {
  const auto& [program, inputCase] = GetParam();
  const auto outcome =
      brewtest::run(Launch{.program = program.path,
                           .args = inputCase.args,
                           .environment = inputCase.environment,
                           .extraEnvironment = inputCase.extraEnvironment,
                           .input = inputCase.input,
                           .timeout = std::chrono::seconds(10)});
  ASSERT_FALSE(outcome.timedOut) << "the program waited";
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.errorOutput, "");
  EXPECT_EQ(outcome.output, program.expectedOutput);
  EXPECT_EQ(brewtest::flushPoints(outcome.writes), program.expectedFlushes);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, InputIndependenceTest,
    ::testing::Combine(::testing::ValuesIn(brewtest::programs()),
                       ::testing::ValuesIn(inputCases)),
    [](const auto& test) {
      return std::get<0>(test.param).name + "_" + std::get<1>(test.param).name;
    });

}  // namespace
