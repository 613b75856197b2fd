// The two programs under test, where the build put them, and their expected
// output files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace brewtest {

struct Program {
  std::string name;
  std::string path;           // the shipped program
  std::string failAllocPath;  // the same program with the allocation hook
  std::string expectedOutput;
  std::string expectedFlushes;
};

// Both programs, with their expected files already read.
const std::vector<Program>& programs();

// For naming parameterised tests after the program.
std::string programName(const Program& program);

// Shows a program by its name in test messages.
void PrintTo(const Program& program, std::ostream* out);

}  // namespace brewtest
