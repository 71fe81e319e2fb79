#include "groups/GroupListFetch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "groups/GroupList.h"
#include "index/DateStamp.h"
#include "nntp/LineReader.h"
#include "platform/storage/AtomicFile.h"
#include "session/ReaderSession.h"

namespace {

// A list answer of a server with a great many groups still fits; a runaway one does not.
constexpr size_t kMaxListAnswerBytes = size_t{256} << 20;
constexpr size_t kMaxListFileBytes = size_t{512} << 20;
constexpr mode_t kListFileMode = 0644;

// Writes a list file whole; a failure is shown on the echo.
bool WriteListFile(ServerSession& server, const std::string& path, const std::string& bytes) {
  std::string err;
  if (WriteFileAtomically(path, bytes, kListFileMode, &err)) return true;
  server.Inform(NotWrittenText("Group list", err));
  return false;
}

// The stamp of now that a list file begins with.
std::string StampNow(const ReaderSession& session) {
  const LocalClock& clock = session.clock ? *session.clock : SystemLocalClock();
  return FormatDateStamp(clock.Now(), false);
}

// Reads the lines of a LIST or NEWGROUPS answer after its status line, keeping the raw answer
// in tempqx1 while it is turned into group lines. False when the answer broke off (the
// connection is then given up: the rest of the answer would be taken for the next reply).
bool ReceiveGroupList(ReaderSession& session, std::string* groupLines, unsigned* count) {
  std::string raw;
  NewsConnection& news = session.server.Connection();
  NewsConnection::Exchange exchange(news);
  ReadStatus status = exchange.ReadBlock(&raw, kMaxListAnswerBytes, BlockForm::kAsSent);
  if (status != ReadStatus::kComplete) {
    if (status != ReadStatus::kTooLarge) news.Close();
    return false;
  }
  const std::string temp = session.data.Path(kListTempFileName);
  mkdir(session.data.Root().c_str(), 0700);
  unlink(temp.c_str());
  // The raw copy is only a scratch file: the list is still made when it cannot be kept.
  WriteListFile(session.server, temp, raw);
  raw.resize(raw.size() - 3);  // the end line ".\r\n"
  *groupLines = GroupLinesFromAnswer(raw, count);
  return true;
}

}  // namespace

bool FetchGroupList(ReaderSession& session) {
  ServerSession& server = session.server;
  const std::string path = session.data.Path(kNewsGroupsFileName);
  std::string file;
  if (ReadSessionFile(session, kNewsGroupsFileName, kMaxListFileBytes, &file) &&
      IsValidGroupList(file)) {
    unsigned count = *GroupListCount(file);
    server.Inform("Groups file Valid.");
    server.Inform(GroupsListedText(count));
    GroupCount = static_cast<int>(count);
    return true;
  }
  if (!server.Connection().Connected()) return false;
  NewsConnection::Exchange exchange(server.Connection());
  if (!server.NCommand("LIST") || LastResponse != 215) return false;
  const std::string stamp = StampNow(session);
  std::string lines;
  unsigned count = 0;
  if (!ReceiveGroupList(session, &lines, &count)) return false;
  GroupCount = static_cast<int>(count);
  bool written = WriteListFile(server, path, stamp + "\n" + lines + GroupsListedText(count));
  unlink(session.data.Path(kListTempFileName).c_str());
  if (!written) return false;
  server.Inform(GroupsListedText(count));
  return true;
}

bool FetchNewGroups(ReaderSession& session) {
  ServerSession& server = session.server;
  const std::string path = session.data.Path(kNewsGroupsFileName);
  std::string file;
  if (!ReadSessionFile(session, kNewsGroupsFileName, kMaxListFileBytes, &file)) return false;
  std::string since = file.substr(0, std::min(file.find('\n'), size_t{13}));
  NewsConnection::Exchange exchange(server.Connection());
  if (!server.NCommand(("NEWGROUPS " + since).c_str()) || LastResponse != 231) return false;
  const std::string stamp = StampNow(session);
  std::string lines;
  unsigned count = 0;
  if (!ReceiveGroupList(session, &lines, &count)) return false;
  GroupCount = static_cast<int>(count);
  const std::string trailer = GroupsListedText(count) + "\n";
  // The merge below does not depend on this file: the new groups still join the full list.
  WriteListFile(server, session.data.Path(kLatestGroupsFileName), stamp + "\n" + lines + trailer);
  unlink(session.data.Path(kListTempFileName).c_str());
  server.Inform(trailer);
  if (count == 0) return false;

  // The list as it is now: it may have changed or gone since its stamp was read. One longer
  // than what is read of it would lose its end in the merge, so it is left as it is.
  if (!ReadSessionFile(session, kNewsGroupsFileName, kMaxListFileBytes + 1, &file)) return false;
  if (file.size() > kMaxListFileBytes) {
    server.Inform("Group list too long: new groups not merged.");
    return false;
  }
  std::optional<std::string> merged = MergeGroupLists(file, lines, count, stamp);
  if (!merged || !WriteListFile(server, path, *merged)) return false;
  server.Inform(GroupsListedText(*GroupListCount(*merged)));
  return true;
}
