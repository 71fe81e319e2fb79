// A relay on 127.0.0.1 between the program and a news server that holds back the server's
// answer to a posted article: once the client has sent POST, then the article up to its "."
// line, the server's next line (its 240 or its refusal) is not passed on. A test kills the
// program while it waits for that line, which leaves it as a kill between the server's answer
// and the filing of the article does: the server has the article, NewArticle is still there.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class AnswerHoldingRelay {
 public:
  // Listens on a free port and relays one connection to 127.0.0.1:`serverPort`.
  explicit AnswerHoldingRelay(int serverPort);
  // Closes both sides wherever the relay is.
  ~AnswerHoldingRelay();
  AnswerHoldingRelay(const AnswerHoldingRelay&) = delete;
  AnswerHoldingRelay& operator=(const AnswerHoldingRelay&) = delete;

  bool Listening() const { return listenFd_ >= 0; }
  // "127.0.0.1:port", the way the program's server setting names it.
  std::string Address() const;
  // Waits at most `limit` (widened by TestTimeScale()) for the answer to an article to be held
  // back; true with that answer's line (CR LF taken off) in `*line` when it was.
  bool WaitHeld(std::chrono::milliseconds limit, std::string* line);

 private:
  void Run();
  // Passes the client's bytes on and follows its lines to the article's "." line.
  void FromClient(const char* bytes, size_t size, int server);
  // Passes the server's bytes on, but holds the first line that comes after the article.
  void FromServer(const char* bytes, size_t size, int client);

  int serverPort_;
  int listenFd_ = -1;
  int port_ = 0;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  // Relay thread only.
  std::string clientLine_;
  std::string serverLine_;
  bool posting_ = false;      // the client sent POST and the article has not ended
  bool articleSent_ = false;  // the article's "." line went to the server

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::string heldLine_;
  std::thread thread_;
};
