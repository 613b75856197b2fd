// Test-only replacement of every global allocation and deallocation function.
//
// It counts each call of operator new (all forms) and can make allocations
// fail on request, read once from the environment:
//   BREWTEST_FAIL_AT=k         allocation number k (from 1) fails
//   BREWTEST_FAIL_ALL=1        ... and so does every one after it
//   BREWTEST_ALLOC_REPORT=path at exit, one line per allocation is written
//                              there: how many bytes the program had handed
//                              to standard output when it asked (needs
//                              standard output on a regular file)
// A unit test can also fail allocations in-process (FailingAllocations).
// A failing throwing form throws std::bad_alloc; a nothrow form returns null.
#include "alloc_hook.h"

#ifdef _WIN32
#include <malloc.h>
#endif

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::size_t calls = 0;
std::size_t live = 0;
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

// Counts one allocation and says whether it is to fail.
bool nextFails() {
  if (!configured) {
    configured = true;
    failAt = readCount(brewtest::failAtVariable);
    failAll = readCount(brewtest::failAllVariable) != 0;
    reporting = std::getenv(brewtest::allocReportVariable) != nullptr;
  }
  if (reporting && calls < outputAtAllocation.size()) {
    outputAtAllocation.at(calls) = std::ftell(stdout);
  }
  ++calls;
  if (failingInProcess) {
    if (allowedInProcess == 0) {
      return true;
    }
    --allowedInProcess;
  }
  return failAt != 0 && (calls == failAt || (failAll && calls > failAt));
}

void* obtain(std::size_t size) noexcept {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) {
    ++live;
  }
  return block;
}

void* obtainAligned(std::size_t size, std::align_val_t alignment) noexcept {
  const auto align = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (size + align - 1) / align * align;
  // The Windows C runtime has no aligned_alloc: its own aligned blocks are
  // given back with _aligned_free, never with free.
#ifdef _WIN32
  void* block = _aligned_malloc(rounded == 0 ? align : rounded, align);
#else
  void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded);
#endif
  if (block != nullptr) {
    ++live;
  }
  return block;
}

void release(void* block) noexcept {
  if (block != nullptr) {
    --live;
    std::free(block);
  }
}

void releaseAligned(void* block) noexcept {
  if (block != nullptr) {
    --live;
#ifdef _WIN32
    _aligned_free(block);
#else
    std::free(block);
#endif
  }
}

void* allocate(std::size_t size) {
  void* block = nextFails() ? nullptr : obtain(size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void* allocate(std::size_t size, std::align_val_t alignment) {
  void* block = nextFails() ? nullptr : obtainAligned(size, alignment);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void* allocateOrNull(std::size_t size) noexcept {
  return nextFails() ? nullptr : obtain(size);
}

void* allocateOrNull(std::size_t size, std::align_val_t alignment) noexcept {
  return nextFails() ? nullptr : obtainAligned(size, alignment);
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

namespace brewtest {

std::size_t liveAllocations() { return live; }

std::size_t allocationCalls() { return calls; }

FailingAllocations::FailingAllocations(std::size_t allowed) {
  allowedInProcess = allowed;
  failingInProcess = true;
}

FailingAllocations::~FailingAllocations() { failingInProcess = false; }

}  // namespace brewtest

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t&) noexcept {
  return allocateOrNull(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return allocateOrNull(size, alignment);
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept {
  release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  releaseAligned(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  releaseAligned(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  releaseAligned(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  releaseAligned(block);
}
void operator delete(void* block, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  releaseAligned(block);
}
void operator delete[](void* block, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  releaseAligned(block);
}
