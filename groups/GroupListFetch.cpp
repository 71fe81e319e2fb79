// Fetching the full group list with LIST when no valid "NewsGroups" exists, and the groups
// created since its stamp with NEWGROUPS, kept in "LatestGroups" and merged into "NewsGroups".
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "groups/GroupList.h"
#include "nntp/LineReader.h"
#include "platform/storage/AtomicFile.h"

namespace {

// A list answer of a server with a great many groups still fits; a runaway one does not.
constexpr size_t kMaxListAnswerBytes = size_t{256} << 20;
constexpr size_t kMaxListFileBytes = size_t{512} << 20;
constexpr mode_t kListFileMode = 0644;

// Writes a list file whole; a failure is shown on the status panel.
bool WriteListFile(Nstat* panel, const std::string& path, const std::string& bytes) {
  std::string err;
  if (WriteFileAtomically(path, bytes, kListFileMode, &err)) return true;
  panel->NSStat(kStatusInfo, NotWrittenText("Group list", err).c_str());
  return false;
}

}  // namespace

// Reads the lines of a LIST or NEWGROUPS answer after its status line, keeping the raw answer
// in tempqx1 while it is turned into group lines. False when the answer broke off (the
// connection is then given up: the rest of the answer would be taken for the next reply).
static bool ReceiveGroupList(OrvikWin* window, std::string* groupLines, unsigned* count) {
  std::string raw;
  NewsConnection::Exchange exchange(window->News);
  ReadStatus status = exchange.ReadBlock(&raw, kMaxListAnswerBytes, BlockForm::kAsSent);
  if (status != ReadStatus::kComplete) {
    if (status != ReadStatus::kTooLarge) window->DropConnection();
    return false;
  }
  const std::string temp = OrvikWin::DataPath(kListTempFileName);
  mkdir(OrvikWin::DataDirectory().c_str(), 0700);
  unlink(temp.c_str());
  // The raw copy is only a scratch file: the list is still made when it cannot be kept.
  WriteListFile(window->StatusPanel, temp, raw);
  raw.resize(raw.size() - 3);  // the end line ".\r\n"
  *groupLines = GroupLinesFromAnswer(raw, count);
  return true;
}

bool OrvikWin::GetGroups() {
  const std::string path = DataPath(kNewsGroupsFileName);
  std::string file;
  if (ReadDataFileOf(kNewsGroupsFileName, kMaxListFileBytes, &file) && IsValidGroupList(file)) {
    unsigned count = *GroupListCount(file);
    StatusPanel->NSStat(kStatusInfo, "Groups file Valid.");
    StatusPanel->NSStat(kStatusInfo, GroupsListedText(count).c_str());
    GroupCount = static_cast<int>(count);
    return true;
  }
  if (!News.Connected()) return false;
  NewsConnection::Exchange exchange(News);
  if (!NCommand("LIST") || LastResponse != 215) return false;
  const std::string stamp = GetTimeDate(false);
  std::string lines;
  unsigned count = 0;
  if (!ReceiveGroupList(this, &lines, &count)) return false;
  GroupCount = static_cast<int>(count);
  bool written = WriteListFile(StatusPanel, path, stamp + "\n" + lines + GroupsListedText(count));
  unlink(DataPath(kListTempFileName).c_str());
  if (!written) return false;
  StatusPanel->NSStat(kStatusInfo, GroupsListedText(count).c_str());
  return true;
}

bool OrvikWin::GetNewGroups() {
  const std::string path = DataPath(kNewsGroupsFileName);
  std::string file;
  if (!ReadDataFileOf(kNewsGroupsFileName, kMaxListFileBytes, &file)) return false;
  std::string since = file.substr(0, std::min(file.find('\n'), size_t{13}));
  NewsConnection::Exchange exchange(News);
  if (!NCommand(("NEWGROUPS " + since).c_str()) || LastResponse != 231) return false;
  const std::string stamp = GetTimeDate(false);
  std::string lines;
  unsigned count = 0;
  if (!ReceiveGroupList(this, &lines, &count)) return false;
  GroupCount = static_cast<int>(count);
  const std::string trailer = GroupsListedText(count) + "\n";
  // The merge below does not depend on this file: the new groups still join the full list.
  WriteListFile(StatusPanel, DataPath(kLatestGroupsFileName), stamp + "\n" + lines + trailer);
  unlink(DataPath(kListTempFileName).c_str());
  StatusPanel->NSStat(kStatusInfo, trailer.c_str());
  if (count == 0) return false;

  // The list as it is now: it may have changed or gone since its stamp was read. One longer
  // than what is read of it would lose its end in the merge, so it is left as it is.
  if (!ReadDataFileOf(kNewsGroupsFileName, kMaxListFileBytes + 1, &file)) return false;
  if (file.size() > kMaxListFileBytes) {
    StatusPanel->NSStat(kStatusInfo, "Group list too long: new groups not merged.");
    return false;
  }
  std::optional<std::string> merged = MergeGroupLists(file, lines, count, stamp);
  if (!merged || !WriteListFile(StatusPanel, path, *merged)) return false;
  StatusPanel->NSStat(kStatusInfo, GroupsListedText(*GroupListCount(*merged)).c_str());
  return true;
}
