// Tests of the child-process runner's environments: a child sees each
// setting it is given, once, whatever this process exports; a hooked copy
// gets none of the hook's variables but those given.
#include "child_process.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "alloc_hook.h"
#include "exported_variable.h"
#include "programs.h"

namespace {

using brewtest::ExportedVariable;
using brewtest::Launch;
using brewtest::Output;

// Every value of name in an environment, in order.
std::vector<std::string> valuesOf(const std::vector<std::string>& environment,
                                  const std::string& name) {
  std::vector<std::string> values;
  for (const std::string& entry : environment) {
    if (entry.starts_with(name + "=")) {
      values.push_back(entry.substr(name.size() + 1));
    }
  }
  return values;
}

// The environment a child started with it sees, as env(1) prints it.
std::vector<std::string> seenByAChild(
    const std::vector<std::string>& environment) {
  const auto outcome = brewtest::run(Launch{.program = "/usr/bin/env",
                                            .environment = environment,
                                            .output = Output::Pipe});
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.errorOutput, "");
  std::vector<std::string> seen;
  std::istringstream lines(outcome.output);
  for (std::string line; std::getline(lines, line);) {
    seen.push_back(line);
  }
  return seen;
}

TEST(ChildEnvironment, HasEachGivenSettingOnceWhateverThisProcessExports) {
  const ExportedVariable locale("LC_ALL", "C.UTF-8");
  const ExportedVariable failAt("BREWTEST_FAIL_AT", "3");
  const ExportedVariable kept("BREWTEST_KEPT", "kept");
  const std::vector<std::string> seen =
      seenByAChild(brewtest::inheritedEnvironmentWith(
          {"LC_ALL=xx_YY.bogus", "BREWTEST_FAIL_AT=7", "BREWTEST_ADDED=new"}));
  EXPECT_EQ(valuesOf(seen, "LC_ALL"), std::vector<std::string>{"xx_YY.bogus"});
  EXPECT_EQ(valuesOf(seen, "BREWTEST_FAIL_AT"), std::vector<std::string>{"7"});
  EXPECT_EQ(valuesOf(seen, "BREWTEST_ADDED"), std::vector<std::string>{"new"});
  EXPECT_EQ(valuesOf(seen, "BREWTEST_KEPT"), std::vector<std::string>{"kept"})
      << "an exported variable that is not given is inherited";
}

TEST(EnvironmentWith, ReplacesEveryEntryOfTheNameOnly) {
  EXPECT_EQ(brewtest::environmentWith({"A=1", "AB=2", "A=3", "B=A=4", "A"},
                                      {"A=5", "B=", "A=6"}),
            (std::vector<std::string>{"AB=2", "A", "B=", "A=6"}));
  EXPECT_THROW(static_cast<void>(brewtest::environmentWith({}, {"A"})),
               std::invalid_argument);
}

TEST(EnvironmentWithout, RemovesEveryEntryOfTheNamesOnly) {
  EXPECT_EQ(brewtest::environmentWithout({"A=1", "AB=2", "A=", "B=3", "C=A=4"},
                                         {"A", "B"}),
            (std::vector<std::string>{"AB=2", "C=A=4"}));
}

// Each run of the allocation sweep fails the allocations it names, and no
// others, whatever hook settings this process exports.
TEST(HookedEnvironmentWith, HasOnlyTheGivenHookSettings) {
  const ExportedVariable failAt(brewtest::failAtVariable, "1");
  const ExportedVariable failAll(brewtest::failAllVariable, "1");
  const ExportedVariable report(brewtest::allocReportVariable, "stray");
  const ExportedVariable kept("BREWTEST_KEPT", "kept");
  const std::vector<std::string> environment = brewtest::hookedEnvironmentWith(
      {std::string(brewtest::failAtVariable) + "=7"});
  EXPECT_EQ(valuesOf(environment, brewtest::failAtVariable),
            std::vector<std::string>{"7"});
  EXPECT_EQ(valuesOf(environment, brewtest::failAllVariable),
            std::vector<std::string>{});
  EXPECT_EQ(valuesOf(environment, brewtest::allocReportVariable),
            std::vector<std::string>{});
  EXPECT_EQ(valuesOf(environment, "BREWTEST_KEPT"),
            std::vector<std::string>{"kept"});
}

}  // namespace
