// What the program remembers about sending a login without TLS, per news server (host and
// port), in the file "PlainLogins" of the data directory (mode 0600), one "HOST PORT WORD" line
// each:
//   allowed    the user said the password may go to this server without TLS
//   starttls   the server did STARTTLS once: a later connection without it is warned about
// A server without a line has never been asked about. Deleting a line takes the answer back.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "nntp/ServerFile.h"

// The name of the file in the data directory.
inline constexpr char kPlainLoginsFile[] = "PlainLogins";

enum class PlainLogin {
  kUnknown,  // never asked, and never seen with TLS
  kAllowed,  // the password may go without TLS
  kTlsSeen,  // the server did STARTTLS before
};
using PlainLoginEntries = std::map<ServerKey, PlainLogin>;

// The entries of the file's text: lines of a host, a port and "allowed" or "starttls", one
// blank between them; other lines are skipped. A later line for a server replaces an earlier
// one. Hosts are kept in lower case.
PlainLoginEntries ParsePlainLogins(std::string_view text);
// The file's text for `entries`, one line each, sorted by host and port; kUnknown entries and
// servers a line cannot hold are left out.
std::string FormatPlainLogins(const PlainLoginEntries& entries);

class PlainLoginStore {
 public:
  explicit PlainLoginStore(std::string path) : path_(std::move(path)) {}

  // What is remembered of `host` on `port`. `*refused`, when given, says whether the file was
  // left unread because something other than a regular file stands at its name (a link, a
  // pipe); nothing is remembered then.
  PlainLogin Recall(const std::string& host, int port, bool* refused = nullptr) const;
  // Remembers `what` for `host` on `port` (kUnknown forgets the server) and rewrites the file
  // crash-safely; false with a reason when it could not be written.
  bool Remember(const std::string& host, int port, PlainLogin what, std::string* err);

 private:
  PlainLoginEntries Load(bool* refused) const;

  std::string path_;
};
