// Whole-program tests under faults: every allocation failed in turn, and
// standard output that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "alloc_hook.h"
#include "child_process.h"
#include "programs.h"
#include "test_names.h"

namespace {

using brewtest::ErrorOutput;
using brewtest::Launch;
using brewtest::Outcome;
using brewtest::Output;
using brewtest::Program;

// ---- Allocation failures -------------------------------------------------

// NAME=value, for the hook's variables.
std::string setting(const char* name, const std::string& value) {
  return std::string(name) + "=" + value;
}

// Runs the allocation-hooked copy of a program with the given settings of
// the hook's variables, and none of its own.
Outcome runWithAllocations(const Program& program,
                           const std::vector<std::string>& settings,
                           ErrorOutput errorOutput = ErrorOutput::Pipe) {
  return brewtest::run(
      Launch{.program = program.failAllocPath,
             .environment = brewtest::hookedEnvironmentWith(settings),
             .errorOutput = errorOutput});
}

// For each allocation of a normal run, how many bytes of the transcript the
// program had written when it asked, as the hook reports it.
std::vector<std::size_t> transcriptAtEachAllocation(const Program& program) {
  std::string path = ::testing::TempDir() + "brewtest-allocs-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    ADD_FAILURE() << "cannot make a temporary file in " << ::testing::TempDir();
    return {};
  }
  ::close(fd);
  const auto outcome =
      brewtest::run(Launch{.program = program.failAllocPath,
                           .environment = brewtest::hookedEnvironmentWith(
                               {setting(brewtest::allocReportVariable, path)}),
                           .output = Output::File,
                           .outputFileDirectory = ::testing::TempDir()});
  std::istringstream report(brewtest::readFile(path));
  ::unlink(path.c_str());
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.output, program.expectedOutput);
  std::vector<std::size_t> written;
  for (std::string line; std::getline(report, line);) {
    if (line == "overflow") {
      ADD_FAILURE() << "too many allocations for the hook's report";
      return {};
    }
    written.push_back(std::stoul(line));
  }
  return written;
}

class AllocationSweepTest : public ::testing::TestWithParam<Program> {};

// A failure at allocation k delivers exactly what the run had written before
// it, whether k fails alone or every allocation from k on fails, and says why
// the run stopped after that output, even where both streams share one pipe.
TEST_P(AllocationSweepTest, EveryFailingAllocationEndsTheRunCleanly) {
  const Program& program = GetParam();
  const std::vector<std::size_t> written = transcriptAtEachAllocation(program);
  ASSERT_FALSE(written.empty());
  ASSERT_EQ(transcriptAtEachAllocation(program), written)
      << "the allocations are not the same from run to run";
  std::cout << program.name << ": " << written.size()
            << " allocations, each failed alone and from there on\n";

  const std::string message = program.name + ": memory exhausted\n";
  std::size_t previous = 0;
  for (std::size_t k = 1; k <= written.size(); ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    const std::string delivered =
        program.expectedOutput.substr(0, written.at(k - 1));
    const std::vector<std::string> alone{
        setting(brewtest::failAtVariable, std::to_string(k))};
    std::vector<std::string> fromHereOn = alone;
    fromHereOn.push_back(setting(brewtest::failAllVariable, "1"));
    for (const auto& settings : {alone, fromHereOn}) {
      SCOPED_TRACE(settings.size() == 1 ? "alone" : "and every later one");
      const auto outcome = runWithAllocations(program, settings);
      ASSERT_FALSE(outcome.timedOut);
      EXPECT_EQ(outcome.signal, std::nullopt) << "ended by a signal";
      EXPECT_EQ(outcome.exitStatus, 1);
      EXPECT_EQ(outcome.errorOutput, message);
      EXPECT_EQ(outcome.output, delivered);
      EXPECT_TRUE(outcome.output.starts_with(program.writtenBeforeAllocating))
          << "written before the first allocation, yet missing";
      EXPECT_GE(outcome.output.size(), previous) << "less than for k - 1";
      previous = outcome.output.size();
    }
    // As at a terminal, 2>&1: the message follows every delivered byte.
    const auto together =
        runWithAllocations(program, alone, ErrorOutput::SameAsOutput);
    EXPECT_EQ(together.exitStatus, 1);
    EXPECT_EQ(together.output, delivered + message);
  }

  // One past the last allocation, nothing fails: the normal run.
  const auto outcome = runWithAllocations(
      program,
      {setting(brewtest::failAtVariable, std::to_string(written.size() + 1))});
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.errorOutput, "");
  EXPECT_EQ(outcome.output, program.expectedOutput);
}

INSTANTIATE_TEST_SUITE_P(Programs, AllocationSweepTest,
                         ::testing::ValuesIn(brewtest::programs()),
                         brewtest::ParamName());

class HookedCopyTest : public ::testing::TestWithParam<Program> {};

// The sweep runs the hooked copy in place of the program: under BREW_STATIC
// both are static, or the sweep tests a program that is never shipped.
TEST_P(HookedCopyTest, IsLinkedAsItsProgramIs) {
  const Program& program = GetParam();
  EXPECT_EQ(brewtest::linkage(program.failAllocPath),
            brewtest::linkage(program.path))
      << program.failAllocPath << " against " << program.path;
}

INSTANTIATE_TEST_SUITE_P(Programs, HookedCopyTest,
                         ::testing::ValuesIn(brewtest::programs()),
                         brewtest::ParamName());

// ---- Output faults -------------------------------------------------------

// A standard output that cannot take the transcript, and how the run ends.
struct OutputFault {
  const char* name;
  Output output;
  ErrorOutput errorOutput;
  bool ignoreSigpipe;
  std::optional<int> signal;      // the signal that ends the run, if any
  std::optional<int> exitStatus;  // the exit status, if it exits
  const char* message;  // standard error after the program's name, or nullptr
};

const std::vector<OutputFault> outputFaults{
    {"DevFull", Output::DevFull, ErrorOutput::Pipe, false, std::nullopt, 1,
     ": write error\n"},
    {"DevFullWithoutStderr", Output::DevFull, ErrorOutput::Closed, false,
     std::nullopt, 1, nullptr},
    {"BrokenPipe", Output::BrokenPipe, ErrorOutput::Pipe, false, SIGPIPE,
     std::nullopt, nullptr},
    {"BrokenPipeSigpipeIgnored", Output::BrokenPipe, ErrorOutput::Pipe, true,
     std::nullopt, 1, ": write error\n"},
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
  EXPECT_EQ(outcome.signal, fault.signal);
  EXPECT_EQ(outcome.exitStatus, fault.exitStatus);
  EXPECT_EQ(outcome.errorOutput,
            fault.message == nullptr ? "" : program.name + fault.message);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OutputFaultTest,
    ::testing::Combine(::testing::ValuesIn(brewtest::programs()),
                       ::testing::ValuesIn(outputFaults)),
    brewtest::ParamName());

}  // namespace
