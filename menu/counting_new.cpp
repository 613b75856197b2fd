// The one replacement of every global operator new and delete, for the
// tests' allocation counts and the page's: each allocation counted, with its
// size, asked whether it is to fail (allocationFails), then served by
// malloc; while asked, each block recorded with its address and the name its
// maker gave it.
#ifdef _WIN32
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "menu/allocations.h"

namespace {

brewmenu::Allocations counted;
std::size_t live = 0;

// The blocks recorded, in memory of malloc's own, so that recording
// allocates nothing through the operators it records.
struct Recorded {
  bool on = false;
  brewmenu::Block* blocks = nullptr;
  std::size_t count = 0;
  std::size_t capacity = 0;
  const std::string_view* names = nullptr;
  std::size_t nameCount = 0;
  std::size_t nextName = 0;
};

Recorded recorded;

void record(void* block, std::size_t size) noexcept {
  if (!recorded.on || block == nullptr) {
    return;
  }
  if (recorded.count == recorded.capacity) {
    const std::size_t capacity =
        recorded.capacity == 0 ? 64 : 2 * recorded.capacity;
    auto* grown = static_cast<brewmenu::Block*>(
        std::malloc(capacity * sizeof(brewmenu::Block)));
    if (grown == nullptr) {
      return;  // unrecorded: the view then lacks it, and nothing else does
    }
    if (recorded.count > 0) {
      std::memcpy(grown, recorded.blocks,
                  recorded.count * sizeof(brewmenu::Block));
    }
    std::free(recorded.blocks);
    recorded.blocks = grown;
    recorded.capacity = capacity;
  }
  std::string_view name;
  if (recorded.nameCount > 0) {
    name = recorded.names[recorded.nextName < recorded.nameCount
                              ? recorded.nextName
                              : recorded.nameCount - 1];
    ++recorded.nextName;
  }
  recorded.blocks[recorded.count++] = {reinterpret_cast<std::uintptr_t>(block),
                                       size, name};
}

void forget(void* block) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  for (std::size_t i = recorded.count; i > 0; --i) {
    if (recorded.blocks[i - 1].address == address) {
      for (std::size_t j = i; j < recorded.count; ++j) {
        recorded.blocks[j - 1] = recorded.blocks[j];
      }
      --recorded.count;
      return;
    }
  }
}

// Counts one allocation of `size` bytes; whether it is to fail.
bool counts(std::size_t size) noexcept {
  ++counted.count;
  counted.bytes += size;
  return brewmenu::allocationFails();
}

void* obtain(std::size_t size) noexcept {
  if (counts(size)) {
    return nullptr;
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) {
    ++live;
    record(block, size);
  }
  return block;
}

void* obtainAligned(std::size_t size, std::align_val_t alignment) noexcept {
  if (counts(size)) {
    return nullptr;
  }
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
    record(block, size);
  }
  return block;
}

void release(void* block) noexcept {
  if (block == nullptr) {
    return;
  }
  --live;
  if (recorded.count > 0) {
    forget(block);
  }
  std::free(block);
}

void releaseAligned(void* block) noexcept {
  if (block == nullptr) {
    return;
  }
  --live;
  if (recorded.count > 0) {
    forget(block);
  }
#ifdef _WIN32
  _aligned_free(block);
#else
  std::free(block);
#endif
}

// A throwing form that cannot obtain the memory throws std::bad_alloc where
// exceptions are on, and ends the program where they are not.
void* orThrow(void* block) {
  if (block == nullptr) {
#if __cpp_exceptions
    throw std::bad_alloc();
#else
    std::abort();
#endif
  }
  return block;
}

}  // namespace

brewmenu::Allocations brewmenu::allocationsSoFar() { return counted; }

std::size_t brewmenu::liveBlocks() { return live; }

void brewmenu::recordBlocks(bool on) {
  if (on) {
    recorded.count = 0;
    // Room for a drink's blocks taken before it is built, so that the
    // record's own block does not sit between them.
    if (recorded.capacity == 0) {
      constexpr std::size_t room = 64;
      recorded.blocks = static_cast<brewmenu::Block*>(
          std::malloc(room * sizeof(brewmenu::Block)));
      recorded.capacity = recorded.blocks == nullptr ? 0 : room;
    }
  }
  recorded.on = on;
}

brewmenu::Blocks brewmenu::recordedBlocks() {
  return {recorded.blocks, recorded.count};
}

brewmenu::Naming::Naming(const std::string_view* names, std::size_t count)
    : outerNames(recorded.names),
      outerCount(recorded.nameCount),
      outerNext(recorded.nextName) {
  recorded.names = names;
  recorded.nameCount = count;
  recorded.nextName = 0;
}

brewmenu::Naming::Naming(std::initializer_list<std::string_view> names)
    : outerNames(recorded.names),
      outerCount(recorded.nameCount),
      outerNext(recorded.nextName) {
  const std::size_t count = std::min(names.size(), kept);
  std::copy_n(names.begin(), count, ownNames.begin());
  recorded.names = ownNames.data();
  recorded.nameCount = count;
  recorded.nextName = 0;
}

brewmenu::Naming::~Naming() {
  recorded.names = outerNames;
  recorded.nameCount = outerCount;
  recorded.nextName = outerNext;
}

void* operator new(std::size_t size) { return orThrow(obtain(size)); }
void* operator new[](std::size_t size) { return orThrow(obtain(size)); }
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
