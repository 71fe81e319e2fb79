// The AUTHINFO USER/PASS exchange, run once per connection when the settings ask for it. The
// password never reaches the status panel: the command that carries it and the reply to it are
// sent with the echo switched off.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <string>

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "nntp/ServerSession.h"
#include "session/SettingsStore.h"

namespace {

// Switches the echo of commands and replies off for as long as it lives.
class EchoOff {
 public:
  explicit EchoOff(std::atomic<bool>* echo) : echo_(echo) { *echo_ = false; }
  ~EchoOff() { *echo_ = true; }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  std::atomic<bool>* echo_;
};

// Whether `code`, the reply to AUTHINFO USER or PASS, says the server will not take this login:
// rejected (481), out of sequence (482) or not allowed (502).
bool IsLoginRefusal(int code) { return code == 481 || code == 482 || code == 502; }

}  // namespace

bool ServerSession::Authentication() {
  NewsConnection::Exchange exchange(Connection());
  // A server that knows AUTHINFO calls the bare command a syntax error; anything else means it
  // does not offer it.
  if (!NCommand("AUTHINFO") || LastResponse != 501) return false;
  Inform("Indicates support.");

  const SettingsRecord record = settings.Get();
  // Keyword, blank and up to 255 characters of name or password.
  char command[15 + 256];
  std::snprintf(command, sizeof command, "AUTHINFO USER %.255s", record.UserName.c_str());
  if (!NCommand(command)) return false;
  if (LastResponse == 281) return true;
  if (IsLoginRefusal(LastResponse)) TellLoginRefused(kLoginRefusedText);
  if (LastResponse != 381) return false;

  bool sent = false;
  {
    EchoOff quiet(&EchoCommands);
    Inform("Sending Password.");
    std::snprintf(command, sizeof command, "AUTHINFO PASS %.255s", record.Password.c_str());
    sent = NCommand(command);
    std::fill(std::begin(command), std::end(command), '\0');
  }
  if (sent && IsLoginRefusal(LastResponse)) TellLoginRefused(kLoginRefusedText);
  return sent && LastResponse == 281;
}
