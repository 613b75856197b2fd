// The programs under test, where the build put them, their expected output
// files, how those files are read and compared, and how a program is linked.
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
  // What the run writes before it allocates anything: nothing can take it.
  std::string writtenBeforeAllocating;
};

// Every program, with its expected files already read.
const std::vector<Program>& programs();

// This process's environment without any variable the allocation hook reads,
// and with the given settings: what a hooked copy is run with, so that no
// such variable this process happens to export reaches it.
std::vector<std::string> hookedEnvironmentWith(
    const std::vector<std::string>& settings);

// Shows a program by its name in test messages and test names.
void PrintTo(const Program& program, std::ostream* out);

// The whole content of a file; throws std::runtime_error if it cannot be read.
std::string readFile(const std::string& path);

// The line numbers (from 1) at which each write ends, one per line, with "+"
// after a number when the write ends inside that line: the flush points, in
// the form of the expected .flushes files.
std::string flushPoints(const std::vector<std::string>& writes);

// How the ELF executable at path is linked, from its program headers:
// "dynamic, interpreter <path>", "static-pie" or "static". Throws
// std::runtime_error if the file is not a 64-bit ELF file.
std::string linkage(const std::string& path);

}  // namespace brewtest
