// A group file's record area, whatever it holds, scanned for its read flags in pieces (the first
// input byte gives the piece size): the same whole records and unread flags as a plain walk over
// the whole area, and marking changes exactly the unread flags of whole records to "0", whether
// in the piece scanned or, for a record ended only later, through the late flags.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "index/ReadFlagScanner.h"
#include "tests/support/PlainFlags.h"

namespace {

constexpr uint64_t kAt = 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = std::max<size_t>(1, data[0]) * 7;
  const std::string_view area(reinterpret_cast<const char*>(data) + 1, size - 1);
  const PlainFlags plain = PlainFlagWalk(area);

  ReadFlagScanner counter(kAt);
  ReadFlagScanner marker(kAt);
  std::string marked(area);
  std::string written(area);
  for (size_t at = 0; at < area.size(); at += piece) {
    const size_t n = std::min(piece, area.size() - at);
    counter.Count(area.data() + at, n);
    marker.MarkRead(marked.data() + at, n);
    FUZZ_CHECK(marker.ChangedFrom() <= marker.ChangedTo() && marker.ChangedTo() <= n);
    for (size_t i = marker.ChangedFrom(); i < marker.ChangedTo(); ++i) {
      written[at + i] = marked[at + i];
    }
    for (uint64_t flag : marker.TakeLateFlags()) {
      FUZZ_CHECK(flag >= kAt && flag - kAt < at);
      written[flag - kAt] = '0';
    }
  }
  FUZZ_CHECK(counter.Records() == plain.records);
  FUZZ_CHECK(counter.Unread() == plain.unread);
  FUZZ_CHECK(marker.Unread() == plain.unread);
  FUZZ_CHECK(written == plain.marked);
  return 0;
}
