// The main window's lookup of the selected row's thread in its copy of a record area.
#include <cstdio>
#include <string>

#include "app/OrvikWin.h"
#include "index/ArticleLookups.h"
#include "platform/interface/ListView.h"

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
