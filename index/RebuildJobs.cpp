/*
 * Carries out a confirmed rebuild or the purge of the subscribed groups, and keeps the lists in
 * step with files whose records moved. A rebuild takes two steps: RebuildConfirmed refuses or
 * asks, then newthreadFix, given the same kind in its JobStart, changes the file, redraws the
 * thread list and starts the fetch that fills the file again. The purge runs group by group over
 * the session's one server connection.
 */
#include "index/RebuildJobs.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/StatusLines.h"
#include "app/Workers.h"
#include "groups/SubscribedGroups.h"
#include "index/GroupFileStore.h"
#include "index/Rebuild.h"
#include "index/RecordConversions.h"
#include "platform/interface/Alert.h"
#include "session/MainView.h"
#include "session/ReaderSession.h"

namespace {

// Indexed by the kind number, so the order must stay that of RebuildKind.
constexpr const char* kQuestions[] = {
    "Are you sure you wish to rebuild group file for group %s from last read?",
    "Are you sure you wish to rebuild group file for group %s with last 500 articles?",
    "Are you sure you wish to rebuild group file for group %s from the first available "
    "article?",
};
constexpr const char* kNotConnectedText = "Not connected: group file left as it was";

bool Connected(ReaderSession& session) { return session.Server().Connection().Connected(); }

void RunRebuild(ReaderSession& session, const JobStart& start, RebuildKind kind) {
  // Checked again here, as the connection may have dropped since the question; emptying the file
  // with no fetch to follow would lose its records.
  if (RebuildEmptiesFile(kind) && !Connected(session)) {
    session.status.Echo(kStatusInfo, kNotConnectedText);
    return;
  }
  const std::string stamp = SessionDateStamp(session, true);
  std::string err;
  const bool rebuilt = RebuildGroupFile(session.groupFiles, start.groupFile, kind, stamp, &err);
  if (!err.empty()) session.status.Echo(kStatusInfo, NotWrittenText(start.groupFile, err));
  // A failed kFromLastRead goes on: its records are still there for the fetch to continue from.
  if (!rebuilt && kind != RebuildKind::kFromLastRead) {
    session.status.Echo(kStatusInfo, "Group file not rebuilt");
    return;
  }
  session.view->RedrawThreadList();
  session.view->FetchRebuiltGroup(start.group, start.groupFile, kind == RebuildKind::kLast500);
}

}  // namespace

void newthreadFix(OrvikWin* window, const JobStart& start) {
  // A kind outside 0 to 2, say 7, counts as emptying, matches no case in RebuildGroupFile and ends
  // as "Group file not rebuilt".
  RunRebuild(SessionOf(window), start, static_cast<RebuildKind>(start.kind));
}

bool RebuildConfirmed(ReaderSession& session, int kind) {
  if (kind < 0 || kind > 2) return false;
  const std::string group = session.current.Name();
  if (group.size() < 2) return false;
  if (session.jobs.Lockout || session.jobs.RunningJobs.load() > 0) {
    session.status.Echo(kStatusInfo, "Function locked out");
    return false;
  }
  if (RebuildEmptiesFile(static_cast<RebuildKind>(kind)) && !Connected(session)) {
    session.status.Echo(kStatusInfo, kNotConnectedText);
    return false;
  }
  char text[512];
  std::snprintf(text, sizeof text, kQuestions[kind], group.c_str());
  BAlert* question = new BAlert("Warning", text, "Yes, Rebuild.", "No!");
  // Go() returns the index of the button pressed; 0 is "Yes, Rebuild."
  return question->Go() == 0;
}

void PurgeSubscribedGroups(ReaderSession& session) {
  if (!Connected(session)) return;
  // Must be paired with the call at the end, which is reached even when the subscriptions don't
  // load.
  session.view->QuietenLists(true, false);
  const std::string current = session.current.FileName();
  bool currentRewritten = false;
  if (std::optional<SubscribedGroups> subscribed = SubscribedGroups::Load(session.data.Root())) {
    GroupPurge purge(session.Server(), session.groupFiles);
    for (const SubscribedEntry& entry : subscribed->Entries()) {
      std::string err;
      GroupPurge::Outcome outcome = purge.Purge(entry.groupName, entry.fileName, &err);
      if (!err.empty()) session.status.Echo(kStatusInfo, NotWrittenText(entry.fileName, err));
      if (outcome == GroupPurge::Outcome::kNotAFile) {
        session.status.Echo(kStatusInfo, GroupFileStore::NotAFileText(entry.fileName));
      }
      if ((outcome == GroupPurge::Outcome::kCut || outcome == GroupPurge::Outcome::kWiped) &&
          entry.fileName == current) {
        currentRewritten = true;
      }
    }
    session.status.Echo(kStatusInfo, "Group(s) Purged.");
  }
  session.view->QuietenLists(false, currentRewritten);
}
