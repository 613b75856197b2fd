// The module's replacement of every global operator new and delete: each
// allocation counted, with its size, then served by malloc.
#include <cstdlib>
#include <new>

#include "allocations.h"

namespace {

// Routes the global new forms through obtain or obtainAligned, which add to this one running total
// and then ask the C heap for the block. The throwing forms pass the result through orThrow, while
// the nothrow forms hand a null back. Deleting subtracts nothing, so the totals are of requests
// made, not of memory in use, and AllocationCount can take the difference of two readings. It
// starts at zero before any constructor runs, so allocations made during static initialization are
// counted too.
brewweb::Allocations counted;

void* obtain(std::size_t size) noexcept {
  ++counted.count;
  counted.bytes += size;
  // malloc may answer a request for 0 bytes with null, which orThrow would take for a failure, so
  // one byte is asked for instead.
  return std::malloc(size == 0 ? 1 : size);
}

void* obtainAligned(std::size_t size, std::align_val_t alignment) noexcept {
  ++counted.count;
  counted.bytes += size;
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc is given a multiple of the alignment: 20 bytes aligned to 16 become (20 + 15) /
  // 16 * 16 = 32. The count above still adds the 20 asked for.
  const std::size_t rounded = (size + align - 1) / align * align;
  return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

// A throwing form that cannot obtain the memory throws std::bad_alloc.
void* orThrow(void* block) {
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

}  // namespace

// Returns a copy, so a reading kept as a starting point stays put while the total grows.
brewweb::Allocations brewweb::allocationsSoFar() { return counted; }

void* operator new(std::size_t size) { return orThrow(obtain(size)); }
void* operator new[](std::size_t size) { return orThrow(obtain(size)); }
// Skips orThrow: an exception leaving a noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return obtain(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return obtain(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return orThrow(obtainAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return orThrow(obtainAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t&) noexcept {
  return obtainAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return obtainAligned(size, alignment);
}

// malloc's and aligned_alloc's blocks alike go back through free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
// The size is not needed, since free finds the block from its pointer alone.
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  std::free(block);
}
