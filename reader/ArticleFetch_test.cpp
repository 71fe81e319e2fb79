// The article fetch as a plain object against the scripted server: what is sent and when, what
// the Currentarticle file and the texts hold, how every failure ends, and the read flag.
#include "reader/ArticleFetch.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "archive/ArchivedArticle.h"
#include "compose/Reply.h"
#include "index/GroupFileStore.h"
#include "nntp/LineReader.h"
#include "nntp/ServerAddress.h"
#include "binaries/Knit.h"
#include "binaries/MimeAttachment.h"
#include "tests/support/ReconnectingSession.h"
#include "tests/support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class RecordingReport : public ArticleReport {
 public:
  void Record(const std::string& subject, const std::string& author) override {
    lines.push_back("record " + subject + " / " + author);
  }
  void Sent(const char* command) override { lines.push_back(std::string("c> ") + command); }
  void Answered(int code) override { lines.push_back("s< " + std::to_string(code)); }
  void ConnectionLost() override { lines.push_back("lost"); }
  void Fetching(bool body) override { lines.push_back(body ? "fetching body" : "fetching head"); }
  void NotStored(const std::string& reason) override { lines.push_back("not stored: " + reason); }
  std::vector<std::string> lines;
};

// A group file of two records; the second is the article fetched.
const char kGroupFile[] =
    "260301 101010\n"
    "First\nann@x\nMon, 01 Jan 2024\n<first@x>\n1\n0\n"
    "Second subject\nBob Stone\nTue, 02 Jan 2024\n<second@x>\n1\n<first@x>\n";
constexpr int64_t kSecondRecord = 43;  // after the first record's six lines

const char kHead[] =
    "Path: x!not-for-mail\r\nFrom: Bob Stone <bob@example.org>\r\nSubject: Second subject\r\n"
    "Message-ID: <second@x>\r\n";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ArticleFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvik-article-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "QX00.ngf", std::ios::binary) << kGroupFile;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Connect(const ScriptedServer& server) {
    ASSERT_TRUE(server.Listening());
    ASSERT_TRUE(connection_.Open(ServerAddress{"127.0.0.1", server.Port()}));
    connection_.SetTimeLimit(500ms);
  }
  ArticleResult Fetch(int64_t offset = kSecondRecord) {
    GroupFileStore store(dir_.string());
    return ArticleFetch(session_, store, report_).Fetch("local.test", "QX00.ngf", offset, &text_);
  }
  // The second record fetched over a connection of its own to `server`.
  ArticleResult FetchOnce(const ScriptedServer& server) {
    NewsConnection connection;
    if (!connection.Open(ServerAddress{"127.0.0.1", server.Port()})) {
      return ArticleResult::kHeadFailed;
    }
    PlainSession session(connection);
    GroupFileStore store(dir_.string());
    return ArticleFetch(session, store, report_)
        .Fetch("local.test", "QX00.ngf", kSecondRecord, &text_);
  }
  std::string Article() { return Read(dir_ / "Currentarticle"); }
  // The read flag of the second record.
  char SecondFlag() { return Read(dir_ / "QX00.ngf")[14 + kSecondRecord + 53]; }

  fs::path dir_;
  NewsConnection connection_;
  PlainSession session_{connection_};
  RecordingReport report_;
  ArticleText text_;
};

// The three commands go out before the server answers any of them, the article is stored with
// blanks for CRs and its dot-stuffing undone, and the texts are the file's two halves.
TEST_F(ArticleFetchTest, CommandsGoOutTogetherAndTheArticleIsStored) {
  ScriptedServer server({script::Expect("GROUP local.test"), script::Expect("HEAD <second@x>"),
                         script::Expect("BODY <second@x>"),
                         script::SendLine("211 2 1 2 local.test"),
                         script::Send(std::string("221 0 <second@x>\r\n") + kHead + ".\r\n"),
                         script::Send("222 0 <second@x>\r\nHello.\r\n..dotted\r\n"
                                      "> quoted\r\n.\r\n")});
  Connect(server);
  EXPECT_EQ(Fetch(), ArticleResult::kShown);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();

  const std::string head =
      "Path: x!not-for-mail \nFrom: Bob Stone <bob@example.org> \nSubject: Second subject \n"
      "Message-ID: <second@x> \n";
  const std::string body = "Hello. \n.dotted \n> quoted \n";
  EXPECT_EQ(Article(), head + ". \n" + body + "  \n");
  EXPECT_EQ(text_.headerText, head);
  EXPECT_EQ(text_.bodyText, " \n" + body + "  \n");
  EXPECT_EQ(text_.subject, "Second subject");
  EXPECT_EQ(text_.author, "Bob Stone");
  EXPECT_EQ(text_.senderAddress, "bob@example.org");
  EXPECT_TRUE(text_.marked);
  EXPECT_EQ(SecondFlag(), '0');
  EXPECT_EQ(report_.lines, (std::vector<std::string>{
                               "record Second subject / Bob Stone", "fetching head",
                               "c> GROUP local.test", "c> HEAD <second@x>", "c> BODY <second@x>",
                               "s< 211", "s< 221", "fetching body", "s< 222"}));
  std::string_view storedHead, storedBody;
  std::string file = Article();
  ASSERT_TRUE(SplitStoredArticle(file, &storedHead, &storedBody));
  EXPECT_EQ(storedHead, text_.headerText);
  EXPECT_EQ(storedBody, text_.bodyText);
}

// However the answers are cut into pieces on the wire, the stored file is the same; an empty
// body ends at once.
TEST_F(ArticleFetchTest, EndLinesAloneSplitOrAtOnceEndTheBlocks) {
  struct Case {
    const char* name;
    std::vector<std::string> head;
    std::vector<std::string> body;
    std::string stored;
  };
  const std::string h = "Subject: s\r\n";
  const std::vector<Case> cases = {
      {"end lines alone",
       {"221 ok\r\n" + h, ".\r\n"},
       {"222 ok\r\nline\r\n", ".\r\n"},
       "Subject: s \n. \nline \n  \n"},
      {"end lines split",
       {"221 ok\r\n" + h + ".", "\r", "\n"},
       {"222 ok\r\nline\r\n.", "\r\n"},
       "Subject: s \n. \nline \n  \n"},
      {"empty body", {"221 ok\r\n" + h + ".\r\n"}, {"222 ok\r\n.\r\n"}, "Subject: s \n. \n  \n"},
      {"a line of one dot stuffed",
       {"221 ok\r\n" + h + ".\r\n"},
       {"222 ok\r\n", "..\r\n", "..", ".\r\n.\r\n"},
       "Subject: s \n. \n. \n.. \n  \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server({script::ExpectAny(), script::ExpectAny(), script::ExpectAny(),
                           script::SendLine("211 2 1 2 local.test"),
                           script::SendPieces(c.head, 30ms), script::SendPieces(c.body, 30ms)});
    EXPECT_EQ(FetchOnce(server), ArticleResult::kShown);
    EXPECT_EQ(Article(), c.stored);
    EXPECT_EQ(text_.headerText, "Subject: s \n");
  }
}

// A header line that would be stored as the end of the headers (a line of one dot, which the
// server sends doubled, or a dot after a bare LF) keeps a second dot: the file splits where the
// fetch split it, for the views, a follow-up and an e-mail answer alike.
TEST_F(ArticleFetchTest, HeaderLineOfOneDotIsNoEndOfTheHeaders) {
  struct Case {
    const char* name;
    std::string head;    // the header lines as sent
    std::string stored;  // as the file holds them
  };
  const std::string from = "From: Bob <bob@example.org>\r\n";
  const std::string storedFrom = "From: Bob <bob@example.org> \n";
  const std::vector<Case> cases = {
      {"a dot line among the headers", "Path: x\r\n..\r\n" + from,
       "Path: x \n.. \n" + storedFrom},
      {"a dot line first", "..\r\n" + from, ".. \n" + storedFrom},
      {"dot lines in a row", "..\r\n..\r\n" + from, ".. \n.. \n" + storedFrom},
      {"a dot after a bare LF", "X-Odd: a\n.\r\n" + from, "X-Odd: a\n.. \n" + storedFrom},
      {"two dots as sent", "...\r\n" + from, ".. \n" + storedFrom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server({script::ExpectAny(), script::ExpectAny(), script::ExpectAny(),
                           script::Send("211 2 1 2 local.test\r\n221 0 <second@x>\r\n" + c.head +
                                        ".\r\n222 0 <second@x>\r\nbody\r\n.\r\n")});
    ASSERT_EQ(FetchOnce(server), ArticleResult::kShown);
    const std::string file = Article();
    EXPECT_EQ(file, c.stored + ". \nbody \n  \n");
    EXPECT_EQ(text_.headerText, c.stored);
    EXPECT_EQ(text_.senderAddress, "bob@example.org");
    std::string_view head, body;
    ASSERT_TRUE(SplitStoredArticle(file, &head, &body));
    EXPECT_EQ(head, text_.headerText);
    EXPECT_EQ(body, text_.bodyText);
    EXPECT_EQ(ReadReplyValues(file).from, "Bob <bob@example.org>");
    EXPECT_EQ(QuoteForMail(StoredBody(file)), ">body\n> \n");
  }
}

// A server that answers GROUP, HEAD and BODY at once with a body of `bodyBytes` bytes in lines
// of 80, written as fast as the client takes it.
class LongBodyServer {
 public:
  explicit LongBodyServer(size_t bodyBytes) : bodyBytes_(bodyBytes) {
    sockaddr_in at{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
    socklen_t size = sizeof at;
    auto* name = reinterpret_cast<sockaddr*>(&at);
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool listening = bind(listen_, name, size) == 0 && listen(listen_, 1) == 0;
    if (listening && getsockname(listen_, name, &size) == 0) port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  int Port() const { return port_; }
  // Ends the accept if no client came.
  ~LongBodyServer() {
    shutdown(listen_, SHUT_RDWR);
    close(listen_);
    thread_.join();
  }

 private:
  size_t bodyBytes_;
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;

  void Serve() {
    const int fd = accept(listen_, nullptr, nullptr);
    if (fd < 0) return;
    // A client that stops reading ends the server instead of holding it.
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    auto sendAll = [fd](std::string_view bytes) {
      while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
      }
      return true;
    };
    // GROUP, HEAD and BODY are read first: a socket closed with them unread would be reset.
    char command[256];
    for (int lfs = 0; lfs < 3;) {
      const ssize_t n = recv(fd, command, sizeof command, 0);
      if (n <= 0) break;
      lfs += static_cast<int>(std::count(command, command + n, '\n'));
    }
    std::string lines;
    while (lines.size() < 64 * 1024) lines += std::string(78, 'x') + "\r\n";
    bool open = sendAll("211 2 1 2 local.test\r\n221 0 <second@x>\r\nSubject: s\r\n.\r\n"
                        "222 0 <second@x>\r\n");
    for (size_t sent = 0; open && sent < bodyBytes_; sent += lines.size()) open = sendAll(lines);
    if (open) sendAll(".\r\n");
    close(fd);
  }
};

// A body larger than the fetch keeps is cut after its last whole line that fits, whatever its
// size: one that runs on past all the connection's reader skips is cut the same way, and the
// connection, out of step, is closed.
TEST_F(ArticleFetchTest, LongBodiesAreCutToTheLinesKeptWhateverTheirSize) {
  constexpr size_t kKept = size_t{1} << 20;
  constexpr size_t kLinesKept = kKept / 80;
  struct Case {
    const char* name;
    size_t bodyBytes;
    bool stillConnected;
  };
  const Case cases[] = {
      {"longer than kept", 4 * kKept, true},
      {"longer than the reader skips", LineReader::kMaxBlockBytes + kKept, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LongBodyServer server(c.bodyBytes);
    NewsConnection connection;
    ASSERT_TRUE(connection.Open(ServerAddress{"127.0.0.1", server.Port()}));
    PlainSession session(connection);
    GroupFileStore store(dir_.string());
    ASSERT_EQ(ArticleFetch(session, store, report_, kKept)
                  .Fetch("local.test", "QX00.ngf", kSecondRecord, &text_),
              ArticleResult::kShown);
    EXPECT_TRUE(text_.cut);
    EXPECT_EQ(connection.Connected(), c.stillConnected);
    const std::string file = Article();
    const std::string line = std::string(78, 'x') + " \n";
    ASSERT_EQ(file.size(), 15 + kLinesKept * line.size() + 3);
    EXPECT_EQ(file.substr(0, 15 + line.size()), "Subject: s \n. \n" + line);
    EXPECT_EQ(file.substr(file.size() - line.size() - 3), line + "  \n");
    EXPECT_EQ(text_.bodyText.size(), 2 + kLinesKept * line.size() + 3);
  }
}

// Every failure ends the fetch with its text and leaves the file as the failure says; the record
// is marked read whatever happens, and nothing waits for the rest of a dropped answer.
TEST_F(ArticleFetchTest, FailuresEndWithTheirTextAndLeaveTheFileAsTheySay) {
  const std::string old = "Subject: old \n. \nold body \n  \n";
  const std::string ok211 = "211 2 1 2 local.test\r\n";
  const std::string head = std::string("221 0 <second@x>\r\n") + kHead + ".\r\n";
  const std::string headOnly =
      "Path: x!not-for-mail \nFrom: Bob Stone <bob@example.org> \nSubject: Second subject \n"
      "Message-ID: <second@x> \n. \n";
  struct Case {
    const char* name;
    std::vector<ScriptStep> answers;
    ArticleResult result;
    std::string file;  // what Currentarticle holds afterwards
    bool stillConnected;
  };
  const std::vector<Case> cases = {
      {"no such group",
       {script::Send("411 no such group\r\n430 gone\r\n430 gone\r\n")},
       ArticleResult::kGroupRefused,
       old,
       true},
      {"head gone",
       {script::Send(ok211 + "430 no such article\r\n430 no\r\n")},
       ArticleResult::kHeadGone,
       old,
       true},
      {"head unexpected",
       {script::Send(ok211 + "423 no article\r\n423 no\r\n")},
       ArticleResult::kHeadUnexpected,
       old,
       true},
      {"closed in the headers",
       {script::Send(ok211 + "221 0 <second@x>\r\nPath: x\r\n"), script::Close()},
       ArticleResult::kHeadFailed,
       old,
       false},
      {"body gone",
       {script::Send(ok211 + head + "430 gone\r\n")},
       ArticleResult::kBodyGone,
       headOnly,
       true},
      {"body unexpected",
       {script::Send(ok211 + head + "500 what\r\n")},
       ArticleResult::kBodyUnexpected,
       headOnly,
       true},
      {"closed in the body",
       {script::Send(ok211 + head + "222 0 <second@x>\r\nfirst line\r\n.."), script::Close()},
       ArticleResult::kBodyFailed,
       headOnly,
       false},
      {"closed before the body's status",
       {script::Send(ok211 + head), script::Close()},
       ArticleResult::kBodyFailed,
       headOnly,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir_ / "QX00.ngf", std::ios::binary) << kGroupFile;
    std::ofstream(dir_ / "Currentarticle", std::ios::binary) << old;
    std::vector<ScriptStep> steps = {script::ExpectAny(), script::ExpectAny(), script::ExpectAny()};
    steps.insert(steps.end(), c.answers.begin(), c.answers.end());
    ScriptedServer server(steps);
    NewsConnection connection;
    ASSERT_TRUE(connection.Open(ServerAddress{"127.0.0.1", server.Port()}));
    connection.SetTimeLimit(5s);
    PlainSession session(connection);
    GroupFileStore store(dir_.string());
    EXPECT_EQ(ArticleFetch(session, store, report_)
                  .Fetch("local.test", "QX00.ngf", kSecondRecord, &text_),
              c.result);
    EXPECT_EQ(Article(), c.file);
    EXPECT_EQ(SecondFlag(), '0');
    EXPECT_EQ(connection.Connected(), c.stillConnected);
    EXPECT_TRUE(text_.senderAddress.empty());
    EXPECT_TRUE(text_.headerText.empty());
    if (c.stillConnected) {
      // Every answer was read whole: nothing is left for the next command to trip over.
      EXPECT_EQ(connection.Buffered(), 0u);
    }
  }
  EXPECT_STREQ(ArticleFailureText(ArticleResult::kHeadGone),
               "Sorry, Article No Longer Available...");
  EXPECT_STREQ(ArticleFailureText(ArticleResult::kBodyGone),
               "Sorry, Article Nolonger Available...");
  EXPECT_EQ(ArticleFailureText(ArticleResult::kGroupRefused), nullptr);
}

// A Currentarticle that cannot be replaced (a directory in its place) ends the fetch as not
// stored, and the report is told why.
TEST_F(ArticleFetchTest, AnArticleThatCannotBeStoredSaysWhy) {
  fs::create_directory(dir_ / "Currentarticle");
  ScriptedServer server(
      {script::ExpectAny(), script::ExpectAny(), script::ExpectAny(),
       script::Send("211 2 1 2 local.test\r\n221 0 <second@x>\r\n" + std::string(kHead) +
                    ".\r\n222 0 <second@x>\r\nHi\r\n.\r\n")});
  Connect(server);
  EXPECT_EQ(Fetch(), ArticleResult::kNotStored);
  EXPECT_STREQ(ArticleFailureText(ArticleResult::kNotStored), "Article could not be stored...");
  EXPECT_TRUE(fs::is_directory(dir_ / "Currentarticle"));
  ASSERT_FALSE(report_.lines.empty());
  EXPECT_EQ(report_.lines.back().rfind("not stored: ", 0), 0u) << report_.lines.back();
  EXPECT_NE(report_.lines.back().find("Is a directory"), std::string::npos) << report_.lines.back();
  EXPECT_TRUE(text_.headerText.empty());
}

// A Message-ID from the group file that could smuggle a second command, name an article
// number or break the command line is never sent; the record is still marked read.
TEST_F(ArticleFetchTest, UnsendableMessageIDsAreRefusedBeforeAnythingIsSent) {
  const std::vector<std::string> ids = {
      "<a b@x>", "<a\rQUIT@x>", std::string("<a\0b@x>", 7),        "12345", "<a\tb@x>",
      "<>",      "<a@x>>",      "<" + std::string(249, 'a') + ">", ""};
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(SendableMessageID(id));
    std::ofstream(dir_ / "QX00.ngf", std::ios::binary) << "260301 101010\nS\nA\nD\n"
                                                       << id << "\n1\n0\n";
    ScriptedServer server({script::Silence(100ms)});
    NewsConnection connection;
    ASSERT_TRUE(connection.Open(ServerAddress{"127.0.0.1", server.Port()}));
    PlainSession session(connection);
    GroupFileStore store(dir_.string());
    EXPECT_EQ(ArticleFetch(session, store, report_).Fetch("local.test", "QX00.ngf", 0, &text_),
              ArticleResult::kBadMessageID);
    EXPECT_TRUE(server.WaitDone(5s));
    EXPECT_TRUE(server.Lines().empty());
    EXPECT_EQ(Read(dir_ / "QX00.ngf")[14 + 6 + id.size() + 1], '0');
  }
  EXPECT_TRUE(SendableMessageID("<" + std::string(248, 'a') + ">"));
  EXPECT_TRUE(SendableMessageID("<part1.2$x@news.example>"));
}

// Records the fetch cannot use: a missing or foreign file name changes nothing, a torn record
// is not marked, a damaged read flag is not overwritten, and none of them reaches the server.
TEST_F(ArticleFetchTest, MissingFilesAndTornRecordsAreLeftAlone) {
  ScriptedServer server({script::Silence(100ms)});
  Connect(server);
  GroupFileStore store(dir_.string());
  ArticleFetch fetch(session_, store, report_);
  EXPECT_EQ(fetch.Fetch("local.test", "QX01.ngf", 0, &text_), ArticleResult::kNoGroupFile);
  EXPECT_EQ(fetch.Fetch("local.test", "../QX00.ngf", 0, &text_), ArticleResult::kNoGroupFile);
  EXPECT_TRUE(report_.lines.empty());

  const std::string torn = "260301 101010\nS\nA\nD\n<t@x>";
  std::ofstream(dir_ / "QX00.ngf", std::ios::binary) << torn;
  EXPECT_EQ(fetch.Fetch("local.test", "QX00.ngf", 0, &text_), ArticleResult::kNoRecord);
  EXPECT_EQ(fetch.Fetch("local.test", "QX00.ngf", 5000, &text_), ArticleResult::kNoRecord);
  EXPECT_EQ(fetch.Fetch("local.test", "QX00.ngf", -1, &text_), ArticleResult::kNoRecord);
  EXPECT_EQ(Read(dir_ / "QX00.ngf"), torn);

  // A flag that is not "0" or "1" before LF is someone else's byte: it stays.
  const std::string damaged = "260301 101010\nS\nA\nD\n<d@x>\nx\n0\n";
  std::ofstream(dir_ / "QX00.ngf", std::ios::binary) << damaged;
  EXPECT_EQ(fetch.Fetch("local.test", "QX00.ngf", 0, &text_), ArticleResult::kGroupRefused);
  EXPECT_FALSE(text_.marked);
  EXPECT_EQ(Read(dir_ / "QX00.ngf"), damaged);
}

// A server that closed the connection while the reader sat idle: GROUP is sent again on a new
// connection by the session's rules, and HEAD and BODY follow it there.
TEST_F(ArticleFetchTest, ConnectionDroppedWhileIdleIsMadeAgain) {
  ScriptedServer server({script::Close(), script::Accept(), script::SendLine("200 again"),
                         script::Expect("GROUP local.test"),
                         script::SendLine("211 2 1 2 local.test"),
                         script::Expect("HEAD <second@x>"), script::Expect("BODY <second@x>"),
                         script::Send("221 0 <second@x>\r\nSubject: s\r\n.\r\n"),
                         script::Send("222 0 <second@x>\r\nbody\r\n.\r\n")});
  Connect(server);
  // Until the server has closed it, the old connection could still take the commands.
  pollfd closed{connection_.Fd(), POLLRDHUP, 0};
  ASSERT_EQ(poll(&closed, 1, 5000), 1);
  ReconnectingSession session(connection_, server.Port());
  GroupFileStore store(dir_.string());
  EXPECT_EQ(
      ArticleFetch(session, store, report_).Fetch("local.test", "QX00.ngf", kSecondRecord, &text_),
      ArticleResult::kShown);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(session.reconnections, 1);
  EXPECT_EQ(Article(), "Subject: s \n. \nbody \n  \n");
}

TEST(SenderAddressTest, FromValuesGiveTheAddressTheyHold) {
  struct Case {
    const char* header;
    const char* address;
  };
  const Case cases[] = {
      {"From: Bob Stone <bob@example.org> \n", "bob@example.org"},
      {"From: <bob@example.org> Bob Stone \n", "bob@example.org"},
      {"From: bob@example.org (Bob Stone) \n", "bob@example.org "},
      {"From: (Bob Stone) bob@example.org \n", " bob@example.org"},
      {"From: bob@example.org \n", ""},
      {"Subject: hi \n", ""},
      // Another header that ends in "From: " is not the From header.
      {"X-Original-From: Eve <eve@example.org> \nFrom: Bob <bob@example.org> \n",
       "bob@example.org"},
      {"X-Original-From: Eve <eve@example.org> \n", ""},
      {"Subject: From: Eve <eve@example.org> \n", ""},
      // A folded From header is read whole.
      {"From: Bob Stone\n <bob@example.org> \nSubject: s \n", "bob@example.org"},
      {"From: \n", ""},
      {"From: Bob <bob\x01@example.org> \n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SenderAddressOf(c.header), c.address) << c.header;
  }
  EXPECT_EQ(SenderAddressOf("From: <" + std::string(300, 'a') + "@x> \n"), "");
}

// Every reader of the stored article finds the body the reader's views show, also in an article
// the server sent without header lines, whose file begins with the end line: Knit once took that
// line for data, and the MIME attachments and the kept archive read the body's lines as headers.
// The body looks like headers itself, and the same body under one real header line reads alike.
TEST_F(ArticleFetchTest, ArticleWithoutHeadersGivesEveryReaderTheSameBody) {
  const std::string body =
      "Subject: in the body\r\nContent-Type: text/plain; name=x.txt\n"
      "Content-Disposition: attachment\n\nhello\r\n";
  const std::string storedBody =
      "Subject: in the body \nContent-Type: text/plain; name=x.txt\n"
      "Content-Disposition: attachment\n\nhello \n  \n";
  struct Case {
    std::string head, storedHead, subject;
  } cases[] = {{"", "", ""}, {"Subject: real\r\n", "Subject: real \n", "real"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedHead);
    ScriptedServer server({script::ExpectAny(), script::ExpectAny(), script::ExpectAny(),
                           script::Send("211 2 1 2 local.test\r\n221 0 <second@x>\r\n" + c.head +
                                        ".\r\n222 0 <second@x>\r\n" + body + ".\r\n")});
    ASSERT_EQ(FetchOnce(server), ArticleResult::kShown);
    const std::string file = Article();
    ASSERT_EQ(file, c.storedHead + ". \n" + storedBody);
    // The views.
    EXPECT_EQ(text_.headerText, c.storedHead);
    EXPECT_EQ(text_.bodyText, " \n" + storedBody);
    // A follow-up and an e-mail answer.
    EXPECT_EQ(StoredBody(file), storedBody);
    EXPECT_EQ(ReadReplyValues(file).subject, c.subject);
    // Knit: the body's lines up to its empty line.
    EXPECT_EQ(KnitSlice(file),
              "Subject: in the body \nContent-Type: text/plain; name=x.txt\n"
              "Content-Disposition: attachment\n");
    // The MIME attachments: the body's lines are text, not the article's headers.
    EXPECT_TRUE(FindMimeAttachments(file).files.empty());
    // The kept archive.
    const ArchivedArticle kept = SplitArchivedArticle(file, false);
    EXPECT_EQ(kept.headerText, c.storedHead);
    EXPECT_EQ(kept.body, storedBody);
    EXPECT_EQ(kept.subject, c.subject);
  }
}

// Kept copies written before dot-stuffing was undone still split and keep their doubled dots.
TEST(StoredArticleTest, OldAndNewFilesSplitAtTheFirstHeaderEnd) {
  std::string_view head, body;
  ASSERT_TRUE(SplitStoredArticle("Subject: s \n. \n..old \n. \n  \n", &head, &body));
  EXPECT_EQ(head, "Subject: s \n");
  EXPECT_EQ(body, " \n..old \n. \n  \n");
  ASSERT_TRUE(SplitStoredArticle(". \nbody \n  \n", &head, &body));
  EXPECT_EQ(head, "");
  EXPECT_EQ(body, " \nbody \n  \n");
  EXPECT_FALSE(SplitStoredArticle("Subject: s \nno end \n", &head, &body));
}

}  // namespace
