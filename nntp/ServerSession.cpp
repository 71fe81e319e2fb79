// The session's rules over the one connection object (nntp/NewsConnection.h): what the echo
// shows, when a silent command is sent again and when the connection is made anew.
#include "nntp/ServerSession.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/Globals.h"
#include "app/StatusLines.h"
#include "nntp/ResponseText.h"
#include "nntp/ServerAddress.h"
#include "nntp/SessionLayers.h"
#include "nntp/StatusLine.h"
#include "session/CurrentGroup.h"
#include "session/DataDirectory.h"
#include "session/SettingsStore.h"

namespace {

// How long QUIT waits for the server's goodbye; a server that says nothing in that time is left
// without one.
constexpr std::chrono::milliseconds kQuitReplyLimit{2000};

}  // namespace

ServerSession::ServerSession(const SettingsStore& settings, const DataDirectory& data,
                             const CurrentGroup& current, SessionEcho& echo,
                             ServerQuestions& questions, std::atomic<int>* publishedSocket)
    : settings(settings),
      data(data),
      current(current),
      echo(echo),
      questions(questions),
      connection_(publishedSocket) {}

int ServerSession::LastStatus() const { return LastResponse.load(); }

void ServerSession::Answered(const char* text, int status) {
  LastResponse = status;
  if (EchoCommands) {
    echo.Echo(kStatusCommand, text);
    echo.Echo(kStatusReply, NTTP_resp(status));
  }
}

void ServerSession::EchoSent(const char* command) {
  if (EchoCommands) echo.Echo(kStatusCommand, command);
}

void ServerSession::EchoStatus(int code) {
  LastResponse = code;
  if (EchoCommands) {
    char general[256];
    echo.Echo(kStatusReply, ResponseText(code, general, sizeof general));
  }
}

void ServerSession::ConnectionLost() { echo.Echo(kStatusReply, "Lost Connection!"); }

void ServerSession::Inform(const std::string& text) { echo.Echo(kStatusInfo, text); }

bool ServerSession::GetaSocket() {
  const ServerAddress server = SplitServerAddress(settings.ServerName().c_str(), NewsPort);
  connection_.SetCertificatePolicy(
      data.Path("TrustedCertificates"),
      [this](const CertificateProblem& problem) { return questions.AboutCertificate(problem); });
  if (connection_.Open(server)) {
    const std::string notKept = connection_.LastError();
    if (!notKept.empty()) Inform(notKept);
    return true;
  }
  // Why there is no connection goes on the line above the caller's "No Network.": refused, no
  // such host, timed out, a failed TLS handshake. With no server named there is nothing to add.
  const std::string why = connection_.LastError();
  if (!server.host.empty() && !why.empty()) Inform(why);
  return false;
}

int ServerSession::NLineReturn() {
  NewsConnection::Exchange exchange(connection_);
  if (!exchange.Held()) return 0;
  ReadStatus status = ReadStatus::kComplete;
  int count = exchange.ReadStatusLine(&status);
  // A server that closed the connection is lost just as one that went silent; no need to wait
  // out the time limit for it.
  if (status == ReadStatus::kTimedOut || status == ReadStatus::kClosed) {
    ConnectionLost();
  }
  return count;
}

bool ServerSession::NCommand(const char* command) {
  NewsConnection::Exchange exchange(connection_);
  const std::string line = CommandLine(command ? command : "");
  const std::string text = line.substr(0, line.size() - 2);
  if (!exchange.Held()) {
    // Another thread asks the user about the connection: this command waits for nobody.
    LastResponse = kNoStatusCode;
    return false;
  }

  for (int attempt = 0;; ++attempt) {
    exchange.Send(line);
    if (EchoCommands) echo.Echo(kStatusCommand, text);
    if (NLineReturn() > 2) {
      LastResponse = StatusCode(connection_.StatusLine());
      if (EchoCommands) echo.Echo(kStatusReply, NTTP_resp(LastResponse));
      break;
    }
    echo.Echo(kStatusReply, "No data returned Retrying..");
    NewsConnection::Silence next = connection_.AfterSilence(attempt);
    if (next == NewsConnection::Silence::kResend) continue;
    if (next == NewsConnection::Silence::kGiveUp) {
      // The connection being made has gone silent: give it up rather than start yet another
      // reconnection from inside this one.
      LastResponse = kNoStatusCode;
      connection_.Close();
      return false;
    }
    if (!ReIntConnect()) return false;
    break;
  }
  // A group that needs a login is a login refused: the user is told where to set it.
  if (LastResponse == 480 && text.compare(0, 6, "GROUP ") == 0)
    TellLoginRefused(kLoginRequiredText);
  return LastResponse != 201;
}

void ServerSession::TellLoginRefused(const char* text) {
  if (loginRefusalTold_.exchange(true)) return;
  questions.LoginRefused(text);
}

bool ServerSession::ReIntConnect() {
  NewsConnection::Exchange exchange(connection_);
  if (!exchange.Held()) {
    echo.Echo(kStatusInfo, NewsConnection::kAwaitingAnswer);
    echo.Echo(kStatusInfo, "No Network.");
    return false;
  }
  bool hadConnection = false;
  if (connection_.Connected()) {
    connection_.Close();
    hadConnection = true;
  }
  const SettingsRecord record = settings.Get();
  // A connection that logs in asks the server for STARTTLS first, so that the password crosses
  // encrypted where the server allows; a failed handshake there is made again without it.
  bool startTls = record.AuthNeeded;
  loginRefusalTold_ = false;
  NewsConnection::ReconnectScope reconnecting(connection_);
  for (;;) {
    if (!GetaSocket()) {
      echo.Echo(kStatusInfo, "No Network.");
      return false;
    }
    echo.Echo(kStatusInfo, "Network - Ready");

    // The greeting within the time left for connecting: a server that takes the connection
    // and says nothing is given up as one that does not answer, not waited for command by
    // command.
    ReadStatus greeting = ReadStatus::kComplete;
    exchange.ReadGreeting(&greeting);
    if (greeting == ReadStatus::kTimedOut || greeting == ReadStatus::kClosed) {
      ConnectionLost();
      LastResponse = kNoStatusCode;
      connection_.Close();
      echo.Echo(kStatusInfo, "No Network.");
      return false;
    }
    LastResponse = StatusCode(connection_.StatusLine());
    echo.Echo(kStatusReply, NTTP_resp(LastResponse));
    if (!startTls || connection_.Layers().tls) break;
    TlsUpgrade upgrade = UpgradeToTls(*this, !record.Password.empty());
    if (upgrade == TlsUpgrade::kStop) {
      connection_.Close();
      echo.Echo(kStatusInfo, "No Network.");
      return false;
    }
    if (upgrade != TlsUpgrade::kRetryPlain) break;
    startTls = false;
  }

  if (record.AuthNeeded) {
    echo.Echo(kStatusInfo, Authentication() ? "Authenicated." : "Authenication Failed.");
  }

  bool readerMode = NCommand("MODE READER");
  UseXover = readerMode && LastResponse <= 499;
  // Compression only after the login, and only where the server was asked what it offers.
  if ((record.AuthNeeded || connection_.Layers().tls) && connection_.Connected())
    CompressIfOffered(*this);

  // The server's current group is the one the user works in; with no group chosen yet there is
  // nothing to select ("GROUP" without a name is only a syntax error).
  const std::string group = current.Name();
  if (hadConnection && !group.empty()) NCommand(("GROUP " + group).c_str());
  // A new connection that went silent while it was being set up has been given up again.
  return connection_.Connected();
}

void ServerSession::NQuit() {
  NewsConnection::Exchange exchange(connection_);
  if (!exchange.Held() || !connection_.Connected()) return;
  char(&line)[LineReader::kLineBufferSize] = connection_.StatusLine();
  line[0] = '\0';
  exchange.Send("QUIT\r\n");
  echo.Echo(kStatusCommand, "QUIT");
  // The reply as soon as it comes, within the limit; a connection shut down at quitting time
  // ends the wait at once.
  exchange.ReadLine(line, sizeof line, kQuitReplyLimit, nullptr);
  size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
  // A plain lookup: at the end of the session an odd reply must not start a reconnection.
  if (length > 3) {
    echo.Echo(kStatusReply, ResponseText(LeadingNumber(line), General, sizeof General));
  }
  connection_.Close();
}
