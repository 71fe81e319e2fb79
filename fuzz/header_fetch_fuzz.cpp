// The header fetch against a server that says anything: GROUP, the STAT checks, the search for
// the newest indexed article and the XOVER batches all read from the input. Whatever it says,
// the fetch ends, and the group file holds its old records and whole new ones after them.
//
// Input: one byte of choices (bit 0: the group file has records and a remembered newest
// article; bit 1: useXover off, one HEAD per article), then everything the server sends.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ReplayStream.h"
#include "fuzz/support/ScratchFiles.h"
#include "index/GroupFileStore.h"
#include "index/HeaderFetch.h"
#include "nntp/NewsConnection.h"

namespace {

class QuietReport : public FetchReport {
 public:
  void Info(const char*) override {}
  void ConnectionLost() override {}
  void Progress(int) override {}
  bool AskForLast500() override { return true; }
  void SetEcho(bool) override {}
  void RecordsAppended(bool) override {}
};

const char kOldRecords[] =
    "260101 120000\n"
    "First\na@x\nDate\n<1@x>\n1\n0\n"
    "Second\nb@x\nDate\n<2@x>\n0\n<1@x>\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool withRecords = (data[0] & 1) != 0;
  const bool useXover = (data[0] & 2) == 0;
  const std::string_view server(reinterpret_cast<const char*>(data) + 1, size - 1);

  GroupFileStore store(ScratchDirectory("header_fetch"));
  unlink(store.PathOf("QX00.ngf").c_str());
  unlink(store.PathOf("QX00.last").c_str());
  const std::string old = withRecords ? kOldRecords : "";
  if (withRecords) {
    WriteWholeFile(store.PathOf("QX00.ngf"), old);
    GroupFileStore::Newest newest;
    newest.number = 2;
    newest.messageID = "<2@x>";
    newest.lastRecordAt = old.find("Second");
    newest.unreadFrom = 14;
    FUZZ_CHECK(store.WriteNewest("QX00.ngf", &newest));
  }

  NewsConnection connection;
  connection.SetTimeLimit(std::chrono::milliseconds(20));
  connection.SetBlockTimeLimit(std::chrono::milliseconds(20));
  connection.Adopt(std::make_unique<ReplayStream>(server));
  PlainSession session(connection);
  QuietReport report;
  FetchOptions options;
  options.useXover = useXover;
  options.now = "260307 090500";
  HeaderFetch(session, store, report).Run("misc.test", "QX00.ngf", options);

  // The old records are still there, only their flags marked read, and every record after them
  // is whole: six lines, each ended by a line feed.
  const std::string after = ReadWholeFile(store.PathOf("QX00.ngf"));
  if (after.empty()) return 0;  // a new group that the server never let begin
  FUZZ_CHECK(after.size() >= 14 && after[13] == '\n');
  if (withRecords) {
    FUZZ_CHECK(after.size() >= old.size());
    for (size_t i = 14; i < old.size(); ++i) {
      FUZZ_CHECK(after[i] == old[i] || (old[i] == '1' && after[i] == '0' && old[i - 1] == '\n'));
    }
  }
  size_t lines = 0;
  for (size_t i = 14; i < after.size(); ++i) lines += after[i] == '\n';
  FUZZ_CHECK(lines % 6 == 0);
  FUZZ_CHECK(after.back() == '\n');
  return 0;
}
