#include "fuzz/support/GroupFileChecks.h"

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "index/GroupFile.h"
#include "index/GroupFileStore.h"

namespace {

constexpr char kStamp[] = "260101 120000\n";
constexpr char kName[] = "QX00.ngf";

// Gets the scratch group file ready for a fetch and reads it back.
std::string Prepared(GroupFileStore& store) {
  GroupFileStore::Prepared prepared;
  FUZZ_CHECK(store.PrepareForAppend(kName, 0, &prepared));
  const std::string after = ReadWholeFile(store.PathOf(kName));
  FUZZ_CHECK(prepared.size == after.size());
  return after;
}

}  // namespace

void MarkAllReadChecked(std::string* file) {
  if (file->size() < kStampLineBytes) return;  // no record area: nothing to mark
  GroupFileStore store(ScratchDirectory("mark_read"));
  const std::string before = kStamp + file->substr(kStampLineBytes);
  WriteWholeFile(store.PathOf(kName), before);
  const std::string marked = Prepared(store);
  FUZZ_CHECK(marked.size() <= before.size());
  size_t line = 0;
  bool lineStart = true;
  for (size_t i = kStampLineBytes; i < marked.size(); ++i) {
    const bool flagStart = lineStart && line % kRecordLines == kReadFlagLine;
    FUZZ_CHECK(marked[i] == before[i] || (flagStart && marked[i] == kReadFlag));
    if (flagStart && marked[i] != '\n') FUZZ_CHECK(marked[i] == kReadFlag);
    lineStart = marked[i] == '\n';
    line += lineStart;
  }
  // What went is a last record that is not whole: fewer whole lines than a record.
  if (marked.size() < before.size()) {
    FUZZ_CHECK(line % kRecordLines == 0 && lineStart);
    size_t cutLines = 0;
    for (size_t i = marked.size(); i < before.size(); ++i) cutLines += before[i] == '\n';
    FUZZ_CHECK(cutLines < kRecordLines);
  }
  FUZZ_CHECK(Prepared(store) == marked);
  *file = marked;
}
