// The session's conversation without any window: a session made of its settings, data
// directory, current group, echo and questions alone, against a scripted server.
#include "nntp/ServerSession.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/StatusLines.h"
#include "session/CurrentGroup.h"
#include "session/DataDirectory.h"
#include "session/SettingsStore.h"
#include "tests/support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using EchoLines = std::vector<std::pair<int, std::string>>;

constexpr std::chrono::milliseconds kLineLimit{500};

// Keeps every line as the session echoed it, with its kind.
class RecordedEcho : public SessionEcho {
 public:
  void Echo(int kind, const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.emplace_back(kind, text);
  }
  EchoLines Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  EchoLines lines_;
};

// Questions nobody should be asked over a plain connection without a login: each one asked is
// counted and refused.
class CountedQuestions : public ServerQuestions {
 public:
  CertificateAnswer AboutCertificate(const CertificateProblem&) override {
    ++asked;
    return CertificateAnswer::kCancel;
  }
  bool LogInWithoutTls(const std::string&, int, const std::string&, bool) override {
    ++asked;
    return sendWithoutTls;
  }
  void LoginRefused(const std::string& text) override { refusals.push_back(text); }
  int asked = 0;
  // What the user answers to a login without TLS.
  bool sendWithoutTls = false;
  // The texts the user was told of refused logins, in order.
  std::vector<std::string> refusals;
};

// A fresh directory under /tmp for the session's data directory; "" when none could be made.
std::string MadeDataDirectory() {
  char pattern[] = "/tmp/orvik-session-XXXXXX";
  return mkdtemp(pattern) != nullptr ? std::string(pattern) : std::string();
}

class ServerSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(data_.Root().empty());
    session_.Connection().SetTimeLimit(kLineLimit);
    session_.Connection().SetConnectTimeLimit(2s);
  }
  void TearDown() override {
    session_.Connection().Close();
    if (!data_.Root().empty()) std::filesystem::remove_all(data_.Root());
  }
  void UseServer(const ScriptedServer& server) {
    ASSERT_TRUE(server.Listening());
    settings_.Update([&](SettingsRecord& record) { record.NewsServer = server.Address(); });
  }
  // The login "reader" with password "secret" when `authNeeded`, allowed to go without TLS.
  void UseLogin(bool authNeeded) {
    settings_.Update([&](SettingsRecord& record) {
      record.AuthNeeded = authNeeded;
      record.UserName = "reader";
      record.Password = "secret";
    });
    questions_.sendWithoutTls = true;
  }
  // The lines echoed from the first `text` on.
  EchoLines EchoedFrom(const std::string& text) const {
    EchoLines lines = echo_.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].second == text) return EchoLines(lines.begin() + i, lines.end());
    }
    return {};
  }

  SettingsStore settings_;
  DataDirectory data_{MadeDataDirectory()};
  CurrentGroup current_;
  RecordedEcho echo_;
  CountedQuestions questions_;
  ServerSession session_{settings_, data_, current_, echo_, questions_};
};

// A command that gets no answer is sent once more, then the connection is made anew, reader
// mode asked again and the current group selected again; the command is not repeated on the new
// connection. The echo gets every step with its kind.
TEST_F(ServerSessionTest, SilentCommandIsResentThenTheSessionReconnectsToTheCurrentGroup) {
  ScriptedServer server({script::SendLine("200 news.example.com ready"),
                         script::Expect("MODE READER"), script::SendLine("200 reader"),
                         script::Expect("XOVER 1-5"), script::Expect("XOVER 1-5"),
                         script::Silence(kLineLimit + kLineLimit / 2), script::Accept(),
                         script::SendLine("200 hello again"), script::Expect("MODE READER"),
                         script::SendLine("201 no posting"), script::Expect("GROUP misc.test"),
                         script::SendLine("211 5 1 5 misc.test")});
  UseServer(server);
  ASSERT_TRUE(session_.ReIntConnect());
  EXPECT_TRUE(session_.UseXover.load());
  current_.Set("misc.test", "misctest");

  EXPECT_TRUE(session_.NCommand("XOVER 1-5"));
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(server.Lines(),
            (Lines{"MODE READER", "XOVER 1-5", "XOVER 1-5", "MODE READER", "GROUP misc.test"}));
  EXPECT_EQ(server.Connections(), 2);
  EXPECT_EQ(session_.LastStatus(), 211);
  // A server that no longer lets us post does not take XOVER from us either.
  EXPECT_FALSE(session_.UseXover.load());
  EXPECT_EQ(questions_.asked, 0);

  const EchoLines expected = {
      {kStatusCommand, "XOVER 1-5"},
      {kStatusReply, "Lost Connection!"},
      {kStatusReply, "No data returned Retrying.."},
      {kStatusCommand, "XOVER 1-5"},
      {kStatusReply, "Lost Connection!"},
      {kStatusReply, "No data returned Retrying.."},
      {kStatusInfo, "Network - Ready"},
      {kStatusReply, "200: Can Post"},
      {kStatusCommand, "MODE READER"},
      {kStatusReply, "201: Can't Post"},
      {kStatusCommand, "GROUP misc.test"},
      {kStatusReply, "211: Group select"},
  };
  EXPECT_EQ(EchoedFrom("XOVER 1-5"), expected);
}

// With the echo of commands off (a password on its way), neither the command nor its reply
// reaches the echo; what the session says of the connection still does. QUIT ends the session
// with the server's goodbye.
TEST_F(ServerSessionTest, CommandsOffTheEchoStayOffItAndQuitSaysGoodbye) {
  ScriptedServer server({script::SendLine("200 ready"), script::Expect("MODE READER"),
                         script::SendLine("200 reader"), script::Expect("AUTHINFO PASS secret"),
                         script::SendLine("281 ok"), script::Expect("QUIT"),
                         script::SendLine("205 bye")});
  UseServer(server);
  ASSERT_TRUE(session_.ReIntConnect());
  session_.EchoCommands = false;
  EXPECT_TRUE(session_.NCommand("AUTHINFO PASS secret"));
  session_.EchoCommands = true;
  EXPECT_EQ(session_.LastStatus(), 281);
  session_.NQuit();
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_FALSE(session_.Connection().Connected());

  for (const auto& [kind, text] : echo_.Lines()) {
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_NE(text, "281: Auth User OK") << text;
  }
  const EchoLines expected = {{kStatusCommand, "QUIT"}, {kStatusReply, "205: Bye."}};
  EXPECT_EQ(EchoedFrom("QUIT"), expected);
}

// A login the server refuses, or a group it gives only after a login, is told to the user once
// per connection attempt, with the text that says which and where the login is set.
struct RefusalCase {
  const char* name;
  bool authNeeded;
  const char* userReply;  // to AUTHINFO USER, when the login is asked for
  const char* passReply;  // to AUTHINFO PASS; null when it is not sent
  std::string told;       // what the user is told
};

// The login exchange of `c` after CAPABILITIES: AUTHINFO, USER and, when answered, PASS.
std::vector<ScriptStep> LoginSteps(const RefusalCase& c) {
  std::vector<ScriptStep> steps = {script::Expect("AUTHINFO"), script::SendLine("501 syntax"),
                                   script::Expect("AUTHINFO USER reader"),
                                   script::SendLine(c.userReply)};
  if (c.passReply != nullptr) {
    steps.push_back(script::Expect("AUTHINFO PASS secret"));
    steps.push_back(script::SendLine(c.passReply));
  }
  return steps;
}

class LoginRefusalTest : public ServerSessionTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LoginRefusalTest, UserIsToldOncePerConnectionAttempt) {
  const RefusalCase& c = GetParam();
  // The same server twice: each connection attempt may tell the user once.
  std::vector<ScriptStep> steps;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) steps.push_back(script::Accept());
    steps.push_back(script::SendLine("200 news.example.com ready"));
    if (c.authNeeded) {
      steps.push_back(script::Expect("CAPABILITIES"));
      steps.push_back(script::SendLine("500 what?"));
      const std::vector<ScriptStep> login = LoginSteps(c);
      steps.insert(steps.end(), login.begin(), login.end());
    }
    steps.push_back(script::Expect("MODE READER"));
    steps.push_back(script::SendLine("200 reader"));
    if (c.authNeeded) {
      steps.push_back(script::Expect("CAPABILITIES"));
      steps.push_back(script::SendLine("500 what?"));
    }
    for (int group = 0; group < 2; ++group) {
      steps.push_back(script::Expect("GROUP misc.test"));
      steps.push_back(script::SendLine("480 authentication required"));
    }
  }
  ScriptedServer server(steps);
  UseServer(server);
  UseLogin(c.authNeeded);

  std::vector<std::string> expected;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) session_.Connection().Close();
    ASSERT_TRUE(session_.ReIntConnect());
    EXPECT_TRUE(session_.NCommand("GROUP misc.test"));
    EXPECT_TRUE(session_.NCommand("GROUP misc.test"));
    EXPECT_EQ(session_.LastStatus(), 480);
    expected.push_back(c.told);
    EXPECT_EQ(questions_.refusals, expected) << "attempt " << attempt;
  }
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LoginRefusalTest,
    ::testing::Values(
        RefusalCase{"WrongPassword", true, "381 more", "481 rejected", kLoginRefusedText},
        RefusalCase{"UserNotAllowed", true, "502 not allowed", nullptr, kLoginRefusedText},
        RefusalCase{"OutOfSequence", true, "381 more", "482 sequence", kLoginRefusedText},
        RefusalCase{"NoLoginSet", false, nullptr, nullptr, kLoginRequiredText}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// A login that is taken, and groups that are given, tell the user nothing.
TEST_F(ServerSessionTest, AcceptedLoginAndGroupTellNothing) {
  ScriptedServer server({script::SendLine("200 ready"), script::Expect("CAPABILITIES"),
                         script::SendLine("500 what?"), script::Expect("AUTHINFO"),
                         script::SendLine("501 syntax"), script::Expect("AUTHINFO USER reader"),
                         script::SendLine("381 more"), script::Expect("AUTHINFO PASS secret"),
                         script::SendLine("281 ok"), script::Expect("MODE READER"),
                         script::SendLine("200 reader"), script::Expect("CAPABILITIES"),
                         script::SendLine("500 what?"), script::Expect("GROUP misc.test"),
                         script::SendLine("211 5 1 5 misc.test")});
  UseServer(server);
  UseLogin(true);
  ASSERT_TRUE(session_.ReIntConnect());
  EXPECT_TRUE(session_.NCommand("GROUP misc.test"));
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(questions_.refusals.empty()) << questions_.refusals.front();
}

}  // namespace
