// The one connection to the news server: its byte stream, the one buffered reader everything
// the server sends is read through, the status line of the last answer, the exchange lock and
// the rule for a command that gets no answer.
//
// An exchange (a command and all of its answer, a multi-line answer included) is an Exchange
// object: while it lives, no other thread can send on the connection or read from it, so that a
// window reading an article never falls between a worker's pipelined commands and their answers.
// Exchanges nest on one thread (a reconnection inside a command, a command inside a fetch).
// Lock order: a window's lock may be held when an exchange begins, never taken inside one (the
// status panel excepted, which locks only itself).
//
// Nobody waits for the connection while the user is asked something on its behalf (a
// certificate that does not verify, a login without TLS): the question is asked inside a
// Question, and meanwhile an exchange begun on another thread is refused at once instead of
// waiting. A refused exchange finds no connection and changes nothing, so that the asker finds
// the connection as it left it when the answer comes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <set>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "nntp/LineReader.h"

class ByteStream;
class TrustStore;
struct ServerAddress;

// A server certificate that did not verify, put to whoever decides about it.
struct CertificateProblem {
  std::string host;
  int port = 0;
  std::string reason;       // why it did not verify, in words
  std::string fingerprint;  // SHA-256 of the certificate, "AB:CD:..."
  bool changed = false;     // another certificate was trusted for this host before
};
enum class CertificateAnswer { kCancel, kConnectOnce, kTrust };
using CertificateJudge = std::function<CertificateAnswer(const CertificateProblem&)>;

// The layers of the connection's byte stream, from the socket up.
struct StreamLayers {
  bool tls = false;
  bool compressed = false;
  std::string protocol;  // with tls: "TLSv1.3" and the like
};

// The command line sent for `text`: cut at its first CR or LF, so that text from a file cannot
// smuggle in a second command, and to NNTP's 512 bytes with the CR LF that ends it.
std::string CommandLine(std::string_view text);

class NewsConnection {
 public:
  // How long sending may stall before the connection counts as broken.
  static constexpr std::chrono::milliseconds kSendLimit{30000};
  // How long a new connection may take from the first address tried to the server's greeting
  // (every address of the name, the TLS handshake for nntps://), unless set otherwise.
  static constexpr std::chrono::milliseconds kConnectLimit{30000};

  // `publishedSocket`, when given, always holds the connection's descriptor or -1, for code
  // that only asks whether there is a connection.
  explicit NewsConnection(std::atomic<int>* publishedSocket = nullptr);
  ~NewsConnection();
  NewsConnection(const NewsConnection&) = delete;
  NewsConnection& operator=(const NewsConnection&) = delete;

  // Opens a new connection to `server`: every address of its name in turn, the first that
  // answers kept, all within the connect time limit; for nntps:// the TLS handshake follows.
  // The server's greeting is read within the same limit (Exchange::ReadGreeting).
  // False when none could be reached or TLS was refused; LastError() then says why. Callers
  // close the old connection first.
  bool Open(const ServerAddress& server);
  // Upgrades the plain connection to TLS (after the server's 382 answer to STARTTLS), checking
  // the certificate as Open does for nntps://. False, the connection closed, when the handshake
  // failed or the certificate was refused; HandshakeFailed() tells the two apart.
  bool StartTls();
  // Puts the deflate layer on (after the server's 206 answer to COMPRESS DEFLATE); bytes
  // already received behind the 206 line are its first input. False when zlib refused.
  bool StartCompression();
  StreamLayers Layers() const;
  // The server of the connection, as Open was given it.
  std::string Host() const;
  int Port() const;
  // What went wrong in the last Open or StartTls, in words ("" when nothing did): why it failed,
  // or, when it succeeded, that the certificate the user trusted could not be kept.
  std::string LastError() const;
  // Whether the last StartTls failed in the handshake itself (not by a refused certificate).
  bool HandshakeFailed() const { return handshakeFailed_.load(); }
  // Who is asked about a certificate that does not verify, and the file where trusted ones are
  // kept ("" for none). Without a judge such a certificate is refused.
  void SetCertificatePolicy(const std::string& trustFile, CertificateJudge judge);
  // Takes `stream` (already connected) as the connection.
  void Adopt(std::unique_ptr<ByteStream> stream);
  // Closes the connection, so that the next command makes a new one instead of reading the rest
  // of an old answer; nothing when there is none.
  void Close();
  // Whether there is a connection this thread may use: false while another thread's question
  // holds it.
  bool Connected() const { return fd_.load() >= 0 && !HeldForQuestionElsewhere(); }
  // From any thread, without waiting for the exchange under way, when the program ends: shuts
  // the connection down for good, so that whoever waits on it gets its end at once, a
  // connection being made is called off and no new one is opened. Close() still follows in
  // that exchange.
  void ShutDown();
  int Fd() const { return fd_.load(); }

  void SetConnectTimeLimit(std::chrono::milliseconds limit) { connectLimitMs_ = limit.count(); }
  // How long a line may take, and how long a multi-line answer may stay silent.
  void SetTimeLimit(std::chrono::milliseconds limit);
  // How long one whole multi-line answer may take.
  void SetBlockTimeLimit(std::chrono::milliseconds limit);
  // Bytes received and not yet read by anyone.
  size_t Buffered() const;

  // The last status line read, NUL-terminated, its CR kept and its LF not.
  char (&StatusLine())[LineReader::kLineBufferSize] { return statusLine_; }

  // The rule for a command that got no status line on its `attempt`-th try (from 0).
  enum class Silence {
    kResend,     // send the same command once more
    kReconnect,  // make a new connection (the command is not sent again)
    kGiveUp,     // the connection being made went silent: give it up, start no other one
  };
  Silence AfterSilence(int attempt) const;
  // Whether a reconnection is under way in the exchange on this thread.
  bool Reconnecting() const { return reconnectDepth_ > 0; }

  // Marks a reconnection under way for as long as it lives (within an exchange).
  class ReconnectScope {
   public:
    explicit ReconnectScope(NewsConnection& connection) : connection_(connection) {
      ++connection_.reconnectDepth_;
    }
    ~ReconnectScope() { --connection_.reconnectDepth_; }
    ReconnectScope(const ReconnectScope&) = delete;
    ReconnectScope& operator=(const ReconnectScope&) = delete;

   private:
    NewsConnection& connection_;
  };

  // One exchange: holds the connection for this thread while it lives, after the exchange
  // under way on another thread has ended; refused at once instead (Held() false) while that
  // thread asks the user a question. A refused exchange sends nothing and reads nothing.
  class Exchange {
   public:
    explicit Exchange(NewsConnection& connection);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool Held() const { return held_; }
    NewsConnection& Connection() { return connection_; }
    // Sends the bytes as they stand (one or several whole command lines).
    bool Send(std::string_view bytes);
    // Commands go out as soon as they are written (for pipelined commands).
    void SendAtOnce();
    // Reads one line into `out` (LineReader::ReadLine).
    int ReadLine(char* out, size_t outSize, ReadStatus* status = nullptr);
    int ReadLine(char* out, size_t outSize, std::chrono::milliseconds limit, ReadStatus* status);
    // Reads one line into the connection's status line.
    int ReadStatusLine(ReadStatus* status = nullptr);
    // Reads the server's greeting into the status line, within what is left of the connect
    // time limit of the last Open (and never longer than a line may take).
    int ReadGreeting(ReadStatus* status);
    // Reads a multi-line block (LineReader::ReadBlock).
    ReadStatus ReadBlock(std::string* out, size_t maxBytes = LineReader::kMaxBlockBytes,
                         BlockForm form = BlockForm::kUnstuffed);

   private:
    int Refused(char* out, size_t outSize, ReadStatus* status);

    NewsConnection& connection_;
    bool held_ = false;
  };

  // While it lives, the user is being asked something for the exchanges the calling thread
  // holds: other threads' exchanges on those connections are refused instead of waiting. Made
  // around every question put on the way to a connection; nests.
  class Question {
   public:
    Question();
    ~Question();
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;

   private:
    std::vector<NewsConnection*> asking_;
  };

  // What a refused exchange reports as the reason there is no connection.
  static constexpr char kAwaitingAnswer[] =
      "The connection waits for your answer to a question about it.";

 private:
  // Whether a thread other than the calling one holds the connection and asks a question.
  bool HeldForQuestionElsewhere() const;
  void Publish(int fd);
  // Replaces the stream under the reader, keeping the connection's state.
  void Replace(std::unique_ptr<ByteStream> stream);
  // Runs the TLS handshake over the plain socket stream `plain` and judges the certificate.
  bool Secure(std::unique_ptr<ByteStream> plain, std::chrono::steady_clock::time_point deadline);
  // Whether a certificate that did not verify may be used, asking the judge when needed.
  bool AcceptCertificate(const std::string& reason, const std::string& fingerprint);

  // The hold of the exchanges: which thread holds the connection, how deeply, and whether it
  // is asking the user (then nobody waits for it).
  mutable std::mutex holdMutex_;
  std::condition_variable holdChanged_;
  std::thread::id holder_;
  int holdDepth_ = 0;
  int asking_ = 0;
  std::mutex streamLock_;  // held while the stream is replaced, and by ShutDown
  std::unique_ptr<ByteStream> stream_;
  LineReader reader_;
  std::atomic<int> fd_{-1};
  std::atomic<int>* published_;
  std::atomic<bool> shutDown_{false};
  int shutDownEvent_ = -1;  // an eventfd, readable once ShutDown was called
  std::atomic<long long> connectLimitMs_{kConnectLimit.count()};
  // When the last Open must have its greeting; inside exchanges.
  std::chrono::steady_clock::time_point connectDeadline_{};
  char statusLine_[LineReader::kLineBufferSize] = "";
  int reconnectDepth_ = 0;  // only touched inside an exchange
  // The server of the connection (host and port, for the certificate check); inside exchanges.
  std::string host_;
  int port_ = 0;
  StreamLayers layers_;  // inside exchanges; copied out under streamLock_
  std::string lastError_;
  std::atomic<bool> handshakeFailed_{false};
  std::unique_ptr<TrustStore> trustStore_;
  CertificateJudge judge_;
  // Certificates the user let through once, as "host fingerprint", for the rest of the run.
  std::set<std::string> acceptedOnce_;
};

// A conversation on the connection: commands with the session's rules for what is shown, for
// silence and for reconnecting. ServerSession (nntp/ServerSession.h) is the reading session's;
// PlainSession is the one that shows nothing.
class NewsSession {
 public:
  virtual ~NewsSession() = default;
  virtual NewsConnection& Connection() = 0;
  // Sends one command and reads its status line into the connection's status line. False only
  // for status 201 or when the connection was lost and could not be made again.
  virtual bool Command(const char* text) = 0;
  // The status code of the last status line read.
  virtual int LastStatus() const = 0;
  // A command that went out together with others, and the status code its answer began with:
  // shown and kept as Command would have done.
  virtual void Answered(const char* text, int status) = 0;
};

// Commands without a window: nothing is shown, and a command that gets no answer twice loses
// the connection instead of making a new one.
class PlainSession : public NewsSession {
 public:
  explicit PlainSession(NewsConnection& connection) : connection_(connection) {}
  NewsConnection& Connection() override { return connection_; }
  bool Command(const char* text) override;
  int LastStatus() const override { return lastStatus_.load(); }
  void Answered(const char*, int status) override { lastStatus_ = status; }

 private:
  NewsConnection& connection_;
  std::atomic<int> lastStatus_{0};
};
