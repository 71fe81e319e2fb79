/*
 * Passes memory hints for large blocks to the C library and the kernel.
 */
#include "threads/LargeAllocation.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr int kOwnMappingBytes = 1 << 20;
}  // namespace

void KeepLargeBlocksOutOfTheHeap() { mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes); }

void AdviseLargeBuffer(void* p, size_t size) {
#ifdef MADV_HUGEPAGE
  // Rounds inward to whole 2 MiB pages: a buffer from 1 to 5 MiB gives 2 to 4.
  uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(p) + size) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)size;
#endif
}
