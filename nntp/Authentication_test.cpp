// The AUTHINFO exchange of a (re)connection against a scripted server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SessionFixture.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

struct AuthCase {
  const char* name;
  std::vector<const char*> replies;  // to AUTHINFO, AUTHINFO USER, AUTHINFO PASS as far as sent
  Lines sent;                        // the AUTHINFO commands the server must receive
  bool accepted;
};

const std::string kUser = "reader";
// The longest password the settings hold; it must go out whole.
const std::string kPassword = "Pw-" + std::string(252, 'k');

class AuthenticationTest : public SessionFixture,
                           public ::testing::WithParamInterface<AuthCase> {};

TEST_P(AuthenticationTest, ExchangeFollowsTheReplies) {
  const AuthCase& c = GetParam();
  // A server of RFC 977's time knows no CAPABILITIES: no STARTTLS, no compression, the login
  // as always.
  std::vector<ScriptStep> steps = {script::SendLine("200 news.example.com ready"),
                                   script::Expect("CAPABILITIES"), script::SendLine("500 what?")};
  for (size_t i = 0; i < c.replies.size(); ++i) {
    steps.push_back(script::Expect(c.sent[i]));
    steps.push_back(script::SendLine(c.replies[i]));
  }
  steps.push_back(script::Expect("MODE READER"));
  steps.push_back(script::SendLine("200 ok"));
  steps.push_back(script::Expect("CAPABILITIES"));
  steps.push_back(script::SendLine("500 what?"));
  ScriptedServer server(steps);
  UseServer(server.Address());
  UseLogin(true, kUser, kPassword);
  AllowPlainLogin(server.Port());

  ASSERT_TRUE(window_->ReIntConnect());
  EXPECT_TRUE(server.WaitDone(5s));
  Lines expected = {"CAPABILITIES"};
  expected.insert(expected.end(), c.sent.begin(), c.sent.end());
  expected.push_back("MODE READER");
  expected.push_back("CAPABILITIES");
  EXPECT_EQ(server.Lines(), expected);
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();

  EXPECT_TRUE(status_->Contains(c.accepted ? "i: Authenicated." : "i: Authenication Failed."))
      << status_->Text();
  EXPECT_TRUE(window_->EchoCommands.load());
  // Nothing shown ever holds the password, not even a part of it.
  EXPECT_FALSE(status_->AnyLineHolds(kPassword.substr(0, 8))) << status_->Text();
  EXPECT_FALSE(status_->AnyLineHolds("PASS")) << status_->Text();
  if (c.sent.size() >= 2) {
    EXPECT_TRUE(status_->Contains("c> AUTHINFO USER " + kUser)) << status_->Text();
    EXPECT_TRUE(status_->Contains("i: Indicates support.")) << status_->Text();
  }
  EXPECT_EQ(status_->Contains("i: Sending Password."), c.sent.size() == 3) << status_->Text();
}

const std::string kUserLine = "AUTHINFO USER " + kUser;
const std::string kPassLine = "AUTHINFO PASS " + kPassword;

INSTANTIATE_TEST_SUITE_P(
    Replies, AuthenticationTest,
    ::testing::Values(
        AuthCase{"UserAndPassword", {"501 syntax", "381 more", "281 ok"},
                 {"AUTHINFO", kUserLine, kPassLine}, true},
        AuthCase{"UserAlone", {"501 syntax", "281 ok"}, {"AUTHINFO", kUserLine}, true},
        AuthCase{"NoAuthinfo", {"500 what?"}, {"AUTHINFO"}, false},
        AuthCase{"UserRefused", {"501 syntax", "502 no"}, {"AUTHINFO", kUserLine}, false},
        AuthCase{"WrongPassword", {"501 syntax", "381 more", "481 no"},
                 {"AUTHINFO", kUserLine, kPassLine}, false}),
    [](const ::testing::TestParamInfo<AuthCase>& info) { return info.param.name; });

// Without the setting no AUTHINFO is sent at all.
TEST_F(SessionFixture, NoAuthenticationUnlessAsked) {
  ScriptedServer server({script::SendLine("200 ready"), script::Expect("MODE READER"),
                         script::SendLine("200 ok")});
  UseServer(server.Address());
  UseLogin(false, kUser, kPassword);
  ASSERT_TRUE(window_->ReIntConnect());
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(server.Lines(), Lines{"MODE READER"});
  EXPECT_FALSE(status_->AnyLineHolds("Authenica")) << status_->Text();
}

}  // namespace
