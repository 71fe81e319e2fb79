// The body the reader shows, bounded by the article: whatever the header and body hold (parts
// by the thousand, header lines by the thousand, any charset), the text shown is at most eight
// bytes for each byte of the body (the widest: a byte of a single-byte charset that decodes to
// a bidirectional mark, written out as "<U+200E>"), and the memory the decoding holds at its
// peak stays within four times the article's size and a megabyte for GMime's own tables.
//
// Input: the header text, a NUL and the body text, both as stored; without a NUL it is all
// body.
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "reader/MimeText.h"

namespace {

// The heap in use, and its peak since the last ResetPeak, from the sanitizer's hooks.
std::atomic<int64_t> live{0};
std::atomic<int64_t> peak{0};

void Allocated(const volatile void* at, size_t size) {
  if (at == nullptr) return;
  const int64_t now = live.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
  int64_t high = peak.load();
  while (now > high && !peak.compare_exchange_weak(high, now)) {
  }
}

void Freed(const volatile void* at) {
  if (at == nullptr) return;
  live.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<void*>(at))));
}

constexpr int64_t kTablesBytes = int64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(Allocated, Freed);
  // GMime's set-up and the converters of the common charsets are made once, before any count.
  for (const char* charset : {"utf-8", "iso-8859-1", "iso-8859-2", "koi8-r", "windows-1252"}) {
    BodyForDisplay(std::string("Content-Type: text/plain; charset=") + charset +
                       "\nContent-Transfer-Encoding: quoted-printable\n",
                   "caf=E9 =C3=A9\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string_view header = cut == std::string_view::npos ? "" : input.substr(0, cut);
  const std::string_view body = cut == std::string_view::npos ? input : input.substr(cut + 1);

  const int64_t before = live.load();
  peak.store(before);
  const size_t shown = BodyForDisplay(header, body).size();
  const int64_t held = peak.load() - before;

  FUZZ_CHECK(shown <= 8 * body.size() + 8);
  FUZZ_CHECK(held <= 4 * static_cast<int64_t>(size) + kTablesBytes);
  return 0;
}
