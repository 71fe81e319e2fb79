// The connection procedure's TLS and compression steps against a scripted server: a handshake
// that stalls, a connection closed in the middle of a compressed answer, a 206 followed by
// garbage, and a server that declines STARTTLS.
#include "nntp/SessionLayers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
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
  AllowPlainLogin(server.Port());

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
  AllowPlainLogin(server.Port());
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
  AllowPlainLogin(server.Port());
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

// Every way TLS can fail to come on before a login: the password goes without it only when
// the user said yes for the server, asked once and remembered in PlainLogins; a server that did
// STARTTLS before is a warning every time.
struct NoTlsCase {
  const char* name;
  std::vector<ScriptStep> offer;  // after the greeting, up to where TLS has not come on
  const char* reason;             // in the question
  const char* status;             // a status panel line that says what happened
  bool newConnection;             // the handshake failed: the login comes on a new connection
};
void PrintTo(const NoTlsCase& c, std::ostream* out) { *out << c.name; }

const std::string kWithStartTls = std::string(kCapabilities) + "STARTTLS\r\n.\r\n";

std::vector<NoTlsCase> NoTlsCases() {
  const ScriptStep ask = script::Expect("CAPABILITIES");
  const ScriptStep starttls = script::Expect("STARTTLS");
  return {
      {"NotOffered", {ask, script::Send(std::string(kCapabilities) + ".\r\n")},
       "it does not offer STARTTLS", "i: No TLS: the server does not offer STARTTLS.", false},
      {"NoCapabilities", {ask, script::SendLine("500 what?")}, "it does not answer CAPABILITIES",
       "i: No TLS: the server does not offer STARTTLS.", false},
      {"Refused502", {ask, script::Send(kWithStartTls), starttls, script::SendLine("502 no")},
       "it refused STARTTLS (502)", "i: No TLS: the server declined (502).", false},
      {"Refused580", {ask, script::Send(kWithStartTls), starttls, script::SendLine("580 no TLS")},
       "it refused STARTTLS (580)", "i: No TLS: the server declined (580).", false},
      {"HandshakeFailed",
       {ask, script::Send(kWithStartTls), starttls, script::SendLine("382 go ahead"),
        script::Send("this is not TLS\r\n"), script::DropUntilClosed()},
       "the TLS handshake failed", "i: TLS with 127.0.0.1 failed: *", true},
  };
}

class NoTlsLoginTest : public SessionFixture, public ::testing::WithParamInterface<NoTlsCase> {
 protected:
  // One connection: the greeting, the case's offer and, when `login`, the login and reader mode
  // (on a new connection after a failed handshake). Appended to `steps`, its lines to `lines`.
  void AddConnection(bool login, std::vector<ScriptStep>* steps, Lines* lines) {
    const NoTlsCase& c = GetParam();
    if (!steps->empty()) steps->push_back(script::Accept());
    steps->push_back(script::SendLine("200 ready"));
    for (const ScriptStep& step : c.offer) {
      steps->push_back(step);
      if (step.kind == ScriptStep::Kind::kExpect) lines->push_back(step.line);
    }
    if (!login) return;
    if (c.newConnection) {
      steps->push_back(script::Accept());
      steps->push_back(script::SendLine("200 ready"));
    }
    const std::vector<std::pair<std::string, std::string>> exchange = {
        {"AUTHINFO", "501 syntax"},   {"AUTHINFO USER reader", "381 more"},
        {"AUTHINFO PASS secret", "281 ok"}, {"MODE READER", "200 ok"},
        {"CAPABILITIES", "500 what?"}};
    for (const auto& [command, reply] : exchange) {
      steps->push_back(script::Expect(command));
      steps->push_back(script::SendLine(reply));
      lines->push_back(command);
    }
  }
  void Connect(std::vector<ScriptStep> steps) {
    // The data directory of a user who has applied the server dialog.
    std::filesystem::create_directories(env_.DataDir());
    server_ = std::make_unique<ScriptedServer>(std::move(steps));
    UseServer(server_->Address());
    UseLogin(true, "reader", "secret");
  }
  std::string PlainLogins() { return env_.ReadDataFile("PlainLogins"); }
  std::string Remembered(const char* word) {
    return "127.0.0.1 " + std::to_string(server_->Port()) + " " + word + "\n";
  }
  void ExpectQuestion(size_t index, const std::vector<std::string>& buttons, const char* says) {
    auto alerts = env_.Display().Alerts();
    ASSERT_GT(alerts.size(), index);
    EXPECT_EQ(alerts[index].title, "No TLS");
    EXPECT_EQ(alerts[index].buttons, buttons);
    const std::string& text = alerts[index].text;
    EXPECT_NE(text.find("127.0.0.1 (port " + std::to_string(server_->Port()) + ")"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
    EXPECT_NE(text.find(says), std::string::npos) << text;
  }
  void ExpectStatusSays(const std::string& line) {
    const bool holds = line.back() == '*' ? status_->AnyLineHolds(line.substr(0, line.size() - 1))
                                          : status_->Contains(line);
    EXPECT_TRUE(holds) << line << "\n" << status_->Text();
  }

  std::unique_ptr<ScriptedServer> server_;
};

TEST_P(NoTlsLoginTest, AsksOnceAndRemembersTheYes) {
  std::vector<ScriptStep> steps;
  Lines lines;
  AddConnection(false, &steps, &lines);  // answered Cancel
  AddConnection(true, &steps, &lines);  // answered yes
  AddConnection(true, &steps, &lines);  // not asked again
  Connect(steps);

  ASSERT_TRUE(env_.Display().QueueAlertAnswer("Cancel"));
  EXPECT_FALSE(window_->ReIntConnect());
  EXPECT_FALSE(window_->News.Connected());
  ExpectQuestion(0, {"Cancel", "Send without TLS"}, "will not ask again");
  ExpectStatusSays(GetParam().status);
  ExpectStatusSays("i: Not logged in: the password is not sent without TLS.");
  for (const std::string& line : server_->Lines()) {
    EXPECT_EQ(line.find("AUTHINFO"), std::string::npos) << line;
  }
  EXPECT_EQ(PlainLogins(), "");

  ASSERT_TRUE(env_.Display().QueueAlertAnswer("Send without TLS"));
  ASSERT_TRUE(window_->ReIntConnect()) << status_->Text();
  EXPECT_TRUE(status_->Contains("i: Authenicated.")) << status_->Text();
  EXPECT_EQ(PlainLogins(), Remembered("allowed"));
  struct stat info {};
  ASSERT_EQ(stat((env_.DataDir() + "/PlainLogins").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A question now would be a fault; answered Cancel, it fails the connection.
  ASSERT_TRUE(env_.Display().QueueAlertAnswer("Cancel"));
  ASSERT_TRUE(window_->ReIntConnect()) << status_->Text();
  EXPECT_EQ(env_.Display().Alerts().size(), 2u);
  EXPECT_TRUE(server_->WaitDone(5s));
  EXPECT_TRUE(server_->Errors().empty()) << server_->Errors().front();
  EXPECT_EQ(server_->Lines(), lines);
}

TEST_P(NoTlsLoginTest, WarnsEveryTimeWhenTheServerDidStartTlsBefore) {
  std::vector<ScriptStep> steps;
  Lines lines;
  AddConnection(true, &steps, &lines);  // sent this once
  AddConnection(false, &steps, &lines);  // asked again, answered Cancel
  Connect(steps);
  env_.WriteDataFile("PlainLogins", Remembered("starttls"));

  ASSERT_TRUE(env_.Display().QueueAlertAnswer("Send this once"));
  ASSERT_TRUE(window_->ReIntConnect()) << status_->Text();
  ExpectQuestion(0, {"Cancel", "Send this once"}, "did STARTTLS before");
  EXPECT_TRUE(status_->Contains("i: Authenicated.")) << status_->Text();
  EXPECT_EQ(PlainLogins(), Remembered("starttls"));

  ASSERT_TRUE(env_.Display().QueueAlertAnswer("Cancel"));
  EXPECT_FALSE(window_->ReIntConnect());
  ExpectQuestion(1, {"Cancel", "Send this once"}, "did STARTTLS before");
  EXPECT_TRUE(server_->WaitDone(5s));
  EXPECT_TRUE(server_->Errors().empty()) << server_->Errors().front();
  EXPECT_EQ(server_->Lines(), lines);
  EXPECT_EQ(PlainLogins(), Remembered("starttls"));
}

INSTANTIATE_TEST_SUITE_P(Ways, NoTlsLoginTest, ::testing::ValuesIn(NoTlsCases()),
                         [](const ::testing::TestParamInfo<NoTlsCase>& info) {
                           return info.param.name;
                         });

}  // namespace
