// What applying the server dialog does, apart from the window: the server field is checked, the
// name and login are taken into the settings, the settings file is written, and a change of
// server drops the old server's group lists and its connection; a program without a connection
// tries to make one.
#pragma once

#include <string>

#include "config/SettingsFile.h"
#include "session/SettingsStore.h"

// The one connection to the news server as a change of server needs it.
class ServerLink {
 public:
  virtual ~ServerLink() = default;
  virtual bool Connected() = 0;
  // A network job runs: the connection is its to use and is not closed under it.
  virtual bool JobRunning() = 0;
  // Closes the connection, so that the next one goes to the server now named.
  virtual void Drop() = 0;
  // Tries to connect to the server now named, saying how it went on the status panel, and on
  // success starts the start-up job.
  virtual void Reconnect() = 0;
};

// The texts of the dialog's fields when Apply is pressed.
struct ServerFields {
  std::string server;
  std::string userName;
  std::string password;
  // What the password field showed for the stored password: left as it is, it keeps that one.
  std::string placeholder;
};

enum class ServerApply {
  kApplied,          // taken and written; the dialog closes
  kServerRefused,    // the server field names no server; nothing taken
  kUserNameMissing,  // authentication on and no user name: the values are taken, nothing written
  kNotWritten,       // the settings file could not be written; the rest was done as applied
};

struct ServerApplyResult {
  ServerApply outcome = ServerApply::kApplied;
  // For the status panel, empty for nothing: why the server field was refused, or that the new
  // server waits for the next (Re)Connect because a job holds the connection.
  std::string notice;
  // Why the settings file could not be written (kNotWritten).
  std::string writeError;
  // The field names another server than the settings did (another host, port or TLS).
  bool serverChanged = false;
};

// Applies `fields` to `settings`, writes them into `dataDir` and, when the server changed, drops
// the old server's NewsGroups and LatestGroups and closes `link`'s connection unless a job
// holds it. When there is no connection afterwards, `link` is asked to make one. The store's lock
// is not held while `link` is called.
ServerApplyResult ApplyServerFields(const ServerFields& fields, SettingsStore& settings,
                                    const std::string& dataDir, ServerLink& link);

// Writes `record` as the settings file of `dataDir`, making the directory when it is missing.
// False, with a reason in `*err`, when the directory cannot be made or the file not written.
bool SaveSettingsInto(const std::string& dataDir, const SettingsRecord& record, std::string* err);
