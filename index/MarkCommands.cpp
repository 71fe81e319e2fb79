/*
 * Changes the read flags of records in a group file and echoes the outcome as a status line. Each
 * marking command asks MayMark first, has session.groupFiles write the flags, and lets Marked turn
 * the result into a message and the return value. A thread is first resolved to its record
 * offsets, then takes the same path as single records. A false return covers a lockout, a failed
 * write and a cancelled question alike.
 */
#include "index/MarkCommands.h"

#include <cstdio>

#include "app/StatusLines.h"
#include "index/ArticleLookups.h"
#include "index/GroupFileStore.h"
#include "platform/interface/Alert.h"
#include "session/ReaderSession.h"
#include "threads/ThreadBuilder.h"

namespace {

constexpr char kLockedOutText[] = "Function locked out";

// Whether the flags may be written now: not while a network job appends to or marks the files.
bool MayMark(ReaderSession& session) {
  if (!session.jobs.LockedOut()) return true;
  session.status.Echo(kStatusInfo, kLockedOutText);
  return false;
}

void SayMarked(ReaderSession& session, uint64_t count, const char* how) {
  char text[96];
  std::snprintf(text, sizeof text, "%llu article%s marked %s",
                static_cast<unsigned long long>(count), count == 1 ? "" : "s", how);
  session.status.Echo(kStatusInfo, text);
}

// Success needs both the store's return value and a clear marking.failed. On failure no count is
// echoed, and some flags may already have changed.
bool Marked(ReaderSession& session, const std::string& fileName, bool written,
            const GroupFileStore::FlagMarking& marking, const char* how) {
  if (!written || marking.failed) {
    session.status.Echo(kStatusInfo, fileName + ": read flags not all written");
    return false;
  }
  SayMarked(session, marking.changed, how);
  return true;
}

}  // namespace

bool MarkRecordsRead(ReaderSession& session, const std::string& fileName,
                     const std::vector<uint64_t>& recordOffsets) {
  if (!MayMark(session)) return false;
  GroupFileStore::FlagMarking marking;
  // The bool is the unread state to set: false here, true in MarkArticleUnread.
  const bool written = session.groupFiles.MarkRecords(fileName, recordOffsets, false, &marking);
  return Marked(session, fileName, written, marking, "read");
}

bool MarkThreadRead(ReaderSession& session, const std::string& fileName,
                    const std::string& threadKey) {
  if (!MayMark(session)) return false;
  std::vector<uint64_t> offsets;
  {
    // The view's scope ends before MarkRecordsRead writes to the same file; only the copied
    // offsets outlive it.
    GroupFileView file;
    if (threadKey.empty() || !session.groupFiles.Map(fileName, &file)) return false;
    std::vector<int32_t> posIndex;
    int posEnd = 0;
    const ArticleListRows rows =
        BuildArticleList(file.Area(), file.AreaSize(), threadKey, false, &posIndex, &posEnd);
    for (const ArticleRow& row : rows.rows) offsets.push_back(row.offset);
  }
  return MarkRecordsRead(session, fileName, offsets);
}

// Only reads, so it works during a lockout too. The selected record's own Message-ID is looked up
// along with the key but dropped.
bool ThreadKeyOfRecord(ReaderSession& session, const std::string& fileName, int record,
                       std::string* threadKey) {
  GroupFileView file;
  std::string messageID;
  return session.groupFiles.Map(fileName, &file) &&
         FindSelectedRecordKeys(file.Area(), file.AreaSize(), record, kThreadIDCapacity, threadKey,
                                &messageID);
}

bool MarkGroupRead(ReaderSession& session) {
  if (!MayMark(session)) return false;
  const std::string group = session.current.Name();
  const std::string fileName = session.current.FileName();
  if (fileName.empty()) return false;
  const uint64_t unread = session.groupFiles.UnreadCount(fileName);
  // Asks only above the limit: a count equal to kMarkGroupAskAbove is marked without a question.
  // Go() gives the button's index, so anything but 1, "Mark Read", leaves the flags alone.
  if (unread > kMarkGroupAskAbove) {
    char text[512];
    std::snprintf(text, sizeof text, "Mark all %llu unread articles of %s read?",
                  static_cast<unsigned long long>(unread), group.c_str());
    // Escape answers with the first button: leave the group as it is.
    if ((new BAlert("Mark Group Read", text, "Cancel", "Mark Read"))->Go() != 1) return false;
  }
  GroupFileStore::FlagMarking marking;
  const bool written = session.groupFiles.MarkAllRead(fileName, &marking);
  return Marked(session, fileName, written, marking, "read");
}

bool MarkArticleUnread(ReaderSession& session, const std::string& fileName, uint64_t recordOffset) {
  if (!MayMark(session)) return false;
  GroupFileStore::FlagMarking marking;
  const bool written = session.groupFiles.MarkRecords(fileName, {recordOffset}, true, &marking);
  return Marked(session, fileName, written, marking, "unread");
}
