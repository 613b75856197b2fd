// The tests' failure injection for the counting operator new
// (menu/counting_new.cpp), which counts every allocation: allocations fail
// on request, read once from the environment:
//   BREWTEST_FAIL_AT=k         allocation number k (from 1) fails
//   BREWTEST_FAIL_ALL=1        ... and so does every one after it
//   BREWTEST_ALLOC_REPORT=path at exit, one line per allocation is written
//                              there: how many bytes the program had handed
//                              to standard output when it asked (needs
//                              standard output on a regular file)
// A unit test can also fail allocations in-process (FailingAllocations).
// A failing throwing form throws std::bad_alloc; a nothrow form returns null.
#include "alloc_hook.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "menu/allocations.h"

namespace {

std::size_t failAt = 0;  // 0: nothing fails
bool failAll = false;
bool reporting = false;
bool configured = false;
std::size_t allowedInProcess = 0;
bool failingInProcess = false;

// Standard output's position at each allocation, for the report; kept in a
// fixed array, since the hook cannot allocate through itself.
std::array<long, 4096> outputAtAllocation{};

// The count a variable holds, read straight into std::size_t, whatever its
// width; 0 if the variable is unset or does not start with a count.
std::size_t readCount(const char* name) {
  const char* text = std::getenv(name);
  std::size_t count = 0;
  if (text != nullptr) {
    std::from_chars(text, text + std::strlen(text), count);
  }
  return count;
}

// Writes standard output's position at each allocation where
// BREWTEST_ALLOC_REPORT names, at exit; "overflow" if there were too many.
struct Reporter {
  Reporter() = default;
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;
  ~Reporter() {
    const char* path = std::getenv(brewtest::allocReportVariable);
    if (path == nullptr) {
      return;
    }
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
      return;
    }
    const std::size_t calls = brewtest::allocationCalls();
    if (calls > outputAtAllocation.size()) {
      std::fputs("overflow\n", file);
    } else {
      for (std::size_t i = 0; i < calls; ++i) {
        std::fprintf(file, "%ld\n", outputAtAllocation.at(i));
      }
    }
    std::fclose(file);
  }
};
const Reporter reporter;

}  // namespace

// The allocation just counted, the calls'th: whether it is to fail.
bool brewmenu::allocationFails() noexcept {
  if (!configured) {
    configured = true;
    failAt = readCount(brewtest::failAtVariable);
    failAll = readCount(brewtest::failAllVariable) != 0;
    reporting = std::getenv(brewtest::allocReportVariable) != nullptr;
  }
  const std::size_t calls = brewtest::allocationCalls();
  if (reporting && calls <= outputAtAllocation.size()) {
    outputAtAllocation.at(calls - 1) = std::ftell(stdout);
  }
  if (failingInProcess) {
    if (allowedInProcess == 0) {
      return true;
    }
    --allowedInProcess;
  }
  return failAt != 0 && (calls == failAt || (failAll && calls > failAt));
}

namespace brewtest {

std::size_t liveAllocations() { return brewmenu::liveBlocks(); }

std::size_t allocationCalls() { return brewmenu::allocationsSoFar().count; }

FailingAllocations::FailingAllocations(std::size_t allowed) {
  allowedInProcess = allowed;
  failingInProcess = true;
}

FailingAllocations::~FailingAllocations() { failingInProcess = false; }

}  // namespace brewtest
