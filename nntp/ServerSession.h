// The session's conversation with the news server over its one connection: opening it, sending a
// command and reading its status line, resending after silence, re-making a lost connection
// (greeting, STARTTLS, login, reader mode, compression, the current group again), and saying
// goodbye. Every command, reply and word about the connection goes to the session's echo.
//
// One exchange, a command with its answer, holds the connection; a reconnection holds it from
// the old socket's close to the last command of the new session.
#pragma once

#include <atomic>
#include <string>

#include "nntp/NewsConnection.h"
#include "nntp/SessionEcho.h"

class CurrentGroup;
class DataDirectory;
class SettingsStore;

// What the connection asks the user: a certificate that does not verify, and a login about to
// go to a server without TLS, each asked in a NewsConnection::Question; and what it tells the
// user: a login the server refused.
class ServerQuestions {
 public:
  virtual ~ServerQuestions() = default;
  virtual CertificateAnswer AboutCertificate(const CertificateProblem& problem) = 0;
  // Whether to send the login to `host` on `port` without TLS, which did not come on because
  // `why`; `tlsBefore` when that server did STARTTLS before.
  virtual bool LogInWithoutTls(const std::string& host, int port, const std::string& why,
                               bool tlsBefore) = 0;
  // Tells that the server refused the login or asks for one, in `text`; returns at once, without
  // waiting for the user, so that the connection is held by nobody meanwhile.
  virtual void LoginRefused(const std::string& text) = 0;
};

// What the user is told when the server refuses the login (AUTHINFO answered 481, 482 or 502)
// and when it asks for a login before it gives a group (480 to GROUP).
inline constexpr char kLoginRefusedText[] =
    "The server refused the login. Check the user name and password in Config > Server and "
    "Auth.";
inline constexpr char kLoginRequiredText[] =
    "The server asks for a login before it gives the group. Set the user name and password in "
    "Config > Server and Auth.";

class ServerSession : public NewsSession {
 public:
  // `publishedSocket`, when given, always holds the connection's descriptor or -1.
  ServerSession(const SettingsStore& settings, const DataDirectory& data,
                const CurrentGroup& current, SessionEcho& echo, ServerQuestions& questions,
                std::atomic<int>* publishedSocket = nullptr);

  NewsConnection& Connection() override { return connection_; }
  bool Command(const char* text) override { return NCommand(text); }
  // The status code of the last status line read (the process-wide LastResponse).
  int LastStatus() const override;
  void Answered(const char* text, int status) override;

  // Opens a connection to the server of the settings, trusting what the data directory's
  // TrustedCertificates keeps; why it failed goes to the echo.
  bool GetaSocket();
  // Reads one status line into the connection's status line; its length, 0 when none came.
  int NLineReturn();
  // Sends `command` and reads its status line, sending it again after silence and making the
  // connection anew when it stays silent. False for 201 or when the connection is lost.
  bool NCommand(const char* command);
  // Makes the connection anew: greeting, STARTTLS, login, MODE READER (which settles
  // UseXover), compression, and the current group selected again. True when connected.
  bool ReIntConnect();
  // Says QUIT, shows the goodbye and closes the connection.
  void NQuit();
  // The AUTHINFO USER/PASS exchange with the login of the settings; true when logged in.
  bool Authentication();
  // The text shown for `code`, after putting the conversation right for the codes that say it
  // is out of step (ActionForCode).
  const char* NTTP_resp(int code);
  // Tells the user `text` about a refused login, once per connection attempt: a second refusal
  // before the next ReIntConnect is not told again.
  void TellLoginRefused(const char* text);

  // What the fetches report of the conversation: a command sent and its status code (shown
  // with the plain text of the code) while commands are echoed, a connection lost, and a line
  // of information.
  void EchoSent(const char* command);
  void EchoStatus(int code);
  void ConnectionLost();
  void Inform(const std::string& text);
  void Progress(int step) { echo.Progress(step); }

  // What the session reads: the server and login, where the trust and PlainLogins files are,
  // and the group to select again after a reconnection; where its lines go and who is asked.
  const SettingsStore& settings;
  const DataDirectory& data;
  const CurrentGroup& current;
  SessionEcho& echo;
  ServerQuestions& questions;

  // Whether commands and replies are echoed; off while a password crosses and during a fetch.
  std::atomic<bool> EchoCommands{true};
  // Whether the server takes XOVER (it answered MODE READER).
  std::atomic<bool> UseXover{false};

 private:
  NewsConnection connection_;
  // Whether this connection attempt has told the user of a refused login.
  std::atomic<bool> loginRefusalTold_{false};
};
