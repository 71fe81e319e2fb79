// Opening an article: the reader's fetch (reader/ArticleFetch.h, GROUP, HEAD and BODY sent
// together) beside a minimal client that sends the same three commands together too (the
// pipelined baseline: one round trip, as the reader's), reads the answers with plain recv
// calls (TCP_QUICKACK re-armed before each) and writes the same file with one write. Each
// iteration opens the article once; `shown:1` is the reader's fetch followed by what its window
// makes of the texts before they go into its views (the body decoded for display, every header
// value's encoded words decoded), the minimal client has nothing to show.
//
// BM_OpenArticle: an article of about 3 KB posted to INN (on 127.0.0.1:119, started with
// tests/support/inn/inn-start.sh), read directly (rtt_ms:0) and through bench/delay_proxy.py
// holding every chunk back 12.5 ms each way (rtt_ms:25). `per_rtt` is the time of one open over
// the round trip. BM_StoreLargeBody: an article with a 10 MB body from a server in the
// benchmark on loopback (INN takes no article above its maxartsize of 1 MB); `MBps` is the body
// stored per second. Every iteration checks the stored file and stops the run otherwise.
//
//   tests/support/inn/inn-start.sh
//   build/article_open_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "index/GroupFileStore.h"
#include "nntp/NewsConnection.h"
#include "nntp/ServerAddress.h"
#include "platform/storage/ScratchDirectory.h"
#include "reader/ArticleFetch.h"
#include "reader/MimeText.h"

extern char** environ;

namespace {

constexpr int kInnPort = 119;
constexpr int kProxyPort = 11931;
constexpr size_t kLargeBodyBytes = size_t{10} << 20;

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval limit{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The minimal client: blocking socket; an article's three commands go out together.
class MinimalClient {
 public:
  explicit MinimalClient(int port) : fd_(ConnectTo(port)) {
    if (fd_ < 0) return;
    Line();
    Send("MODE READER\r\n");
    Line();
  }
  ~MinimalClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  void Send(const std::string& line) { send(fd_, line.data(), line.size(), MSG_NOSIGNAL); }
  // One status line, CR LF included.
  std::string Line() {
    for (;;) {
      size_t lf = pending_.find("\r\n");
      if (lf != std::string::npos) {
        std::string line = pending_.substr(0, lf + 2);
        pending_.erase(0, lf + 2);
        return line;
      }
      if (!Receive()) return "";
    }
  }
  // A block through its "." line, the end line left out.
  bool Block(std::string* out) {
    out->clear();
    for (;;) {
      if (pending_.compare(0, 3, ".\r\n") == 0) {
        pending_.erase(0, 3);
        return true;
      }
      size_t end = pending_.find("\r\n.\r\n");
      if (end != std::string::npos) {
        out->append(pending_, 0, end + 2);
        pending_.erase(0, end + 5);
        return true;
      }
      // Keep the last bytes, which may begin the end line.
      if (pending_.size() > 4) {
        out->append(pending_, 0, pending_.size() - 4);
        pending_.erase(0, pending_.size() - 4);
      }
      if (!Receive()) return false;
    }
  }
  // GROUP, HEAD and BODY sent at once, then their answers; the article stored as the reader
  // stores it.
  bool Open(const std::string& group, const std::string& id, const std::string& path) {
    Send("GROUP " + group + "\r\nHEAD " + id + "\r\nBODY " + id + "\r\n");
    if (Line().compare(0, 3, "211") != 0) return false;
    std::string head, body;
    if (Line().compare(0, 3, "221") != 0 || !Block(&head)) return false;
    if (Line().compare(0, 3, "222") != 0 || !Block(&body)) return false;
    std::string file = head + ". \n" + body + "  \n";
    std::replace(file.begin(), file.end(), '\r', ' ');
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size());
    if (fd >= 0) close(fd);
    return ok;
  }

 private:
  bool Receive() {
    int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    char chunk[65536];
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    pending_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  int fd_;
  std::string pending_;
};

using SilentReport = SilentArticleReport;

// A group file of one record, for the article `id`, in a scratch data directory.
void WriteGroupFile(const ScratchDirectory& dir, const std::string& id) {
  std::ofstream(dir.Sub("QX00.ngf"), std::ios::binary)
      << "260301 101010\nBench article\nbench@orvik.test\nMon, 01 Jan 2024\n"
      << id << "\n1\n0\n";
}

// The size of the article file stored.
size_t StoredBytes(const ScratchDirectory& dir) {
  struct stat st;
  return stat(dir.Sub("Currentarticle").c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

// The reader's fetch over one connection of its own.
class ReaderClient {
 public:
  ReaderClient(int port, const ScratchDirectory& dir) : store_(dir.Path()) {
    if (connection_.Open(ServerAddress{"127.0.0.1", port})) {
      {
        NewsConnection::Exchange exchange(connection_);
        exchange.ReadStatusLine();
      }
      session_.Command("MODE READER");
    }
  }
  bool Ok() const { return connection_.Connected(); }
  bool Open(const std::string& group, ArticleText* text) {
    return ArticleFetch(session_, store_, report_).Fetch(group, "QX00.ngf", 0, text) ==
           ArticleResult::kShown;
  }
  // Open, and the texts the reader window puts into its views; their size, 0 when not shown.
  size_t OpenAndShow(const std::string& group, ArticleText* text) {
    if (!Open(group, text)) return 0;
    std::string header;
    for (size_t line = 0; line < text->headerText.size();) {
      size_t lf = text->headerText.find('\n', line);
      size_t end = lf == std::string::npos ? text->headerText.size() : lf + 1;
      header += DecodeHeaderText(std::string_view(text->headerText).substr(line, end - line));
      line = end;
    }
    return header.size() + BodyForDisplay(text->headerText, text->bodyText).size();
  }

 private:
  NewsConnection connection_;
  PlainSession session_{connection_};
  GroupFileStore store_;
  SilentReport report_;
};

// INN's group of the benchmark with its one article, posted once per process.
struct InnArticle {
  std::string group, id;
  bool ok = false;
};

const InnArticle& PostedArticle() {
  static InnArticle posted = [] {
    InnArticle a;
    const std::string run = std::to_string(getpid()) + "." + std::to_string(time(nullptr));
    a.group = "orvik.bench.open.r" + std::to_string(getpid());
    a.id = "<open." + run + "@orvik.test>";
    const std::string make = "timeout 60 " ORVIK_SOURCE_DIR
                             "/tests/support/inn/inn-make-group.sh " +
                             a.group + " y >/dev/null";
    if (std::system(make.c_str()) != 0) return a;
    MinimalClient inn(kInnPort);
    if (!inn.Ok()) return a;
    inn.Send("POST\r\n");
    if (inn.Line().compare(0, 3, "340") != 0) return a;
    std::string article = "From: Bench <bench@orvik.test>\r\nNewsgroups: " + a.group +
                          "\r\nSubject: Bench article\r\nMessage-ID: " + a.id + "\r\n\r\n";
    for (int i = 0; i < 40; ++i) {
      article += "> Line " + std::to_string(i) + " of a body of an ordinary size, quoted.\r\n";
    }
    inn.Send(article + ".\r\n");
    a.ok = inn.Line().compare(0, 3, "240") == 0;
    return a;
  }();
  return posted;
}

// delay_proxy.py in front of INN for as long as the process runs.
bool ProxyRunning() {
  static bool running = [] {
    const std::string script = ORVIK_SOURCE_DIR "/bench/delay_proxy.py";
    std::vector<std::string> argv = {"python3",    script, "--listen",   std::to_string(kProxyPort),
                                     "--delay-ms", "12.5", "--lifetime", "1800"};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    static pid_t pid = -1;
    if (posix_spawnp(&pid, "python3", nullptr, nullptr, args.data(), environ) != 0) return false;
    std::atexit([] {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    });
    for (int i = 0; i < 100; ++i) {
      int fd = ConnectTo(kProxyPort);
      if (fd >= 0) {
        close(fd);
        return true;
      }
      usleep(100000);
    }
    return false;
  }();
  return running;
}

void BM_OpenArticle(benchmark::State& state) {
  const bool reader = state.range(0) == 0;
  const bool delayed = state.range(1) == 25;
  const bool shown = state.range(2) != 0;
  if (shown && !reader) return state.SkipWithError("the minimal client shows nothing");
  const InnArticle& article = PostedArticle();
  if (!article.ok) return state.SkipWithError("the article could not be posted to INN");
  if (delayed && !ProxyRunning()) return state.SkipWithError("delay_proxy.py did not start");
  const int port = delayed ? kProxyPort : kInnPort;
  ScratchDirectory dir;
  WriteGroupFile(dir, article.id);
  ReaderClient readerClient(port, dir);
  MinimalClient minimal(port);
  if (!readerClient.Ok() || !minimal.Ok()) return state.SkipWithError("no connection");
  ArticleText text;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    bool ok = shown    ? readerClient.OpenAndShow(article.group, &text) > 2000
              : reader ? readerClient.Open(article.group, &text)
                       : minimal.Open(article.group, article.id, dir.Sub("Currentarticle"));
    if (!ok) return state.SkipWithError("the article was not stored");
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  if (StoredBytes(dir) < 2000) return state.SkipWithError("the article was not stored whole");
  if (delayed && state.iterations() > 0) {
    state.counters["per_rtt"] = took.count() / static_cast<double>(state.iterations()) / 0.025;
  }
}
BENCHMARK(BM_OpenArticle)
    ->ArgNames({"minimal", "rtt_ms", "shown"})
    ->ArgsProduct({{0, 1}, {0, 25}, {0}})
    ->Args({0, 0, 1})
    ->Args({0, 25, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// A server on loopback that answers GROUP, HEAD and BODY of one article with a 10 MB body, for
// as many openings as its client asks.
class LargeArticleServer {
 public:
  LargeArticleServer() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_, 4);
    getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    std::string line(77, 'x');
    body_ = "222 0 <large@orvik.test>\r\n";
    while (body_.size() < kLargeBodyBytes) body_ += line + "\r\n";
    body_ += ".\r\n";
    thread_ = std::thread([this] { Serve(); });
  }
  ~LargeArticleServer() {
    stop_ = true;
    shutdown(listen_, SHUT_RDWR);
    close(listen_);
    thread_.join();
  }
  int Port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      int fd = accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      std::thread([this, fd] { Answer(fd); }).detach();
    }
  }
  void Answer(int fd) {
    const std::string hello = "200 bench\r\n";
    send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
    std::string pending;
    char chunk[4096];
    for (;;) {
      ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      pending.append(chunk, static_cast<size_t>(n));
      for (size_t lf; (lf = pending.find("\r\n")) != std::string::npos;) {
        const std::string command = pending.substr(0, lf);
        pending.erase(0, lf + 2);
        std::string answer;
        if (command.compare(0, 5, "GROUP") == 0) {
          answer = "211 1 1 1 local.large\r\n";
        } else if (command.compare(0, 4, "HEAD") == 0) {
          answer =
              "221 0 <large@orvik.test>\r\nFrom: Bench <bench@orvik.test>\r\n"
              "Subject: Large\r\n.\r\n";
        } else if (command.compare(0, 4, "BODY") == 0) {
          answer = body_;
        } else {
          answer = "500 what\r\n";
        }
        for (size_t sent = 0; sent < answer.size();) {
          ssize_t m = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
          if (m <= 0) break;
          sent += static_cast<size_t>(m);
        }
      }
    }
    close(fd);
  }

  int listen_ = -1;
  int port_ = 0;
  std::string body_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_StoreLargeBody(benchmark::State& state) {
  const bool reader = state.range(0) == 0;
  LargeArticleServer server;
  ScratchDirectory dir;
  WriteGroupFile(dir, "<large@orvik.test>");
  ReaderClient readerClient(server.Port(), dir);
  MinimalClient minimal(server.Port());
  if (!readerClient.Ok() || !minimal.Ok()) return state.SkipWithError("no connection");
  ArticleText text;
  for (auto _ : state) {
    bool ok = reader ? readerClient.Open("local.large", &text)
                     : minimal.Open("local.large", "<large@orvik.test>", dir.Sub("Currentarticle"));
    if (!ok) return state.SkipWithError("the article was not stored");
    if (StoredBytes(dir) < kLargeBodyBytes) {
      return state.SkipWithError("the body was not stored whole");
    }
  }
  state.counters["MBps"] = benchmark::Counter(static_cast<double>(kLargeBodyBytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StoreLargeBody)
    ->ArgNames({"minimal"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
