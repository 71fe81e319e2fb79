// The connection against a scripted server: status lines, silence, resending and reconnection,
// long lines, QUIT, and opening connections.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "nntp/ServerAddress.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/UnansweringPort.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

class TransportTest : public SessionFixture {
 protected:
  // Connects to `server` and waits until its conversation has begun.
  void ConnectTo(const ScriptedServer& server) {
    ASSERT_TRUE(server.Listening());
    UseServer(server.Address());
    ASSERT_TRUE(window_->GetaSocket());
    ASSERT_NE(Socket, -1);
  }
};

struct ReaderModeCase {
  const char* reply;
  bool useXover;
};

class ReaderModeTest : public TransportTest,
                       public ::testing::WithParamInterface<ReaderModeCase> {};

// Whether XOVER is used is settled by the answer to MODE READER: a 2xx that allows posting does,
// "201" (no posting, and NCommand fails for it) and an unknown command do not.
TEST_P(ReaderModeTest, ReplyToModeReaderDecidesXover) {
  ScriptedServer server({script::SendLine("200 news.example.com ready"),
                         script::Expect("MODE READER"), script::SendLine(GetParam().reply)});
  window_->UseXover = !GetParam().useXover;
  UseServer(server.Address());

  ASSERT_TRUE(window_->ReIntConnect());
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(window_->UseXover.load(), GetParam().useXover);
  EXPECT_EQ(server.Lines(), Lines{"MODE READER"});  // a fresh connection selects no group
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  int ready = status_->Find("i: Network - Ready");
  ASSERT_GE(ready, 0) << status_->Text();
  EXPECT_GT(status_->Find("s< 200: Can Post", ready), ready) << status_->Text();
  EXPECT_GT(status_->Find("c> MODE READER", ready), ready) << status_->Text();
}

INSTANTIATE_TEST_SUITE_P(Replies, ReaderModeTest,
                         ::testing::Values(ReaderModeCase{"200 reader mode, posting ok", true},
                                           ReaderModeCase{"500 what?", false},
                                           ReaderModeCase{"201 reader mode, no posting", false}));

// A status line that trickles in still parses, and the line after it stays for its own reader.
TEST_F(TransportTest, StatusLineInPiecesParsesAndLeavesTheNextLine) {
  ScriptedServer server({script::Expect("MODE READER"),
                         script::SendPieces({"2", "00 reader", "\r", "\n215 next line\r\n"}, 60ms)});
  ConnectTo(server);

  EXPECT_TRUE(window_->NCommand("MODE READER"));
  EXPECT_EQ(LastResponse, 200);
  EXPECT_STREQ(window_->ResponseLine, "200 reader\r");
  EXPECT_EQ(window_->NLineReturn(), 15);
  EXPECT_STREQ(window_->ResponseLine, "215 next line\r");
  EXPECT_FALSE(status_->Contains("s< Lost Connection!")) << status_->Text();
}

// No answer: the command is sent once more, then the connection is made anew (with the group
// the user works in selected again) and the command is not repeated on it.
TEST_F(TransportTest, SilenceResendsOnceThenReconnectsAndSelectsTheGroup) {
  ScriptedServer server({script::Expect("XOVER 1-5"), script::Expect("XOVER 1-5"),
                         // Silent past the second time limit; the new connection is taken
                         // while it waits for its greeting.
                         script::Silence(kLineLimit + kLineLimit / 2), script::Accept(),
                         script::SendLine("200 hello again"), script::Expect("MODE READER"),
                         script::SendLine("200 ok"), script::Expect("GROUP misc.test"),
                         script::SendLine("211 5 1 5 misc.test")});
  ConnectTo(server);
  window_->SetCurrentGroup("misc.test", "");

  EXPECT_TRUE(window_->NCommand("XOVER 1-5"));
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Lines(), (Lines{"XOVER 1-5", "XOVER 1-5", "MODE READER", "GROUP misc.test"}));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_EQ(LastResponse, 211);

  Lines expected = {"c> XOVER 1-5",       "s< Lost Connection!", "s< No data returned Retrying..",
                    "c> XOVER 1-5",       "s< Lost Connection!", "s< No data returned Retrying..",
                    "i: Network - Ready", "s< 200: Can Post",    "c> MODE READER",
                    "s< 200: Can Post",   "c> GROUP misc.test",  "s< 211: Group select"};
  Lines shown = status_->Lines();
  ASSERT_GE(shown.size(), expected.size()) << status_->Text();
  EXPECT_EQ(Lines(shown.end() - expected.size(), shown.end()), expected) << status_->Text();
}

// A server that hangs up is noticed at once, not after the time limit.
TEST_F(TransportTest, ClosedConnectionIsLostAtOnce) {
  window_->News.SetTimeLimit(60s);
  ScriptedServer server({script::Close()});
  ConnectTo(server);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(window_->NLineReturn(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);  // a watchdog, not a measurement
  EXPECT_TRUE(status_->Contains("s< Lost Connection!"));
}

// A status line of 600 characters: the first 512 bytes are the line, the rest the next one.
TEST_F(TransportTest, LongLineIsCutAt512Bytes) {
  std::string longLine = "211 " + std::string(596, 'x');
  ScriptedServer server({script::Expect("GROUP misc.test"), script::SendLine(longLine)});
  ConnectTo(server);

  EXPECT_TRUE(window_->NCommand("GROUP misc.test"));
  EXPECT_EQ(LastResponse, 211);
  EXPECT_EQ(std::string(window_->ResponseLine), longLine.substr(0, 512));
  EXPECT_EQ(window_->NLineReturn(), 90);
  EXPECT_EQ(std::string(window_->ResponseLine), longLine.substr(512) + "\r");
}

// A command text is one line: what follows a CR or LF in it is never sent.
TEST_F(TransportTest, CommandStopsAtALineBreak) {
  ScriptedServer server({script::Expect("GROUP misc.test"), script::SendLine("211 1 1 1 misc.test"),
                         script::Silence(200ms)});
  ConnectTo(server);
  EXPECT_TRUE(window_->NCommand("GROUP misc.test\r\nPOST"));
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Lines(), Lines{"GROUP misc.test"});
}

// A left-over "." line before a status line: the status of the later line is the one used.
TEST_F(TransportTest, StrayDotLineIsSkippedForTheStatusAfterIt) {
  ScriptedServer server({script::Send(".\r\n211 5 1 5 misc.test\r\n")});
  ConnectTo(server);
  EXPECT_STREQ(window_->NTTP_resp(0), "211: Group select");
  EXPECT_EQ(LastResponse, 211);
}

// A line without a status number and then silence: the connection is made anew.
TEST_F(TransportTest, NoStatusAndSilenceReconnects) {
  ScriptedServer server({script::Silence(kLineLimit + kLineLimit / 2), script::Accept(),
                         script::SendLine("200 hello again"), script::Expect("MODE READER"),
                         script::SendLine("200 ok")});
  ConnectTo(server);
  EXPECT_STREQ(window_->NTTP_resp(0), "Reconnected!! D=r0");
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_EQ(server.Lines(), Lines{"MODE READER"});  // no group chosen: none selected
  EXPECT_NE(Socket, -1);
}

// A server that answers nothing even on a fresh connection: the reconnection gives up instead of
// reconnecting from inside itself without end.
TEST_F(TransportTest, SilentServerEndsTheReconnectionInsteadOfRecursing) {
  ScriptedServer server({script::Silence(20 * kLineLimit)});
  ConnectTo(server);
  EXPECT_FALSE(window_->NCommand("STAT"));
  EXPECT_EQ(Socket, -1);
  EXPECT_EQ(LastResponse, 999);
}

TEST_F(TransportTest, QuitSendsQuitAndShowsTheReply) {
  ScriptedServer server({script::Expect("QUIT"), script::SendLine("205 closing connection")});
  ConnectTo(server);
  window_->NQuit();
  EXPECT_EQ(Socket, -1);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Lines(), Lines{"QUIT"});
  EXPECT_TRUE(status_->Contains("c> QUIT")) << status_->Text();
  EXPECT_TRUE(status_->Contains("s< 205: Bye.")) << status_->Text();
  EXPECT_STREQ(window_->ResponseLine, "205 closing connection");
}

// QUIT once waited a fixed 0.3 s and then took only what had come; a goodbye that comes later
// is now waited for (within a short limit) and shown.
TEST_F(TransportTest, QuitWaitsForALateReply) {
  ScriptedServer server({script::Expect("QUIT"), script::Silence(800ms),
                         script::SendLine("205 closing connection")});
  ConnectTo(server);
  window_->NQuit();
  EXPECT_EQ(Socket, -1);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(status_->Contains("s< 205: Bye.")) << status_->Text();
  EXPECT_STREQ(window_->ResponseLine, "205 closing connection");
}

// A server that never says goodbye does not hold the program's end: QUIT gives up at its limit,
// shows no reply and closes the connection.
TEST_F(TransportTest, QuitToASilentServerClosesWithoutAReply) {
  ScriptedServer server({script::Expect("QUIT"), script::Silence(30s)});
  ConnectTo(server);
  auto started = std::chrono::steady_clock::now();
  window_->NQuit();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // a watchdog, not a measurement
  EXPECT_EQ(Socket, -1);
  std::vector<std::string> shown = status_->Lines();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "c> QUIT") << status_->Text();
  EXPECT_STREQ(window_->ResponseLine, "");
}

// At quitting time an odd reply is only shown; it must not lead to a new connection.
TEST_F(TransportTest, QuitWithAnOddReplyDoesNotReconnect) {
  ScriptedServer server({script::Expect("QUIT"), script::SendLine("bye now")});
  ConnectTo(server);
  window_->NQuit();
  EXPECT_EQ(Socket, -1);
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_TRUE(status_->Contains("s< 0: Unknown NTTP code")) << status_->Text();
}

TEST_F(TransportTest, QuitWithoutConnectionSendsNothing) {
  window_->NQuit();
  EXPECT_FALSE(status_->Contains("c> QUIT")) << status_->Text();
  EXPECT_EQ(Socket, -1);
}

// A command while not connected cannot be sent, gets no answer and ends in a reconnection
// attempt, which fails for a closed port.
TEST_F(TransportTest, CommandWithoutConnectionTriesToReconnect) {
  UseServer("127.0.0.1:1");
  EXPECT_FALSE(window_->NCommand("LIST"));
  EXPECT_EQ(Socket, -1);
  EXPECT_TRUE(status_->Contains("i: No Network.")) << status_->Text();
}

TEST_F(TransportTest, ClosedPortIsNoNetwork) {
  UseServer("127.0.0.1:1");
  EXPECT_FALSE(window_->ReIntConnect());
  EXPECT_EQ(Socket, -1);
  EXPECT_TRUE(status_->Contains("i: No Network."));
  UseServer("");
  EXPECT_FALSE(window_->GetaSocket());
}

// A server that never completes the TCP handshake gives up at the connect time limit instead
// of the system's minutes.
TEST_F(TransportTest, UnansweredConnectGivesUpAtTheLimit) {
  UnansweringPort silent;
  ASSERT_NE(silent.Port(), 0);
  window_->News.SetConnectTimeLimit(300ms);
  UseServer("127.0.0.1:" + std::to_string(silent.Port()));
  auto started = std::chrono::steady_clock::now();
  bool connected = window_->GetaSocket();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // a watchdog, not a measurement
  EXPECT_FALSE(connected);
  EXPECT_EQ(Socket, -1);
}

// A server that takes the connection and never greets was once waited for a line's limit for
// the greeting and then command by command (about three minutes at the program's limits); one
// limit now holds from the first address tried to the greeting, and nothing is sent to it.
TEST_F(TransportTest, ServerThatNeverGreetsIsGivenUpAtTheConnectLimit) {
  ScriptedServer server({script::Silence(30s)});
  window_->News.SetTimeLimit(5s);
  window_->News.SetConnectTimeLimit(300ms);
  UseServer(server.Address());
  EXPECT_FALSE(window_->ReIntConnect());
  EXPECT_EQ(Socket, -1);
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_TRUE(server.Lines().empty()) << server.Lines().front();
  std::vector<std::string> shown = status_->Lines();
  ASSERT_GE(shown.size(), 2u) << status_->Text();
  EXPECT_EQ(shown.back(), "i: No Network.");
  EXPECT_EQ(shown[shown.size() - 2], "s< Lost Connection!");
}

// "No Network." alone left the user guessing; the line above it now says why: refused, no such
// host, or no answer in time. Nothing is added when no server is named at all.
TEST_F(TransportTest, NoNetworkSaysWhyOnTheLineAbove) {
  UnansweringPort silent;
  ASSERT_NE(silent.Port(), 0);
  const std::string unanswering = "127.0.0.1:" + std::to_string(silent.Port());
  struct Case {
    std::string server;
    std::vector<std::string> reasons;  // one of these, as the panel shows it
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:1", {"i: Connection refused by 127.0.0.1 port 1."}},
      // A resolver that cannot be reached answers with a failed lookup, not with "no such host".
      {"no-such-host.invalid",
       {"i: No such host: no-such-host.invalid.", "i: Cannot look up no-such-host.invalid: "}},
      {unanswering, {"i: Connection to 127.0.0.1 port " + std::to_string(silent.Port()) +
                     " timed out."}},
  };
  window_->News.SetConnectTimeLimit(300ms);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    UseServer(c.server);
    const size_t before = status_->Lines().size();
    EXPECT_FALSE(window_->ReIntConnect());
    EXPECT_EQ(Socket, -1);
    std::vector<std::string> shown = status_->Lines();
    ASSERT_EQ(shown.size(), before + 2) << status_->Text();
    EXPECT_EQ(shown.back(), "i: No Network.");
    const std::string& why = shown[shown.size() - 2];
    bool known = false;
    for (const std::string& reason : c.reasons) known |= why.rfind(reason, 0) == 0;
    EXPECT_TRUE(known) << why;
  }

  UseServer("");
  const size_t before = status_->Lines().size();
  EXPECT_FALSE(window_->ReIntConnect());
  EXPECT_EQ(status_->Lines().size(), before + 1) << status_->Text();
  EXPECT_EQ(status_->Lines().back(), "i: No Network.");
}

struct AddressCase {
  const char* setting;
  const char* host;
  int port;
};

class ServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressTest, SplitsAPortOffOnlyWhenItIsOne) {
  ServerAddress address = SplitServerAddress(GetParam().setting, 119);
  EXPECT_EQ(address.host, GetParam().host);
  EXPECT_EQ(address.port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ServerAddressTest,
    ::testing::Values(AddressCase{"news.example.com", "news.example.com", 119},
                      AddressCase{"192.0.2.1", "192.0.2.1", 119},
                      AddressCase{"127.0.0.1:1119", "127.0.0.1", 1119},
                      AddressCase{"news:65535", "news", 65535},
                      AddressCase{"news:0", "news:0", 119},
                      AddressCase{"news:65536", "news:65536", 119},
                      AddressCase{"news:", "news:", 119}, AddressCase{"news:nntp", "news:nntp", 119},
                      AddressCase{"", "", 119}));

}  // namespace
