// The one connection to the news server: opening it, sending a command and reading its status
// line, re-making a lost connection, saying goodbye, and the start-up sequence.
//
// Everything the server sends is read through ConnectionReader, so bytes that belong to the next
// line (or to a multi-line answer a caller reads itself) always stay for their reader. One
// exchange, a command with its answer, holds ConnectionLock; a reconnection holds it from the
// old socket's close to the last command of the new session.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/CommandCodes.h"
#include "app/Nstat.h"
#include "app/OrvikWin.h"
#include "nntp/ResponseText.h"
#include "nntp/ServerAddress.h"
#include "nntp/StatusLine.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Menu.h"

namespace {

// The pause after QUIT before the reply is collected, without any further waiting.
constexpr bigtime_t kQuitPause = 300000;
// How long sending may stall before the connection counts as broken.
constexpr std::chrono::milliseconds kSendLimit{30000};
// Longest command text: the line with its CR LF must fit NNTP's 512 bytes.
constexpr size_t kMaxCommandText = 510;

// Connects `fd` to `address`, giving up after `limitMs`; the socket is blocking again afterwards.
bool ConnectWithin(int fd, const sockaddr_in& address, int limitMs) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  int rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (rc != 0 && errno != EINPROGRESS) return false;
  if (rc != 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                               std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd pfd{fd, POLLOUT, 0};
      int ready = poll(&pfd, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  }
  return fcntl(fd, F_SETFL, flags) == 0;
}

// The first IPv4 address of `host`: a dotted address as it stands when it starts with a digit,
// otherwise (or when that conversion fails) through the resolver.
bool ResolveIPv4(const std::string& host, in_addr* out) {
  if (!host.empty() && host[0] >= '0' && host[0] <= '9' && inet_pton(AF_INET, host.c_str(), out)) {
    return true;
  }
  if (host.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

// Counts a reconnection under way for as long as it lives.
class ReconnectScope {
 public:
  explicit ReconnectScope(int* depth) : depth_(depth) { ++*depth_; }
  ~ReconnectScope() { --*depth_; }
  ReconnectScope(const ReconnectScope&) = delete;
  ReconnectScope& operator=(const ReconnectScope&) = delete;

 private:
  int* depth_;
};

}  // namespace

bool OrvikWin::GetaSocket() {
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  ServerAddress server;
  {
    std::lock_guard<std::mutex> settings(SettingsMutex);
    server = SplitServerAddress(NewsServer, NewsPort);
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server.port));
  if (!ResolveIPv4(server.host, &address.sin_addr) ||
      !ConnectWithin(fd, address, ConnectTimeLimitMs.load())) {
    close(fd);
    return false;
  }
  ConnectionReader.Attach(fd);
  Socket = fd;
  return true;
}

int OrvikWin::NLineReturn() {
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  ReadStatus status = ReadStatus::kComplete;
  int count = ConnectionReader.ReadLine(ResponseLine, sizeof ResponseLine, &status);
  // A server that closed the connection is lost just as one that went silent; no need to wait
  // out the time limit for it.
  if (status == ReadStatus::kTimedOut || status == ReadStatus::kClosed) {
    StatusPanel->NSStat(1, "Lost Connection!");
  }
  return count;
}

bool OrvikWin::NCommand(const char* command) {
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  // One line only: a CR or LF in the text (a group name from a file, say) must not smuggle in a
  // second command; the text is cut there, and cut to fit the line limit.
  std::string text(command ? command : "");
  text.resize(std::min(text.find_first_of("\r\n"), text.size()));
  if (text.size() > kMaxCommandText) text.resize(kMaxCommandText);
  const std::string line = text + "\r\n";

  for (int attempt = 0;; ++attempt) {
    LineReader::SendAll(Socket, line, kSendLimit);
    if (EchoCommands) StatusPanel->NSStat(0, text.c_str());
    if (NLineReturn() > 2) {
      LastResponse = StatusCode(ResponseLine);
      if (EchoCommands) StatusPanel->NSStat(1, NTTP_resp(LastResponse));
      break;
    }
    StatusPanel->NSStat(1, "No data returned Retrying..");
    if (attempt == 0) continue;
    if (ReconnectDepth > 0) {
      // The connection being made has gone silent: give it up rather than start yet another
      // reconnection from inside this one.
      LastResponse = kNoStatusCode;
      if (Socket != -1) close(Socket);
      Socket = -1;
      ConnectionReader.Attach(-1);
      return false;
    }
    if (!ReIntConnect()) return false;
    break;
  }
  return LastResponse != 201;
}

bool OrvikWin::ReIntConnect() {
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  bool hadConnection = false;
  if (Socket != -1) {
    close(Socket);
    Socket = -1;
    ConnectionReader.Attach(-1);
    hadConnection = true;
  }
  if (!GetaSocket()) {
    StatusPanel->NSStat(2, "No Network.");
    return false;
  }
  StatusPanel->NSStat(2, "Network - Ready");
  ReconnectScope reconnecting(&ReconnectDepth);

  NLineReturn();
  LastResponse = StatusCode(ResponseLine);
  StatusPanel->NSStat(1, NTTP_resp(LastResponse));

  if (CurrentSettings().AuthNeeded) {
    StatusPanel->NSStat(2, Authentication() ? "Authenicated." : "Authenication Failed.");
  }

  bool readerMode = NCommand("MODE READER");
  UseXover = readerMode && LastResponse <= 499;

  // The server's current group is the one the user works in; with no group chosen yet there is
  // nothing to select ("GROUP" without a name is only a syntax error).
  if (hadConnection && CurrentGroup[0] != '\0') {
    char command[8 + sizeof CurrentGroup];
    std::snprintf(command, sizeof command, "GROUP %s", CurrentGroup);
    NCommand(command);
  }
  // A new connection that went silent while it was being set up has been given up again.
  return Socket != -1;
}

void OrvikWin::NQuit() {
  std::lock_guard<std::recursive_mutex> exchange(ConnectionLock);
  if (Socket == -1) return;
  ResponseLine[0] = '\0';
  LineReader::SendAll(Socket, "QUIT\r\n", kSendLimit);
  StatusPanel->NSStat(0, "QUIT");
  snooze(kQuitPause);
  // Only what has arrived by now: a limit of zero never waits.
  ConnectionReader.ReadLine(ResponseLine, sizeof ResponseLine, std::chrono::milliseconds(0),
                            nullptr);
  size_t length = std::strlen(ResponseLine);
  if (length > 0 && ResponseLine[length - 1] == '\r') ResponseLine[--length] = '\0';
  // A plain lookup: at the end of the session an odd reply must not start a reconnection.
  if (length > 3) {
    StatusPanel->NSStat(1, ResponseText(LeadingNumber(ResponseLine), General, sizeof General));
  }
  close(Socket);
  Socket = -1;
  ConnectionReader.Attach(-1);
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
  if (Socket != -1) {
    GetNewGroups();
    // Still to come here: an article that was not sent is offered again (RecoverResend).
  }

  if (Lock()) {
    if (ThreadList) ThreadList->SetInvocationMessage(new BMessage(kMvtn));
    if (MenuBar) MenuBar->SetEnabled(true);
    if (SubscribedList) SubscribedList->SetSelectionMessage(new BMessage(kMgch));
    Unlock();
  }
}
