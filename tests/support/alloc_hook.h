// Counters of the test-only allocation hook that replaces global new/delete.
#pragma once

#include <cstddef>

namespace brewtest {

// Allocation functions called since the process started, failed ones included.
std::size_t allocationCalls();

// Blocks obtained from the allocation functions and not yet given back.
std::size_t liveAllocations();

}  // namespace brewtest
