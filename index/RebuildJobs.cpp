// The main window's side of the rebuild and the purge: the question, the refusals, the jobs,
// the lists' messages while the purge runs, and the thread list drawn again after a rewrite so
// that no row keeps the offset of a record that has moved.
#include <cstdio>
#include <optional>
#include <string>

#include "app/CommandCodes.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "app/Workers.h"
#include "groups/SubscribedGroups.h"
#include "index/GroupFileStore.h"
#include "index/Rebuild.h"
#include "platform/interface/Alert.h"
#include "platform/interface/ListView.h"

namespace {

constexpr const char* kQuestions[] = {
    "Are you sure you wish to rebuild group file for group %s from last read?",
    "Are you sure you wish to rebuild group file for group %s with last 500 articles?",
    "Are you sure you wish to rebuild group file for group %s from the first available "
    "article?",
};

void RunRebuild(OrvikWin* window, const JobStart& start, RebuildKind kind) {
  if (RebuildEmptiesFile(kind) && !window->News.Connected()) {
    window->StatusPanel->NSStat(kStatusInfo, "Not connected: group file left as it was");
    return;
  }
  GroupFileStore& store = window->Session().groupFiles;
  const std::string stamp = window->GetTimeDate(true);
  std::string err;
  const bool rebuilt = RebuildGroupFile(store, start.groupFile, kind, stamp, &err);
  if (!err.empty()) {
    window->StatusPanel->NSStat(kStatusInfo, NotWrittenText(start.groupFile, err).c_str());
  }
  if (!rebuilt && kind != RebuildKind::kFromLastRead) {
    window->StatusPanel->NSStat(kStatusInfo, "Group file not rebuilt");
    return;
  }
  window->Lock();
  window->ThreadViewWin();
  window->Unlock();
  // Set right before the fetch it is meant for, which takes it at once.
  window->Fetch500Once = kind == RebuildKind::kLast500;
  window->FetchGroup(start.group, start.groupFile);
  window->Fetch500Once = false;
}

}  // namespace

void newthreadFix(OrvikWin* window, const JobStart& start) {
  RunRebuild(window, start, static_cast<RebuildKind>(start.kind));
}

void OrvikWin::FixGroup(int kind) {
  if (kind < 0 || kind > 2) return;
  const std::string group = CurrentGroupName();
  if (group.size() < 2) return;
  if (Session().jobs.Lockout || Session().jobs.RunningJobs.load() > 0) {
    StatusPanel->NSStat(kStatusInfo, "Function locked out");
    return;
  }
  if (RebuildEmptiesFile(static_cast<RebuildKind>(kind)) && !News.Connected()) {
    StatusPanel->NSStat(kStatusInfo, "Not connected: group file left as it was");
    return;
  }
  char text[512];
  std::snprintf(text, sizeof text, kQuestions[kind], group.c_str());
  BAlert* question = new BAlert("Warning", text, "Yes, Rebuild.", "No!");
  if (question->Go() != 0) return;
  StartJob(kRebuildJob, kind);
}

void OrvikWin::PurgeNewsFiles() {
  if (!News.Connected()) return;
  Lock();
  if (SubscribedList != nullptr) SubscribedList->SetSelectionMessage(new BMessage(kMxxx));
  if (ThreadList != nullptr) ThreadList->SetInvocationMessage(new BMessage(kMxxx));
  const std::string current = CurrentGroupFileName();
  Unlock();
  bool currentRewritten = false;
  if (std::optional<SubscribedGroups> subscribed = SubscribedGroups::Load(DataDirectory())) {
    GroupFileStore& store = Session().groupFiles;
    GroupPurge purge(Session().Server(), store);
    for (const SubscribedEntry& entry : subscribed->Entries()) {
      std::string err;
      GroupPurge::Outcome outcome = purge.Purge(entry.groupName, entry.fileName, &err);
      if (!err.empty()) {
        StatusPanel->NSStat(kStatusInfo, NotWrittenText(entry.fileName, err).c_str());
      }
      if (outcome == GroupPurge::Outcome::kNotAFile) {
        StatusPanel->NSStat(kStatusInfo, GroupFileStore::NotAFileText(entry.fileName).c_str());
      }
      if ((outcome == GroupPurge::Outcome::kCut || outcome == GroupPurge::Outcome::kWiped) &&
          entry.fileName == current) {
        currentRewritten = true;
      }
    }
    StatusPanel->NSStat(kStatusInfo, "Group(s) Purged.");
  }
  Lock();
  if (SubscribedList != nullptr) SubscribedList->SetSelectionMessage(new BMessage(kMgch));
  if (ThreadList != nullptr) ThreadList->SetInvocationMessage(new BMessage(kMvtn));
  if (currentRewritten) ThreadViewWin();
  Unlock();
}
