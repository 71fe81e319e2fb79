// Authentication as a user sets it up: the server dialog against INN's reader port that demands
// a user name and password, with the right and a wrong password, and the dialog's password
// rules. The password never shows on the status panel, in the driver's output or in a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "nntp/ServerSession.h"
#include "tests/support/InnServer.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

// Every file below `directory` whose bytes hold `text`.
std::vector<std::string> FilesHolding(const std::string& directory, const std::string& text) {
  // The error code keeps a directory that cannot be opened from throwing; the loop then has
  // nothing to visit and the result is empty.
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    // The whole file is read as raw bytes, so a match is found in binary files and across line
    // ends too.
    bytes << in.rdbuf();
    if (bytes.str().find(text) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

struct LoginCase {
  const char* name;
  const char* password;
  const char* outcome;
  bool refused;  // the server refuses the login, which the user is told in an alert
};

class InnLoginTest : public ::testing::TestWithParam<LoginCase> {
 protected:
  ProgramHarness program_;
  // Must stay below `program_`: members are initialised in declaration order, and this one is
  // built from the program's display.
  StatusHistory status_{program_.Display()};
};

TEST_P(InnLoginTest, DialogSetsUpTheLoginAndTheServerJudgesIt) {
  StartInn();
  const std::string password = GetParam().password;
  // INN's password port gives no TLS: the login goes only after the user's yes.
  ASSERT_TRUE(program_.Display().QueueAlertAnswer("Send without TLS"));
  ASSERT_TRUE(program_.Start());
  std::string out = program_.Run(
      "menu Orvik Config \"Server and Auth.\"\n"
      "type Config INewsServer 127.0.0.1:1119\n"
      "click Config IAuth\n"
      "type Config IUserName orvik\n"
      "type Config IPassWord " + password + "\n"
      "print Config\n"
      "click Config AButton\n" +
      WaitLine(20));
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  // The driver's picture of the dialog shows the password field masked.
  EXPECT_NE(out.find("IPassWord"), std::string::npos) << out;
  EXPECT_EQ(out.find(password), std::string::npos);

  int ready = status_.Find("i: Network - Ready", status_.Find("i: Rechecking Network."));
  ASSERT_GE(ready, 0) << status_.Text();
  int support = status_.Find("i: Indicates support.", ready);
  ASSERT_GT(support, ready) << status_.Text();
  EXPECT_GT(status_.Find("c> AUTHINFO USER orvik", support), support) << status_.Text();
  EXPECT_GT(status_.Find("i: Sending Password.", support), support) << status_.Text();
  EXPECT_GT(status_.Find(GetParam().outcome, support), support) << status_.Text();
  EXPECT_GT(status_.Find("c> MODE READER", support), support) << status_.Text();
  auto alerts = program_.Display().Alerts();
  ASSERT_EQ(alerts.size(), GetParam().refused ? 2u : 1u) << status_.Text();
  EXPECT_EQ(alerts[0].title, "No TLS");
  if (GetParam().refused) {
    EXPECT_EQ(alerts[1].title, "Login refused");
    EXPECT_EQ(alerts[1].text, kLoginRefusedText);
  }
  EXPECT_EQ(program_.ReadDataFile("PlainLogins"), "127.0.0.1 1119 allowed\n");

  ASSERT_TRUE(program_.Quit());
  EXPECT_FALSE(status_.AnyLineHolds(password)) << status_.Text();
  EXPECT_FALSE(status_.AnyLineHolds("PASS")) << status_.Text();
  EXPECT_EQ(FilesHolding(program_.Home(), password), std::vector<std::string>{});
  // The settings file keeps it, scrambled.
  SettingsRecord saved = ParseSettingsFile(program_.ReadDataFile(".orvikConfig"));
  EXPECT_TRUE(saved.AuthNeeded);
  EXPECT_EQ(saved.UserName, "orvik");
  EXPECT_EQ(saved.Password, password);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, InnLoginTest,
    ::testing::Values(LoginCase{"Right", "orvikpass", "i: Authenicated.", false},
                      LoginCase{"Wrong", "Wr0ngSecret", "i: Authenication Failed.", true}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return info.param.name; });

// The password field shows eight asterisks for a stored password: leaving them keeps it,
// clearing the field clears it, and with authentication off neither name nor password changes.
class ServerDialogTest : public ::testing::Test {
 protected:
  // The file has to exist before Start. The stored password has 13 characters, so the eight
  // asterisks do not give away its length.
  void SetUp() override {
    SettingsRecord settings;
    settings.NewsServer = "127.0.0.1:1";
    settings.AuthNeeded = true;
    settings.UserName = "reader";
    settings.Password = "s3cret-stored";
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    ASSERT_TRUE(program_.Start());
  }
  void TearDown() override { EXPECT_TRUE(program_.Quit()); }
  SettingsRecord Saved() { return ParseSettingsFile(program_.ReadDataFile(".orvikConfig")); }
  // Runs `steps` in a newly opened dialog and applies it. Each step must end with a newline,
  // because the AButton line is appended directly.
  std::string Apply(const std::string& steps) {
    return program_.Run("menu Orvik Config \"Server and Auth.\"\n" + steps +
                        "click Config AButton\n" + WaitLine(10));
  }

  ProgramHarness program_;
};

TEST_F(ServerDialogTest, PlaceholderKeepsTheStoredPassword) {
  std::string out = program_.Run("menu Orvik Config \"Server and Auth.\"\nprint Config\n");
  EXPECT_NE(out.find("text=\"********\" masked"), std::string::npos) << out;
  // The dialog is still open from the run above, so this only applies it; Apply would choose the
  // menu item again.
  program_.Run("click Config AButton\n" + WaitLine(10));
  EXPECT_EQ(Saved().Password, "s3cret-stored");
  EXPECT_EQ(Saved().UserName, "reader");
}

TEST_F(ServerDialogTest, TypingReplacesAndClearingClearsThePassword) {
  Apply("type Config IPassWord n3w-one\n");
  EXPECT_EQ(Saved().Password, "n3w-one");
  // The driver takes `""` as empty text. An empty password is accepted and leaves authentication
  // on, unlike an empty user name.
  Apply("type Config IPassWord \"\"\n");
  EXPECT_EQ(Saved().Password, "");
  EXPECT_TRUE(Saved().AuthNeeded);
}

TEST_F(ServerDialogTest, AuthenticationOffLeavesNameAndPassword) {
  // The stored settings have authentication on, so this click on IAuth switches it off.
  std::string out = program_.Run(
      "menu Orvik Config \"Server and Auth.\"\n"
      "click Config IAuth\n"
      "type Config IUserName other\n"
      "type Config IPassWord other\n"
      "print Config\n"
      "click Config AButton\n" +
      WaitLine(10));
  // The fields are disabled once authentication is off.
  EXPECT_NE(out.find("IUserName"), std::string::npos) << out;
  // The quotes match the control's name as printed, and the text is cut at the end of that line,
  // so another control's " disabled" does not count.
  for (const char* field : {"\"IUserName\"", "\"IPassWord\""}) {
    size_t line = out.find(field);
    ASSERT_NE(line, std::string::npos) << out;
    std::string text = out.substr(line, out.find('\n', line) - line);
    EXPECT_NE(text.find(" disabled"), std::string::npos) << text;
  }
  SettingsRecord saved = Saved();
  EXPECT_FALSE(saved.AuthNeeded);
  EXPECT_EQ(saved.UserName, "reader");
  EXPECT_EQ(saved.Password, "s3cret-stored");
}

TEST_F(ServerDialogTest, EmptyUserNameKeepsTheDialogOpen) {
  // Comparing the whole file shows that a refused apply stores nothing at all, not just no name.
  std::string before = program_.ReadDataFile(".orvikConfig");
  Apply("type Config IUserName \"\"\n");
  auto dialog = program_.Display().FindWindow("Config");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(program_.ReadDataFile(".orvikConfig"), before);
  EXPECT_NE(program_.Run("print Config\n").find("IUserName"), std::string::npos);
  // Types into the dialog that stayed open, without the menu step; with a name given, the same
  // button closes it and saves.
  program_.Run("type Config IUserName someone\nclick Config AButton\n" + WaitLine(10));
  EXPECT_EQ(program_.Display().FindWindow("Config"), nullptr);
  EXPECT_EQ(Saved().UserName, "someone");
}

TEST_F(ServerDialogTest, CancelPutsAuthenticationBack) {
  // The click turns the stored setting off and CButton drops that change, so the reopened dialog
  // must show value=1 again.
  program_.Run("menu Orvik Config \"Server and Auth.\"\nclick Config IAuth\nclick Config CButton\n");
  std::string out = program_.Run("menu Orvik Config \"Server and Auth.\"\nprint Config\n");
  EXPECT_NE(out.find("label=\"Authenication needed\" value=1"), std::string::npos) << out;
}

}  // namespace
