// A group file, whatever it holds, got ready for a fetch by the store: a file without a stamp
// line is left as it was; otherwise only read-flag bytes change (to "0"), the file is cut at most
// to its last whole record, the Message-IDs named are those of its newest whole records, the
// Message-IDs read for a fetch that goes over articles again are those of all its whole records,
// and records appended afterwards start a record of their own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <set>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "index/GroupFile.h"
#include "index/GroupFileStore.h"
#include "index/HeldMessageIDs.h"
#include "index/Miniheader.h"

namespace {

constexpr size_t kNewest = 10;

// The whole records' lines of `file` after its stamp line, and where the last whole one ends.
struct PlainRecords {
  std::vector<std::string_view> lines;  // of whole records only
  size_t wholeEnd = kStampLineBytes;
};

PlainRecords ReadPlain(std::string_view file) {
  PlainRecords plain;
  std::vector<std::string_view> pending;
  size_t pos = kStampLineBytes;
  while (pos < file.size()) {
    size_t lf = file.find('\n', pos);
    if (lf == std::string_view::npos) break;
    pending.push_back(file.substr(pos, lf - pos));
    pos = lf + 1;
    if (pending.size() == kRecordLines) {
      plain.lines.insert(plain.lines.end(), pending.begin(), pending.end());
      pending.clear();
      plain.wholeEnd = pos;
    }
  }
  return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  GroupFileStore store(ScratchDirectory("store"));
  const std::string path = store.PathOf("QX00.ngf");
  WriteWholeFile(path, input);

  GroupFileStore::Prepared prepared;
  const bool ready = store.PrepareForAppend("QX00.ngf", kNewest, &prepared);
  const std::string after = ReadWholeFile(path);
  if (!HasStampLine(input)) {
    FUZZ_CHECK(!ready);
    FUZZ_CHECK(after == input);
    return 0;
  }
  FUZZ_CHECK(ready);
  FUZZ_CHECK(prepared.stamp == input.substr(0, kStampLineBytes - 1));
  FUZZ_CHECK(prepared.size == after.size());

  const PlainRecords plain = ReadPlain(input);
  // Cut at most back to the last whole record, and only when something followed it.
  FUZZ_CHECK(after.size() == plain.wholeEnd);
  FUZZ_CHECK(prepared.cutTorn == (after.size() != input.size()));
  // Every byte as it was, but a read flag's first byte, which is now "0".
  const PlainRecords marked = ReadPlain(after);
  FUZZ_CHECK(marked.lines.size() == plain.lines.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] != input[i]) FUZZ_CHECK(after[i] == '0');
  }
  for (size_t i = 4; i < marked.lines.size(); i += kRecordLines) {
    FUZZ_CHECK(marked.lines[i].empty() || marked.lines[i][0] == '0');
  }
  // The newest whole records' Message-IDs, newest first (a very long one is left empty).
  const size_t records = plain.lines.size() / kRecordLines;
  FUZZ_CHECK(prepared.newestIDs.size() == std::min(records, kNewest));
  for (size_t k = 0; k < prepared.newestIDs.size(); ++k) {
    std::string_view id = plain.lines[(records - 1 - k) * kRecordLines + 3];
    FUZZ_CHECK(prepared.newestIDs[k] == id || (prepared.newestIDs[k].empty() && id.size() > 1024));
  }

  // Every whole record's Message-ID (but an empty or a very long one), and no other; where the
  // last whole record begins.
  HeldMessageIDs held;
  uint64_t lastRecordAt = 1;
  FUZZ_CHECK(store.ReadMessageIDs("QX00.ngf", prepared.size, &held, &lastRecordAt));
  std::set<std::string_view> ids;
  size_t lastStart = 0;
  for (size_t k = 0; k < records; ++k) {
    std::string_view id = plain.lines[k * kRecordLines + 3];
    if (!id.empty() && id.size() <= 1024) ids.insert(id);
  }
  if (records > 0) {
    lastStart = plain.wholeEnd;
    for (size_t i = 0; i < kRecordLines; ++i) {
      lastStart -= plain.lines[(records - 1) * kRecordLines + i].size() + 1;
    }
  }
  FUZZ_CHECK(held.Size() == ids.size());
  for (std::string_view id : ids) FUZZ_CHECK(held.Holds(id));
  FUZZ_CHECK(lastRecordAt == lastStart);

  // A record appended now is a whole record of its own.
  Miniheader record;
  ResetMiniheader(&record);
  {
    GroupFileStore::Appender appender(store, "QX00.ngf", prepared.size);
    FUZZ_CHECK(appender.Ok());
    appender.Add(record, false);
    FUZZ_CHECK(appender.Flush());
  }
  const std::string appended = ReadWholeFile(path);
  FUZZ_CHECK(ReadPlain(appended).lines.size() == plain.lines.size() + kRecordLines);
  FUZZ_CHECK(ReadPlain(appended).wholeEnd == appended.size());
  return 0;
}
