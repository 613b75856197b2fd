// Where the build put the programs, their expected output files, and how a
// program is linked.
#include "programs.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "alloc_hook.h"
#include "child_process.h"

namespace brewtest {

namespace {

// A design's program, its expected files read; what it writes before it
// allocates anything is the first linesBeforeAllocating lines of its
// transcript.
Program program(const char* name, const char* path, const char* failAllocPath,
                const std::string& transcript,
                std::size_t linesBeforeAllocating) {
  const std::string stem = EXPECTED_DIR "/" + transcript;
  std::string output = readFile(stem + ".stdout");
  // A byte offset just past the last newline found. For "ab\ncd\n" and one line, find gives 2 and
  // the increment makes it 3, so the prefix is "ab\n"; for zero lines it is empty.
  std::size_t unallocated = 0;
  for (std::size_t line = 0; line < linesBeforeAllocating; ++line) {
    unallocated = output.find('\n', unallocated);
    if (unallocated == std::string::npos) {
      throw std::runtime_error(stem + ".stdout has fewer lines than " +
                               std::to_string(linesBeforeAllocating));
    }
    ++unallocated;
  }
  // Copied before output is moved into the result below.
  std::string before = output.substr(0, unallocated);
  return Program{name,
                 path,
                 failAllocPath,
                 std::move(output),
                 readFile(stem + ".flushes"),
                 std::move(before)};
}

}  // namespace

const std::vector<Program>& programs() {
  // One BREW_PROGRAM line per design, written by configure from the facts
  // each design's CMakeLists.txt gives brew_program.
#define BREW_PROGRAM(name, path, failAllocPath, transcript, \
                     linesBeforeAllocating)                 \
  program(name, path, failAllocPath, transcript, linesBeforeAllocating),
  // Built on the first call and shared by later ones, so the expected files are read once. If
  // reading throws, the next call tries again.
  static const std::vector<Program> all{
#include "programs.inc"
  };
#undef BREW_PROGRAM
  return all;
}

std::vector<std::string> hookedEnvironmentWith(
    const std::vector<std::string>& settings) {
  // The hook's variables are removed before the settings go in; the other way round, the given
  // ones would be lost too.
  return environmentWith(environmentWithout(inheritedEnvironment(),
                                            {failAtVariable, failAllVariable,
                                             allocReportVariable}),
                         settings);
}

// GoogleTest finds this overload through the argument's namespace and uses it to print a Program
// in messages.
void PrintTo(const Program& program, std::ostream* out) {
  *out << program.name;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream content;
  // An empty file inserts nothing and sets failbit on content, yet str() still returns the empty
  // string.
  content << file.rdbuf();
  return content.str();
}

std::string flushPoints(const std::vector<std::string>& writes) {
  std::string points;
  std::size_t line = 0;
  for (const std::string& write : writes) {
    for (const char c : write) {
      line += c == '\n' ? 1 : 0;
    }
    const bool midLine = !write.empty() && write.back() != '\n';
    points += std::to_string(midLine ? line + 1 : line);
    points += midLine ? "+\n" : "\n";
  }
  return points;
}

// Decides from the program headers: an interpreter segment means dynamic, a dynamic section
// without one means static-pie, and neither means static.
std::string linkage(const std::string& path) {
  const std::string file = readFile(path);
  Elf64_Ehdr header{};
  // The size test comes first, so the magic and class bytes are known to be there when they are
  // read.
  if (file.size() < sizeof header ||
      file.compare(0, SELFMAG, ELFMAG, SELFMAG) != 0 ||
      file.at(EI_CLASS) != ELFCLASS64) {
    throw std::runtime_error(path + " is not a 64-bit ELF file");
  }
  std::memcpy(&header, file.data(), sizeof header);
  bool dynamicSection = false;
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    // Entries are spaced by the size the header states: with offset 64 and entry size 56, entry 2
    // starts at 176.
    const std::size_t at = header.e_phoff + i * header.e_phentsize;
    Elf64_Phdr segment{};
    if (at + sizeof segment > file.size()) {
      throw std::runtime_error(path + ": program headers cut short");
    }
    // Copied out because the string's bytes need not be aligned for the struct.
    std::memcpy(&segment, file.data() + at, sizeof segment);
    if (segment.p_type == PT_INTERP) {
      // The interpreter's path, null-terminated within its segment.
      const std::string interpreter =
          file.substr(segment.p_offset, segment.p_filesz);
      return "dynamic, interpreter " + std::string(interpreter.c_str());
    }
    // Only noted, not returned, because an interpreter segment may still follow and takes
    // precedence.
    dynamicSection = dynamicSection || segment.p_type == PT_DYNAMIC;
  }
  return dynamicSection ? "static-pie" : "static";
}

}  // namespace brewtest
