/*
 * Adds groups to the subscriptions and saves the resulting list. SubscribeGroups makes sure the
 * file exists, reads its group lines, joins the chosen ones to them and gives the full list to
 * ApplySubscriptions. That saves it through the session's view, unless the job runner is locked
 * out or connecting.
 */
#include "groups/SubscriptionChange.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/StatusLines.h"
#include "groups/GroupControlModel.h"
#include "groups/SubscribedGroups.h"
#include "groups/Subscriptions.h"
#include "platform/storage/AtomicFile.h"
#include "session/MainView.h"
#include "session/ReaderSession.h"

namespace {

constexpr size_t kMaxSubscribedBytes = size_t{16} << 20;

// Whether one of the Subscribed file's `lines` is the group `group`.
bool IsSubscribedLine(const std::vector<std::string>& lines, const std::string& group) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return GroupNameOf(line) == group; });
}

bool LockedOut(const JobRunner& jobs) { return jobs.Lockout || jobs.Connecting; }

}  // namespace

bool MakeSubscribedFileIfAbsent(ReaderSession& session) {
  const std::string path = session.data.Path(kSubscribedFileName);
  struct stat info;
  // lstat looks at a link itself, so even a link to nothing counts as present and is not replaced.
  // True means the file was absent, also when writing the new one failed.
  if (lstat(path.c_str(), &info) == 0) return false;
  std::string err;
  if (!WriteFileAtomically(path, "0\n", 0644, &err)) {
    session.status.Echo(kStatusInfo, NotWrittenText(kSubscribedFileName, err));
  }
  return true;
}

bool ApplySubscriptions(ReaderSession& session, const std::vector<std::string>& lines) {
  JobRunner& jobs = session.jobs;
  if (session.view == nullptr) return false;
  if (LockedOut(jobs)) {
    session.status.Echo(kStatusInfo, "Function locked out");
    return false;
  }
  bool saved = false;
  const bool locked = session.view->ChangeSubscribedGroups([&] {
    // Checked again under the main window's lock, which a job takes to start.
    saved = !LockedOut(jobs) && SaveSubscriptions(session.data.Root(), lines);
    // The current group is cleared only when the saved list no longer holds it; after a failed
    // save it stays.
    if (saved && !IsSubscribedLine(lines, session.current.Name())) session.current.Set("", "");
    return saved;
  });
  if (!locked) return false;
  if (!saved) session.status.Echo(kStatusInfo, "Subscriptions not saved");
  return saved;
}

bool SubscribeGroups(ReaderSession& session, const std::vector<std::string>& chosen) {
  MakeSubscribedFileIfAbsent(session);
  std::string text;
  if (!ReadSessionFile(session, kSubscribedFileName, kMaxSubscribedBytes, &text)) {
    session.status.Echo(kStatusInfo, "Subscriptions not saved");
    return false;
  }
  std::vector<std::string> lines;
  // Only the group lines are carried over, as ApplySubscriptions takes no file names.
  for (const SubscribedEntry& entry : ParseSubscribed(text)) lines.push_back(entry.groupLine);
  return ApplySubscriptions(session, WithSubscribed(lines, chosen));
}
