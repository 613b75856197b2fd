// Controls of the tests' failure injection into the counting operator new.
#pragma once

#include <cstddef>

namespace brewtest {

// The environment variables a hooked program reads (see alloc_hook.cpp).
inline constexpr const char* failAtVariable = "BREWTEST_FAIL_AT";
inline constexpr const char* failAllVariable = "BREWTEST_FAIL_ALL";
inline constexpr const char* allocReportVariable = "BREWTEST_ALLOC_REPORT";

// Blocks obtained from the allocation functions and not yet given back.
std::size_t liveAllocations();

// Calls of the allocation functions so far, failed ones included.
std::size_t allocationCalls();

// While it lives, the first `allowed` allocations succeed and every later
// one fails: a throwing form throws std::bad_alloc, a nothrow form returns
// null.
class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t allowed);
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
  ~FailingAllocations();
};

}  // namespace brewtest
