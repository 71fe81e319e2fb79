// The main window's record lookups: thin wrappers of the plain lookups over the caller's copy of a
// record area, and the lookup of the selected row's thread.
#include <cstdio>
#include <string>

#include "app/OrvikWin.h"
#include "index/ArticleLookups.h"
#include "platform/interface/ListView.h"

int OrvikWin::IDCount(const char* key, char* area, int64_t size) {
  if (key == nullptr || area == nullptr || size <= 0) return 0;
  return CountThreadFields(key, area, static_cast<size_t>(size));
}

int OrvikWin::UIDCount(const char* key, char* first, int64_t size) {
  if (key == nullptr || first == nullptr || size <= 0) return 0;
  return CountUnreadThreadRecords(key, first, static_cast<size_t>(size), 0);
}

bool OrvikWin::IDHaveFirst(const char* key, char* area, char* current, int64_t size) {
  if (key == nullptr || area == nullptr || size <= 0) return true;
  size_t at = current > area ? static_cast<size_t>(current - area) : 0;
  return KeyHasNoEarlierRecord(key, area, static_cast<size_t>(size), at);
}

bool OrvikWin::UIDHaveFirst(const char* key, char* first, char* current, int64_t size) {
  if (key == nullptr || first == nullptr || size <= 0) return true;
  size_t at = current > first ? static_cast<size_t>(current - first) : 0;
  return UnreadKeyHasNoEarlierRecord(key, first, static_cast<size_t>(size), 0, at);
}

bool OrvikWin::IndexToID(char* area, int64_t size) {
  std::string rootID, messageID;
  const bool selected = ThreadList != nullptr && ThreadList->CurrentSelection() >= 0;
  const bool found = selected && area != nullptr && size > 0 &&
                     FindSelectedRecordKeys(area, static_cast<size_t>(size), SelectedRow,
                                            sizeof ThreadRootID, &rootID, &messageID);
  std::snprintf(ThreadRootID, sizeof ThreadRootID, "%s", rootID.c_str());
  std::snprintf(SelectedMessageID, sizeof SelectedMessageID, "%s", messageID.c_str());
  if (!found) return true;
  // The thread list's rows are about to be replaced by the thread's articles.
  EmptyThreadList();
  return false;
}
