// Heap allocations counted, and recorded on request, by the counting
// operator new (counting_new.cpp), which the tests and the page link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace brewmenu {

// Calls of any operator new, and the bytes they asked for.
struct Allocations {
  std::size_t count = 0;
  std::size_t bytes = 0;
};

// Every allocation since the program started, failed ones included.
Allocations allocationsSoFar();

// Blocks obtained and not yet given back.
std::size_t liveBlocks();

// Asked of each allocation, once counted: whether it is to fail. Defined
// once per program: by every_allocation_made.cpp (never), or by a test's
// failure injection.
bool allocationFails() noexcept;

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

// A block recorded: where it starts, its bytes, and what its maker named it.
struct Block {
  std::uintptr_t address;
  std::size_t size;
  std::string_view name;
};

// Starts recording each block allocated, afresh; a block freed while it is
// recorded is forgotten. Stops when `on` is false, keeping what it holds.
void recordBlocks(bool on);

// The blocks recorded and not freed, in order of allocation.
struct Blocks {
  const Block* first;
  std::size_t count;
};
Blocks recordedBlocks();

// While it lives, the blocks recorded are named by its names: the first block
// by the first, and so on, every block past the last name by the last.
class Naming {
 public:
  // Names from an array that outlives it.
  Naming(const std::string_view* names, std::size_t count);
  // Up to `kept` names, kept in it: a braced list's own array is gone once
  // the constructor returns, before any block is allocated.
  Naming(std::initializer_list<std::string_view> names);
  Naming(const Naming&) = delete;
  Naming& operator=(const Naming&) = delete;
  ~Naming();

  static constexpr std::size_t kept = 4;

 private:
  std::array<std::string_view, kept> ownNames{};
  const std::string_view* outerNames;
  std::size_t outerCount;
  std::size_t outerNext;
};

}  // namespace brewmenu
