// The start-up purge of a group file against a server that says anything, over a group file
// that holds anything: the purge streams the file from the front to the record of the server's
// oldest article. Whatever both say, it ends, and the file is either as it was, or its stamp line
// and everything from the start of one record on (the records of articles the server no longer
// holds cut away), or its stamp line alone.
//
// Input: the group file's records, a NUL, then everything the server sends (the answers to
// GROUP, STAT, NEXT and the STATs of the newest records).
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ReplayStream.h"
#include "fuzz/support/ScratchFiles.h"
#include "index/GroupFile.h"
#include "index/GroupFileStore.h"
#include "index/Rebuild.h"
#include "nntp/NewsConnection.h"

namespace {

const char kStamp[] = "260101 120000\n";

// Whether `offset` in `file` is where a record begins: after the stamp line and a whole number
// of records' lines.
bool IsRecordStart(const std::string& file, size_t offset) {
  if (offset < kStampLineBytes || offset > file.size()) return false;
  size_t lines = 0;
  for (size_t i = kStampLineBytes; i < offset; ++i) lines += file[i] == '\n';
  return lines % kRecordLines == 0 && file[offset - 1] == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  if (split == std::string_view::npos) return 0;
  const std::string before = kStamp + std::string(input.substr(0, split));
  const std::string_view server = input.substr(split + 1);

  GroupFileStore store(ScratchDirectory("group_purge"));
  const std::string path = store.PathOf("QX00.ngf");
  unlink(path.c_str());
  WriteWholeFile(path, before);

  NewsConnection connection;
  connection.SetTimeLimit(std::chrono::milliseconds(20));
  connection.SetBlockTimeLimit(std::chrono::milliseconds(20));
  connection.Adopt(std::make_unique<ReplayStream>(server));
  PlainSession session(connection);
  const GroupPurge::Outcome outcome = GroupPurge(session, store).Purge("misc.test", "QX00.ngf");

  const std::string after = ReadWholeFile(path);
  switch (outcome) {
    case GroupPurge::Outcome::kSkipped:
    case GroupPurge::Outcome::kUnchanged:
      FUZZ_CHECK(after == before);
      break;
    case GroupPurge::Outcome::kWiped:
      FUZZ_CHECK(after == kStamp);
      break;
    case GroupPurge::Outcome::kCut: {
      // The stamp line, then the old file from the start of one of its records on, byte for byte.
      FUZZ_CHECK(after.size() >= kStampLineBytes &&
                 after.compare(0, kStampLineBytes, kStamp) == 0);
      FUZZ_CHECK(after.size() < before.size());
      const size_t from = before.size() - (after.size() - kStampLineBytes);
      FUZZ_CHECK(IsRecordStart(before, from));
      FUZZ_CHECK(before.compare(from, std::string::npos, after, kStampLineBytes) == 0);
      break;
    }
  }
  return 0;
}
