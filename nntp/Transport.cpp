// The one connection to the news server: opening it, sending a command and reading its status
// line, re-making a lost connection, saying goodbye, and the start-up sequence.
//
// These are the session's rules over the one connection object (nntp/NewsConnection.h): what
// the status panel shows, when a silent command is sent again and when the connection is made
// anew. One exchange, a command with its answer, holds the connection; a reconnection holds it
// from the old socket's close to the last command of the new session.
#include <chrono>
#include <cstdio>
#include <memory>
#include <cstring>
#include <string>

#include "app/CommandCodes.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "app/StatusLines.h"
#include "nntp/CertificateAlert.h"
#include "nntp/NewsConnection.h"
#include "nntp/ResponseText.h"
#include "nntp/ServerAddress.h"
#include "nntp/SessionLayers.h"
#include "nntp/StatusLine.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Menu.h"

namespace {

// How long QUIT waits for the server's goodbye; a server that says nothing in that time is left
// without one.
constexpr std::chrono::milliseconds kQuitReplyLimit{2000};

}  // namespace

bool OrvikWin::GetaSocket() {
  const ServerAddress server =
      SplitServerAddress(Session().settings.ServerName().c_str(), NewsPort);
  News.SetCertificatePolicy(DataPath("TrustedCertificates"), AskAboutCertificate);
  if (News.Open(server)) {
    const std::string notKept = News.LastError();
    if (!notKept.empty()) StatusPanel->NSStat(kStatusInfo, notKept.c_str());
    return true;
  }
  // Why there is no connection goes on the line above the caller's "No Network.": refused, no
  // such host, timed out, a failed TLS handshake. With no server named there is nothing to add.
  const std::string why = News.LastError();
  if (!server.host.empty() && !why.empty()) StatusPanel->NSStat(kStatusInfo, why.c_str());
  return false;
}

int OrvikWin::NLineReturn() {
  NewsConnection::Exchange exchange(News);
  if (!exchange.Held()) return 0;
  ReadStatus status = ReadStatus::kComplete;
  int count = exchange.ReadStatusLine(&status);
  // A server that closed the connection is lost just as one that went silent; no need to wait
  // out the time limit for it.
  if (status == ReadStatus::kTimedOut || status == ReadStatus::kClosed) {
    StatusPanel->NSStat(kStatusReply, "Lost Connection!");
  }
  return count;
}

bool OrvikWin::NCommand(const char* command) {
  NewsConnection::Exchange exchange(News);
  const std::string line = CommandLine(command ? command : "");
  const std::string text = line.substr(0, line.size() - 2);
  if (!exchange.Held()) {
    // Another thread asks the user about the connection: this command waits for nobody.
    LastResponse = kNoStatusCode;
    return false;
  }

  for (int attempt = 0;; ++attempt) {
    exchange.Send(line);
    if (EchoCommands) StatusPanel->NSStat(kStatusCommand, text.c_str());
    if (NLineReturn() > 2) {
      LastResponse = StatusCode(ResponseLine);
      if (EchoCommands) StatusPanel->NSStat(kStatusReply, NTTP_resp(LastResponse));
      break;
    }
    StatusPanel->NSStat(kStatusReply, "No data returned Retrying..");
    NewsConnection::Silence next = News.AfterSilence(attempt);
    if (next == NewsConnection::Silence::kResend) continue;
    if (next == NewsConnection::Silence::kGiveUp) {
      // The connection being made has gone silent: give it up rather than start yet another
      // reconnection from inside this one.
      LastResponse = kNoStatusCode;
      News.Close();
      return false;
    }
    if (!ReIntConnect()) return false;
    break;
  }
  return LastResponse != 201;
}

bool OrvikWin::ReIntConnect() {
  NewsConnection::Exchange exchange(News);
  if (!exchange.Held()) {
    StatusPanel->NSStat(kStatusInfo, NewsConnection::kAwaitingAnswer);
    StatusPanel->NSStat(kStatusInfo, "No Network.");
    return false;
  }
  bool hadConnection = false;
  if (News.Connected()) {
    News.Close();
    hadConnection = true;
  }
  const SettingsRecord settings = Session().settings.Get();
  // A connection that logs in asks the server for STARTTLS first, so that the password crosses
  // encrypted where the server allows; a failed handshake there is made again without it.
  bool startTls = settings.AuthNeeded;
  NewsConnection::ReconnectScope reconnecting(News);
  for (;;) {
    if (!GetaSocket()) {
      StatusPanel->NSStat(kStatusInfo, "No Network.");
      return false;
    }
    StatusPanel->NSStat(kStatusInfo, "Network - Ready");

    // The greeting within the time left for connecting: a server that takes the connection
    // and says nothing is given up as one that does not answer, not waited for command by
    // command.
    ReadStatus greeting = ReadStatus::kComplete;
    exchange.ReadGreeting(&greeting);
    if (greeting == ReadStatus::kTimedOut || greeting == ReadStatus::kClosed) {
      StatusPanel->NSStat(kStatusReply, "Lost Connection!");
      LastResponse = kNoStatusCode;
      News.Close();
      StatusPanel->NSStat(kStatusInfo, "No Network.");
      return false;
    }
    LastResponse = StatusCode(ResponseLine);
    StatusPanel->NSStat(kStatusReply, NTTP_resp(LastResponse));
    if (!startTls || News.Layers().tls) break;
    TlsUpgrade upgrade = UpgradeToTls(this, !settings.Password.empty());
    if (upgrade == TlsUpgrade::kStop) {
      News.Close();
      StatusPanel->NSStat(kStatusInfo, "No Network.");
      return false;
    }
    if (upgrade != TlsUpgrade::kRetryPlain) break;
    startTls = false;
  }

  if (settings.AuthNeeded) {
    StatusPanel->NSStat(kStatusInfo, Authentication() ? "Authenicated." : "Authenication Failed.");
  }

  bool readerMode = NCommand("MODE READER");
  UseXover = readerMode && LastResponse <= 499;
  // Compression only after the login, and only where the server was asked what it offers.
  if ((settings.AuthNeeded || News.Layers().tls) && News.Connected()) CompressIfOffered(this);

  // The server's current group is the one the user works in; with no group chosen yet there is
  // nothing to select ("GROUP" without a name is only a syntax error).
  const std::string group = CurrentGroupName();
  if (hadConnection && !group.empty()) NCommand(("GROUP " + group).c_str());
  // A new connection that went silent while it was being set up has been given up again.
  return News.Connected();
}

void OrvikWin::NQuit() {
  NewsConnection::Exchange exchange(News);
  if (!exchange.Held() || !News.Connected()) return;
  ResponseLine[0] = '\0';
  exchange.Send("QUIT\r\n");
  StatusPanel->NSStat(kStatusCommand, "QUIT");
  // The reply as soon as it comes, within the limit; a connection shut down at quitting time
  // ends the wait at once.
  exchange.ReadLine(ResponseLine, sizeof ResponseLine, kQuitReplyLimit, nullptr);
  size_t length = std::strlen(ResponseLine);
  if (length > 0 && ResponseLine[length - 1] == '\r') ResponseLine[--length] = '\0';
  // A plain lookup: at the end of the session an odd reply must not start a reconnection.
  if (length > 3) {
    StatusPanel->NSStat(kStatusReply,
                        ResponseText(LeadingNumber(ResponseLine), General, sizeof General));
  }
  News.Close();
}

namespace {

// The main window's rules as a NewsSession, for code that is handed one.
class MainWindowSession : public NewsSession {
 public:
  explicit MainWindowSession(OrvikWin* window) : window_(window) {}
  NewsConnection& Connection() override { return window_->News; }
  bool Command(const char* text) override { return window_->NCommand(text); }
  int LastStatus() const override { return LastResponse.load(); }
  void Answered(const char* text, int status) override {
    LastResponse = status;
    if (window_->EchoCommands) {
      window_->StatusPanel->NSStat(kStatusCommand, text);
      window_->StatusPanel->NSStat(kStatusReply, window_->NTTP_resp(status));
    }
  }

 private:
  OrvikWin* window_;
};

}  // namespace

std::unique_ptr<NewsSession> MakeMainWindowSession(OrvikWin* window) {
  return std::make_unique<MainWindowSession>(window);
}

void OrvikWin::AquireServer() {
  // While the session is set up, the lists may not start anything and the menus are off.
  if (Lock()) {
    if (SubscribedList) SubscribedList->SetSelectionMessage(new BMessage(kMxxx));
    if (ThreadList) ThreadList->SetInvocationMessage(new BMessage(kMxxx));
    if (MenuBar) MenuBar->SetEnabled(false);
    Unlock();
  }

  ReIntConnect();

  // The group list is needed offline too; new groups and resending need the server.
  GetGroups();
  if (News.Connected()) {
    GetNewGroups();
    RecoverResend();
  }

  if (Lock()) {
    if (ThreadList) ThreadList->SetInvocationMessage(new BMessage(kMvtn));
    if (MenuBar) MenuBar->SetEnabled(true);
    if (SubscribedList) SubscribedList->SetSelectionMessage(new BMessage(kMgch));
    Unlock();
  }
}
