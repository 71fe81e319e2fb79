// The connection object: exchanges of two threads never interleave, and the plain session's
// rule for a command that gets no answer.
#include "nntp/NewsConnection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "nntp/ByteStream.h"
#include "nntp/ServerAddress.h"
#include "tests/support/Gate.h"
#include "tests/support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;

// A server on the other end of a socket pair that answers every command "CMD <tag> <n>" with a
// multi-line answer of `kAnswerLines` lines that each name the command, written in small pieces
// so that an answer takes several reads.
constexpr int kAnswerLines = 20;

void Serve(int fd, int commands) {
  std::string pending;
  char buffer[4096];
  int answered = 0;
  while (answered < commands) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
      std::string command = pending.substr(0, end);
      pending.erase(0, end + 2);
      std::string answer = "224 " + command + "\r\n";
      for (int i = 0; i < kAnswerLines; ++i) answer += command + " line\r\n";
      answer += ".\r\n";
      for (size_t at = 0; at < answer.size(); at += 7) {
        if (!LineReader::SendAll(fd, answer.substr(at, 7), 2s)) return;
      }
      ++answered;
    }
  }
}

// Two threads talk on one connection at once; each exchange sends its command and reads the
// whole answer, which must be the answer to that very command.
TEST(NewsConnectionTest, ExchangesOfTwoThreadsNeverInterleave) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  constexpr int kPerThread = 60;
  std::thread server(Serve, fds[1], 2 * kPerThread);
  NewsConnection connection;
  connection.Adopt(std::make_unique<PlainSocketStream>(fds[0], true));
  connection.SetTimeLimit(5s);

  std::vector<std::string> wrong[2];
  auto talk = [&](int who) {
    for (int n = 0; n < kPerThread; ++n) {
      const std::string command = "CMD " + std::to_string(who) + " " + std::to_string(n);
      NewsConnection::Exchange exchange(connection);
      if (!exchange.Send(command + "\r\n")) {
        wrong[who].push_back("send failed");
        return;
      }
      char status[LineReader::kLineBufferSize];
      exchange.ReadLine(status, sizeof status);
      std::string block;
      if (std::string(status) != "224 " + command + "\r" ||
          exchange.ReadBlock(&block) != ReadStatus::kComplete) {
        wrong[who].push_back(command + " got status " + status);
        return;
      }
      std::string expected;
      for (int i = 0; i < kAnswerLines; ++i) expected += command + " line\r\n";
      if (block != expected) wrong[who].push_back(command + " got a block of another answer");
    }
  };
  std::thread first(talk, 0);
  std::thread second(talk, 1);
  first.join();
  second.join();
  connection.Close();
  server.join();
  close(fds[1]);
  for (const auto& errors : wrong) EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST(NewsConnectionTest, PlainSessionResendsOnceThenGivesTheConnectionUp) {
  ScriptedServer server({script::Expect("GROUP a"), script::Silence(300ms),
                         script::Expect("GROUP a"), script::Silence(300ms)});
  ASSERT_TRUE(server.Listening());
  NewsConnection connection;
  ASSERT_TRUE(connection.Open(ServerAddress{"127.0.0.1", server.Port()}));
  connection.SetTimeLimit(100ms);
  PlainSession session(connection);
  EXPECT_FALSE(session.Command("GROUP a"));
  EXPECT_FALSE(connection.Connected());
  EXPECT_EQ(session.LastStatus(), 999);
  EXPECT_TRUE(server.WaitDone(5s));
}

// Quitting while a job waits on a silent server: the wait ends at once, and no reconnection
// opens another connection.
TEST(NewsConnectionTest, ShutDownEndsAWaitOfAnotherThreadAndOpensNoMore) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  NewsConnection connection;
  connection.Adopt(std::make_unique<PlainSocketStream>(fds[0], true));
  connection.SetTimeLimit(60s);
  ReadStatus status = ReadStatus::kComplete;
  std::thread waiter([&] {
    NewsConnection::Exchange exchange(connection);
    exchange.ReadStatusLine(&status);
    connection.Close();
  });
  std::this_thread::sleep_for(50ms);
  connection.ShutDown();
  waiter.join();
  EXPECT_EQ(status, ReadStatus::kClosed);
  EXPECT_FALSE(connection.Connected());
  ScriptedServer server({script::Accept(100ms)});
  EXPECT_FALSE(connection.Open(ServerAddress{"127.0.0.1", server.Port()}));
  close(fds[1]);
}

// While the thread that holds the connection asks the user a question, another thread does not
// wait for the connection: its exchange is refused at once, and what it does meanwhile (a
// command, closing) sends nothing and leaves the asker's connection as it was.
TEST(NewsConnectionTest, ExchangeDuringAQuestionIsRefusedAndChangesNothing) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  NewsConnection connection;
  connection.Adopt(std::make_unique<PlainSocketStream>(fds[0], true));
  connection.SetTimeLimit(200ms);  // bounds the waits of a command that did get through
  Gate asking, answered;
  bool stillConnected = false;
  std::thread asker([&] {
    NewsConnection::Exchange exchange(connection);
    NewsConnection::Question question;
    asking.Open();
    answered.Wait();
    stillConnected = connection.Connected();
  });
  ASSERT_TRUE(asking.Wait());
  PlainSession session(connection);
  EXPECT_FALSE(session.Command("GROUP misc.test"));
  connection.Close();
  EXPECT_FALSE(connection.Connected());  // for this thread, while the question is open
  answered.Open();
  asker.join();
  EXPECT_TRUE(stillConnected);
  EXPECT_TRUE(connection.Connected());
  char byte;
  EXPECT_EQ(recv(fds[1], &byte, 1, MSG_DONTWAIT), -1);  // nothing was sent
  close(fds[1]);
}

TEST(NewsConnectionTest, CommandLineStopsAtALineBreakAndFitsTheLineLimit) {
  EXPECT_EQ(CommandLine("GROUP a\r\nQUIT"), "GROUP a\r\n");
  EXPECT_EQ(CommandLine(std::string(600, 'x')).size(), 512u);
}

}  // namespace
