/*
 * Tests the scripted news server by playing the client against it over real sockets. A test hands
 * the server a list of steps, connects, and exchanges lines while the server works through them.
 * WaitDone marks the end of the script, and only then are the recorded lines and errors compared,
 * since the server fills them in while the test runs. Mismatches and timeouts are expected as
 * error texts, not as hangs.
 */
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <string>

#include "nntp/LineReader.h"

namespace {

using namespace std::chrono_literals;
using namespace script;

// A plain client of the scripted server: one connection, lines read through the line reader.
class Client {
 public:
  // Members are initialised in declaration order, so fd_ must stay declared before reader_, which
  // is built from it.
  explicit Client(const ScriptedServer& server) : fd_(server.ConnectClient()), reader_(fd_, 5s) {}
  ~Client() { Close(); }
  bool Connected() const { return fd_ >= 0; }
  bool Send(const std::string& line) { return LineReader::SendAll(fd_, line + "\r\n"); }
  // The reader drops the LF but keeps the CR, so expected lines end in "\r"; a closed connection
  // gives an empty string.
  std::string Line(ReadStatus* status = nullptr) {
    char line[LineReader::kLineBufferSize];
    reader_.ReadLine(line, sizeof line, status);
    return line;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    // With -1 stored, a second call, such as the destructor's after an explicit Close, does not
    // close a descriptor number that may since have been reused.
    fd_ = -1;
  }

 private:
  int fd_;
  LineReader reader_;
};

TEST(ScriptedServerTest, ReplaysTheConversationAndRecordsWhatItReceived) {
  ScriptedServer server({SendLine("200 scripted ready"), Expect("MODE READER"),
                         SendLine("200 reader"), Expect("GROUP *"), SendLine("211 3 1 3 misc.test"),
                         Expect("LIST")});
  ASSERT_TRUE(server.Listening());
  EXPECT_GT(server.Port(), 0);
  EXPECT_EQ(server.Address(), "127.0.0.1:" + std::to_string(server.Port()));
  Client client(server);
  ASSERT_TRUE(client.Connected());
  EXPECT_EQ(client.Line(), "200 scripted ready\r");
  client.Send("MODE READER");
  EXPECT_EQ(client.Line(), "200 reader\r");
  client.Send("GROUP misc.test");
  EXPECT_EQ(client.Line(), "211 3 1 3 misc.test\r");
  client.Send("NEWGROUPS 990101 010000");  // not what the script expects
  ASSERT_TRUE(server.WaitDone(5s));
  // After the script the server still records what the client sends.
  client.Send("QUIT");
  // Four lines: the two that matched, the one that failed the LIST step, and QUIT. A mismatched
  // line is thus recorded as well as reported.
  ASSERT_TRUE(server.WaitForLines(4, 5s));
  EXPECT_EQ(server.Lines(), (std::vector<std::string>{"MODE READER", "GROUP misc.test",
                                                      "NEWGROUPS 990101 010000", "QUIT"}));
  ASSERT_EQ(server.Errors().size(), 1u);
  EXPECT_EQ(server.Errors()[0], "expected \"LIST\", received \"NEWGROUPS 990101 010000\"");
}

TEST(ScriptedServerTest, ClosesAndTakesTheNextConnection) {
  ScriptedServer server({SendLine("200 first"), Expect("DATE"), Close(), Accept(),
                         SendLine("201 second"), Expect("MODE READER")});
  Client first(server);
  EXPECT_EQ(first.Line(), "200 first\r");
  first.Send("DATE");
  // Starts as another value, so that kClosed can only come from the read.
  ReadStatus status = ReadStatus::kComplete;
  EXPECT_EQ(first.Line(&status), "");
  EXPECT_EQ(status, ReadStatus::kClosed);
  Client second(server);
  EXPECT_EQ(second.Line(), "201 second\r");
  second.Send("MODE READER");
  ASSERT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_EQ(server.Lines(), (std::vector<std::string>{"DATE", "MODE READER"}));
  EXPECT_TRUE(server.Errors().empty());
}

TEST(ScriptedServerTest, PiecesArriveSeparately) {
  ScriptedServer server(
      {SendPieces({"2", "00 ", "ok\r\n"}, 300ms), Silence(100ms), SendLine("205 bye")});
  int fd = server.ConnectClient();
  ASSERT_GE(fd, 0);
  pollfd readable{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&readable, 1, 5000), 1);
  char first[16];
  // Takes what has arrived without waiting. The next piece is 300ms away, so only "2" is there,
  // and the reader below joins "00 " and "ok\r\n" into "00 ok\r".
  ssize_t n = ::recv(fd, first, sizeof first, MSG_DONTWAIT);
  EXPECT_EQ(std::string(first, n > 0 ? static_cast<size_t>(n) : 0), "2");
  LineReader reader(fd, 5s);
  char line[LineReader::kLineBufferSize];
  reader.ReadLine(line, sizeof line, nullptr);
  EXPECT_STREQ(line, "00 ok\r");
  reader.ReadLine(line, sizeof line, nullptr);
  EXPECT_STREQ(line, "205 bye\r");
  ::close(fd);
}

TEST(ScriptedServerTest, MissingClientAndMissingLinesAreErrorsNotHangs) {
  {
    ScriptedServer nobody({SendLine("200 hello")}, 0, 100ms);
    ASSERT_TRUE(nobody.WaitDone(5s));
    EXPECT_EQ(nobody.Errors(), std::vector<std::string>{"no client connected in time"});
  }
  ScriptedServer silent({Expect("MODE READER", 100ms)});
  Client client(silent);
  ASSERT_TRUE(silent.WaitDone(5s));
  EXPECT_EQ(silent.Errors(),
            std::vector<std::string>{"expected \"MODE READER\", received nothing in time"});
  // The connected client sent nothing, so waiting for one line must run out and return false.
  EXPECT_FALSE(silent.WaitForLines(1, 50ms));
}

// The destructor stops a server that is in the middle of a long wait.
TEST(ScriptedServerTest, DestructorStopsALongWait) {
  auto server = std::make_unique<ScriptedServer>(
      std::vector<ScriptStep>{SendLine("200 hello"), Expect("QUIT", 600s)});
  Client client(*server);
  // Reading the greeting first shows that the server is past its first step and has only the 600s
  // wait left.
  EXPECT_EQ(client.Line(), "200 hello\r");
  // Destroyed on another thread so that the time it takes can be measured: 10s is far below the
  // 600s the step would wait.
  auto stopped = std::async(std::launch::async, [&] { server.reset(); });
  ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
}

}  // namespace
