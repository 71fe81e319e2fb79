// Memory for the large buffers of a thread list build (the group file's copy, the index's
// tables): asks the system for huge pages, which saves most of the page faults of touching
// hundreds of megabytes for the first time. Only a hint; nothing depends on it being taken.
#pragma once

#include <cstddef>
#include <new>

// Hints that [p, p + size) will be used whole; call before first touching it.
void AdviseLargeBuffer(void* p, size_t size);

// Makes every allocation of a megabyte or more a mapping of its own, given back to the system
// when it is freed. Left to itself, the C library serves blocks that size from its heap once one
// has been freed, and a heap that small blocks (a list's rows) were put in since cannot shrink:
// the tables of each thread list built while a big group is fetched would stay behind in it, and
// the next build would take fresh memory beside them. Called once, as the program starts.
void KeepLargeBlocksOutOfTheHeap();

// An allocator for std::vector that gives the hint for large allocations.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = ::operator new(n * sizeof(T));
    AdviseLargeBuffer(p, n * sizeof(T));
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { ::operator delete(p); }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};
