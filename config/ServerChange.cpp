#include "config/ServerChange.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "config/ServerField.h"
#include "groups/GroupList.h"

bool SaveSettingsInto(const std::string& dataDir, const SettingsRecord& record, std::string* err) {
  if (dataDir.empty()) {
    if (err) *err = "no data directory";
    return false;
  }
  struct stat info;
  if (lstat(dataDir.c_str(), &info) != 0 && mkdir(dataDir.c_str(), 0700) != 0) {
    if (err) *err = "cannot make directory " + dataDir + ": " + std::strerror(errno);
    return false;
  }
  return SaveSettingsFile(SettingsFilePath(dataDir), record, err);
}

ServerApplyResult ApplyServerFields(const ServerFields& fields, SettingsStore& settings,
                                    const std::string& dataDir, ServerLink& link) {
  ServerApplyResult result;
  // A field that can name no server is refused before anything is taken from the dialog.
  result.notice = ServerFieldProblem(fields.server);
  if (!result.notice.empty()) {
    result.outcome = ServerApply::kServerRefused;
    return result;
  }
  SettingsRecord written;
  settings.Update([&](SettingsRecord& record) {
    result.serverChanged = !SameServer(record.NewsServer, fields.server);
    record.NewsServer = fields.server.substr(0, kNewsServerMax);
    if (record.AuthNeeded) {
      record.UserName = fields.userName.substr(0, kUserNameMax);
      // The placeholder left as it is keeps the stored password; anything else replaces it.
      if (fields.password != fields.placeholder) {
        record.Password = fields.password.substr(0, kPasswordMax);
      }
      if (record.UserName.empty()) result.outcome = ServerApply::kUserNameMissing;
    }
    written = record;
  });
  if (result.outcome == ServerApply::kUserNameMissing) return result;
  if (result.serverChanged) {
    // The group list is the old server's: without it the next start-up job fetches the new
    // server's whole list instead of taking the old one for it. The same server keeps its list.
    for (const char* name : {kNewsGroupsFileName, kLatestGroupsFileName}) {
      unlink((dataDir + "/" + name).c_str());
    }
    // The connection to the old server is closed, so that the retry below connects to the new
    // one and starts the start-up job on it.
    if (link.Connected()) {
      if (link.JobRunning()) {
        result.notice = "The new server is used from the next (Re)Connect.";
      } else {
        link.Drop();
      }
    }
  }
  // The lists go before the settings are written: a crash between the two leaves the old
  // server with no lists (fetched again), never the new server with the old server's lists. A
  // file that cannot be written keeps the values for this run, and the run goes on with them.
  if (!SaveSettingsInto(dataDir, written, &result.writeError)) {
    result.outcome = ServerApply::kNotWritten;
  }
  if (!link.Connected()) link.Reconnect();
  return result;
}
