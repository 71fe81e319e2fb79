// A news server for tests: it listens on 127.0.0.1, replays a written conversation on its own
// thread, and records every line the client sends. Its waits for the client (Expect, Accept, the
// first connection, WaitForLines, WaitDone) are limits widened by TestTimeScale(); silences and
// pauses are what the server does and keep their length.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One step of a conversation. Build steps with the functions of namespace `script`.
struct ScriptStep {
  enum class Kind { kSend, kExpect, kSilence, kClose, kAccept, kDropUntilClosed };
  Kind kind = Kind::kSend;
  std::vector<std::string> pieces;    // kSend: the bytes to send, with a pause between pieces
  std::string line;                   // kExpect: the line wanted (see script::Expect)
  bool anyLine = false;               // kExpect: any line will do
  std::chrono::milliseconds time{0};  // pause between pieces, silence, or wait limit
};

namespace script {

inline constexpr std::chrono::milliseconds kDefaultWait{5000};

// Sends `bytes` exactly as given.
ScriptStep Send(std::string bytes);
// Sends `line` followed by CR LF.
ScriptStep SendLine(std::string line);
// Sends each piece on its own, pausing `pause` between them (the pieces arrive separately).
ScriptStep SendPieces(std::vector<std::string> pieces, std::chrono::milliseconds pause);
// Waits up to `limit` for the client's next line (CR LF stripped) and checks it: equal to `line`,
// or, when `line` ends in '*', starting with what comes before the '*'. A mismatch or a missing
// line is recorded as an error and the conversation goes on.
ScriptStep Expect(std::string line, std::chrono::milliseconds limit = kDefaultWait);
// Waits up to `limit` for the client's next line, whatever it is.
ScriptStep ExpectAny(std::chrono::milliseconds limit = kDefaultWait);
// Sends nothing for `time`; lines the client sends meanwhile are recorded.
ScriptStep Silence(std::chrono::milliseconds time);
// Closes the connection.
ScriptStep Close();
// Closes the connection if one is open and waits up to `limit` for the client's next one.
ScriptStep Accept(std::chrono::milliseconds limit = kDefaultWait);
// Waits up to `limit` for the client to close the connection and leaves out of the record what
// it sent since the last expected line: bytes that are no lines of the conversation, such as
// the start of a TLS handshake.
ScriptStep DropUntilClosed(std::chrono::milliseconds limit = kDefaultWait);

// What a server says to the program's start-up job: `greeting`, reader mode, a group list of the
// one group misc.test, then no new groups since.
std::vector<ScriptStep> ProgramStartup(const std::string& greeting);

}  // namespace script

// Opens a plain blocking connection to 127.0.0.1:`port` (-1 on failure); the caller closes it.
int ConnectToLoopback(int port);

class ScriptedServer {
 public:
  // Starts listening on 127.0.0.1:`port` (0: any free port) and runs `steps` on its own thread
  // once the first client has connected (waiting at most `firstConnectLimit` for it). When the
  // steps are done, the server keeps recording what the client sends until the client closes.
  explicit ScriptedServer(std::vector<ScriptStep> steps, int port = 0,
                          std::chrono::milliseconds firstConnectLimit = std::chrono::seconds(10));
  // Stops the conversation wherever it is and closes every socket; never waits for a client.
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  // False when the listening socket could not be set up.
  bool Listening() const { return listenFd_ >= 0; }
  int Port() const { return port_; }
  // "127.0.0.1:port", the way the program's server setting names it.
  std::string Address() const;

  // Opens a plain blocking client connection to this server (-1 on failure), for tests of the
  // low-level readers. The caller closes it.
  int ConnectClient() const;

  // Every line received so far, CR LF stripped, in order of arrival over all connections.
  std::vector<std::string> Lines() const;
  // Waits at most `limit` until `count` lines have been received; true when they have.
  bool WaitForLines(size_t count, std::chrono::milliseconds limit) const;
  // Waits at most `limit` until every step has run; true when they have.
  bool WaitDone(std::chrono::milliseconds limit) const;
  // What went differently from the script (missing or unexpected lines, no connection, ...).
  std::vector<std::string> Errors() const;
  // Connections accepted so far.
  int Connections() const;

 private:
  void Run();
  void RunStep(const ScriptStep& step);
  bool AcceptClient(std::chrono::milliseconds limit);
  void CloseClient();
  // Waits until `deadline` (or `stop_`) for bytes from the client and records the lines they
  // complete. False when nothing came: time out, stop, or no open connection.
  bool ReceiveUntil(std::chrono::steady_clock::time_point deadline);
  // Waits until `deadline`, recording whatever the client sends meanwhile.
  void Pause(std::chrono::steady_clock::time_point deadline);
  bool SendBytes(const std::string& bytes);
  void RecordLine(std::string line);
  void AddError(std::string error);

  std::vector<ScriptStep> steps_;
  int listenFd_ = -1;
  int port_ = 0;
  int wakeRead_ = -1;  // a byte on this pipe wakes the server thread to stop
  int wakeWrite_ = -1;
  int clientFd_ = -1;    // used only by the server thread
  std::string partial_;  // bytes of a line not yet complete; server thread only
  size_t expected_ = 0;  // lines already taken by Expect steps; server thread only
  std::chrono::milliseconds firstConnectLimit_;
  std::atomic<bool> stop_{false};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::vector<std::string> errors_;
  int connections_ = 0;
  bool done_ = false;

  std::thread thread_;
};
