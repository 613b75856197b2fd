// Heap allocations counted by the module's own operator new.
#pragma once

#include <cstddef>

namespace brewweb {

// Calls of any operator new, and the bytes they asked for.
struct Allocations {
  std::size_t count = 0;
  std::size_t bytes = 0;
};

// Every allocation since the module started.
Allocations allocationsSoFar();

// Counts the allocations made from its construction to each call of
// `sinceStart`.
class AllocationCount {
 public:
  AllocationCount() : start(allocationsSoFar()) {}

  [[nodiscard]] Allocations sinceStart() const {
    const Allocations now = allocationsSoFar();
    return {now.count - start.count, now.bytes - start.bytes};
  }

 private:
  Allocations start;
};

}  // namespace brewweb
