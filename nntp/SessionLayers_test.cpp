// The connection procedure's TLS and compression steps against a scripted server: a handshake
// that stalls, a connection closed in the middle of a compressed answer, a 206 followed by
// garbage, and a server that declines STARTTLS.
#include "nntp/SessionLayers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "tests/support/Deflate.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SessionFixture.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const char kCapabilities[] = "101 Capability list:\r\nVERSION 2\r\nREADER\r\n";

// A login of a server with no AUTHINFO, then reader mode, up to the second CAPABILITIES.
std::vector<ScriptStep> PlainLoginUpToCompress(const std::string& offer) {
  return {script::SendLine("200 ready"),
          script::Expect("CAPABILITIES"),
          script::Send(std::string(kCapabilities) + ".\r\n"),
          script::Expect("AUTHINFO"),
          script::SendLine("500 what?"),
          script::Expect("MODE READER"),
          script::SendLine("200 ok"),
          script::Expect("CAPABILITIES"),
          script::Send(std::string(kCapabilities) + offer + ".\r\n"),
          script::Expect("COMPRESS DEFLATE")};
}

using SessionLayersTest = SessionFixture;

TEST_F(SessionLayersTest, HandshakeThatStallsIsReportedAndConnectsNothing) {
  ScriptedServer server({script::Silence(3s)});
  UseServer("nntps://" + server.Address());
  window_->News.SetConnectTimeLimit(400ms);
  EXPECT_FALSE(window_->ReIntConnect());
  EXPECT_FALSE(window_->News.Connected());
  EXPECT_EQ(Socket, -1);
  EXPECT_TRUE(status_->Contains("i: TLS with 127.0.0.1 failed: the server did not finish the TLS "
                                "handshake in time"))
      << status_->Text();
  EXPECT_TRUE(status_->Contains("i: No Network.")) << status_->Text();
}

TEST_F(SessionLayersTest, CompressedAnswersInflateAndAConnectionClosedMidAnswerIsLost) {
  TestDeflater deflater;
  std::vector<ScriptStep> steps = PlainLoginUpToCompress("COMPRESS DEFLATE\r\n");
  steps.push_back(script::SendLine("206 compression active"));
  // The client's commands are deflated now: the script only waits before each answer.
  steps.push_back(script::Silence(300ms));
  steps.push_back(script::Send(deflater.Piece("211 3 1 3 misc.test\r\n")));
  steps.push_back(script::Silence(300ms));
  steps.push_back(script::Send(deflater.Piece("224 follows\r\n1\tone\ta@x\td\t<1@x>\r\n2\ttw")));
  steps.push_back(script::Close());
  ScriptedServer server(steps);
  UseServer(server.Address());
  UseLogin(true, "reader", "secret");

  ASSERT_TRUE(window_->ReIntConnect());
  EXPECT_TRUE(window_->News.Layers().compressed);
  EXPECT_TRUE(status_->Contains("i: Compression on.")) << status_->Text();
  ASSERT_TRUE(window_->NCommand("GROUP misc.test"));
  EXPECT_EQ(LastResponse, 211);
  EXPECT_STREQ(window_->ResponseLine, "211 3 1 3 misc.test\r");
  {
    NewsConnection::Exchange exchange(window_->News);
    // As the header fetch sends it: 224 through NCommand would reconnect.
    ASSERT_TRUE(exchange.Send(CommandLine("XOVER 1-3")));
    exchange.ReadStatusLine();
    EXPECT_STREQ(window_->ResponseLine, "224 follows\r");
    std::string block;
    EXPECT_EQ(exchange.ReadBlock(&block), ReadStatus::kClosed);
    EXPECT_EQ(block, "1\tone\ta@x\td\t<1@x>\r\n2\ttw");
  }
  EXPECT_TRUE(server.WaitDone(5s));
  // The status panel shows the commands as they were before the layer deflated them.
  EXPECT_TRUE(status_->Contains("c> GROUP misc.test")) << status_->Text();
}

TEST_F(SessionLayersTest, GarbageAfter206LosesTheConnectionWithoutHanging) {
  std::vector<ScriptStep> steps = PlainLoginUpToCompress("COMPRESS DEFLATE\r\n");
  steps.push_back(script::Send("206 compression active\r\n\xff\xfe\xfd garbage, no deflate\r\n"));
  steps.push_back(script::Silence(1s));
  ScriptedServer server(steps);
  UseServer(server.Address());
  UseLogin(true, "reader", "secret");
  window_->ReIntConnect();
  // Whatever the next command does, it gets no answer from the garbage and ends without a
  // connection, the reconnection giving up inside the procedure or failing on its own.
  EXPECT_FALSE(window_->NCommand("GROUP misc.test") && window_->News.Connected() &&
               LastResponse == 211);
  EXPECT_TRUE(status_->Contains("s< No data returned Retrying..")) << status_->Text();
}

TEST_F(SessionLayersTest, DeclinedStartTlsGoesOnPlainAndUncompressedWhenNotOffered) {
  ScriptedServer server({script::SendLine("200 ready"), script::Expect("CAPABILITIES"),
                         script::Send(std::string(kCapabilities) + "STARTTLS\r\n.\r\n"),
                         script::Expect("STARTTLS"), script::SendLine("580 can not initiate TLS"),
                         script::Expect("AUTHINFO"), script::SendLine("500 what?"),
                         script::Expect("MODE READER"), script::SendLine("200 ok"),
                         script::Expect("CAPABILITIES"),
                         script::Send(std::string(kCapabilities) + ".\r\n")});
  UseServer(server.Address());
  UseLogin(true, "reader", "secret");
  ASSERT_TRUE(window_->ReIntConnect());
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(server.Lines(), (Lines{"CAPABILITIES", "STARTTLS", "AUTHINFO", "MODE READER",
                                   "CAPABILITIES"}));
  EXPECT_FALSE(window_->News.Layers().tls);
  EXPECT_FALSE(window_->News.Layers().compressed);
  EXPECT_TRUE(status_->Contains("i: No TLS: the server declined (580).")) << status_->Text();
}

// A failed handshake after 382 with a password to send asks first; Cancel (Escape) sends
// nothing more and connects nothing.
TEST_F(SessionLayersTest, FailedUpgradeAsksBeforeAPasswordGoesPlain) {
  ScriptedServer server({script::SendLine("200 ready"), script::Expect("CAPABILITIES"),
                         script::Send(std::string(kCapabilities) + "STARTTLS\r\n.\r\n"),
                         script::Expect("STARTTLS"), script::SendLine("382 go ahead"),
                         script::Send("this is not TLS\r\n"), script::Silence(1s)});
  UseServer(server.Address());
  UseLogin(true, "reader", "secret");
  ASSERT_TRUE(env_.Display().QueueAlertAnswer("Cancel"));
  EXPECT_FALSE(window_->ReIntConnect());
  EXPECT_FALSE(window_->News.Connected());
  auto alerts = env_.Display().Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "No TLS");
  EXPECT_EQ(alerts[0].buttons[alerts[0].answer], "Cancel");
  EXPECT_NE(alerts[0].text.find("127.0.0.1"), std::string::npos) << alerts[0].text;
  for (const std::string& line : server.Lines()) EXPECT_EQ(line.find("AUTHINFO"), std::string::npos) << line;
}

}  // namespace
