#include "index/AreaPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

// Pages are given back in pieces of this size, and the piece just behind a pass is kept: the
// records and lines a pass is reading may begin a little before where it says it has got to.
constexpr size_t kPiece = size_t{1} << 20;

}  // namespace

AreaPages::AreaPages(const char* area, size_t keepFrom)
    : area_(area),
      keepFrom_(keepFrom),
      page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))),
      nextStep_(2 * kPiece) {}

void AreaPages::Step(size_t pos) {
  if (area_ == nullptr) return;
  if (pos > kPiece) {
    const size_t upTo = pos - kPiece;
    if (upTo > givenBack_) GiveBack(givenBack_, upTo);
    givenBack_ = std::max(givenBack_, upTo);
  }
  nextStep_ = pos + kPiece;
}

void AreaPages::StartPass() {
  if (area_ == nullptr) return;
  // Everything the pass may have read: a record that began before where it last said it was may
  // reach far beyond.
  GiveBack(0, keepFrom_);
  givenBack_ = 0;
  nextStep_ = 2 * kPiece;
}

void AreaPages::GiveBack(size_t from, size_t to) {
  // Whole pages of the mapped part only: the area begins inside the file's first page, and the
  // page that holds the file's end may be the area's own.
  const auto base = reinterpret_cast<uintptr_t>(area_);
  const uintptr_t begin = (base + from + page_ - 1) / page_ * page_;
  const uintptr_t end = (base + std::min(to, keepFrom_)) / page_ * page_;
  if (end <= begin) return;
  // Read-only pages of a private file mapping: giving them back only drops them from this
  // process, and they are read again from the system's cache when needed.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}
