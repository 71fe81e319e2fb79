// The AUTHINFO USER/PASS exchange, run once per connection when the settings ask for it. The
// password never reaches the status panel: the command that carries it and the reply to it are
// sent with the echo switched off.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"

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

}  // namespace

bool OrvikWin::Authentication() {
  NewsConnection::Exchange exchange(News);
  // A server that knows AUTHINFO calls the bare command a syntax error; anything else means it
  // does not offer it.
  if (!NCommand("AUTHINFO") || LastResponse != 501) return false;
  StatusPanel->NSStat(kStatusInfo, "Indicates support.");

  const SettingsRecord settings = Session().settings.Get();
  // Keyword, blank and up to 255 characters of name or password.
  char command[15 + 256];
  std::snprintf(command, sizeof command, "AUTHINFO USER %.255s", settings.UserName.c_str());
  if (!NCommand(command)) return false;
  if (LastResponse == 281) return true;
  if (LastResponse != 381) return false;

  bool sent = false;
  {
    EchoOff quiet(&EchoCommands);
    StatusPanel->NSStat(kStatusInfo, "Sending Password.");
    std::snprintf(command, sizeof command, "AUTHINFO PASS %.255s", settings.Password.c_str());
    sent = NCommand(command);
    std::fill(std::begin(command), std::end(command), '\0');
  }
  return sent && LastResponse == 281;
}
