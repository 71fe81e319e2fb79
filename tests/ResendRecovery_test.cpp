// The start-up job's offer to resend an unsent NewArticle, against the scripted server. A
// posting killed after the server took the article but before it was filed leaves NewArticle
// behind; resent under a new Message-ID it was on the server twice. The server is now asked
// first (STAT) and an article it has is filed as sent. A link at NewArticle had its target
// posted; a NewArticle without its final "." line held the start-up job until the server's
// answer timed out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archive/ArchiveIndex.h"
#include "compose/NewArticle.h"
#include "config/SettingsFile.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

constexpr char kMessageID[] = "<QX.iCAC731ABCDEFGHIJKLM.1.00000000000000ff@example.com>";

std::string UnsentArticle() {
  ArticleFields f;
  f.from = "Ann Poster <ann@example.org>";
  f.newsgroups = "misc.test";
  f.subject = "Left behind";
  f.date = "Thu, 05 Mar 2026 00:07:30 GMT";
  f.lines = 1;
  f.messageID = kMessageID;
  f.body = "Posted, then killed.";
  return FormatNewArticle(f);
}

class ResendRecovery : public ::testing::Test {
 protected:
  // Starts the program against `steps`: the start-up conversation comes first, QUIT last.
  void Start(std::vector<ScriptStep> steps) {
    std::vector<ScriptStep> all = script::ProgramStartup("200 news.example.com ready");
    all.insert(all.end(), steps.begin(), steps.end());
    all.push_back(script::Expect("QUIT", 30s));
    all.push_back(script::SendLine("205 bye"));
    server_ = std::make_unique<ScriptedServer>(all);
    ASSERT_TRUE(server_->Listening());
    SettingsRecord settings;
    settings.NewsServer = server_->Address();
    settings.FromLine = "Ann Poster <ann@example.org>";
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(status_.WaitFor("i: Network - Ready", 30s)) << status_.Text();
  }
  void Finish() {
    EXPECT_TRUE(program_.Quit());
    EXPECT_TRUE(server_->WaitDone(10s));
    EXPECT_TRUE(server_->Errors().empty()) << server_->Errors().front();
    for (const std::string& line : server_->Lines()) EXPECT_NE(line, "POST");
  }
  bool Exists(const std::string& name) {
    return access((program_.DataDir() + "/" + name).c_str(), F_OK) == 0;
  }

  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
  std::unique_ptr<ScriptedServer> server_;
};

TEST_F(ResendRecovery, ArticleTheServerHasIsFiledAsSentWithoutAQuestion) {
  program_.WriteDataFile(kNewArticleName, UnsentArticle());
  Start({script::Expect(std::string("STAT ") + kMessageID, 30s),
         script::SendLine(std::string("223 0 ") + kMessageID + " article exists")});
  ASSERT_TRUE(status_.WaitFor("i: The unsent article is on the server already: filed as sent.",
                              30s))
      << status_.Text();
  EXPECT_EQ(program_.Run(WaitLine(30) + "alerts\n"), "ok\nok\n");  // no question
  EXPECT_FALSE(Exists(kNewArticleName));
  EXPECT_EQ(program_.ReadDataFile("sent/qxSent-0"), UnsentArticle());
  EXPECT_EQ(program_.ReadDataFile("sent/index"),
            FormatArchiveRecord("Left behind", "Ann Poster ", "qxSent-0"));
  Finish();
}

// Only 223 says the server has the article: not having it (430), wanting a login (480) or
// failing (503) leaves the choice with the user, and the file where it was.
TEST(ResendRecoveryAnswers, AnyOtherAnswerAsksAsBefore) {
  for (const char* answer : {"430 no such article", "480 authentication required",
                             "503 program fault"}) {
    SCOPED_TRACE(answer);
    ProgramHarness program;
    StatusHistory status{program.Display()};
    ScriptedServer server([&] {
      std::vector<ScriptStep> steps = script::ProgramStartup("200 news.example.com ready");
      steps.push_back(script::Expect(std::string("STAT ") + kMessageID, 30s));
      steps.push_back(script::SendLine(answer));
      steps.push_back(script::Expect("QUIT", 30s));
      steps.push_back(script::SendLine("205 bye"));
      return steps;
    }());
    SettingsRecord settings;
    settings.NewsServer = server.Address();
    program.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    program.WriteDataFile(kNewArticleName, UnsentArticle());
    ASSERT_TRUE(program.Start());
    const std::string out = program.Run(WaitLine(60) + "alerts\nalert No!\n" + WaitLine(30));
    EXPECT_NE(out.find("alert \"RePost/Recovery\""), std::string::npos) << out;
    EXPECT_EQ(program.ReadDataFile(kNewArticleName), UnsentArticle());
    EXPECT_EQ(access((program.DataDir() + "/sent").c_str(), F_OK), -1);
    EXPECT_FALSE(status.AnyLineHolds("filed as sent")) << status.Text();
    EXPECT_TRUE(program.Quit());
    EXPECT_TRUE(server.WaitDone(10s));
    EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  }
}

TEST_F(ResendRecovery, LinkAtNewArticleIsNotReadThrough) {
  program_.WriteDataFile("elsewhere", UnsentArticle());
  ASSERT_EQ(symlink((program_.DataDir() + "/elsewhere").c_str(),
                    (program_.DataDir() + "/" + kNewArticleName).c_str()),
            0);
  Start({});
  ASSERT_TRUE(status_.WaitFor("i: NewArticle is not a plain file; it is not resent.", 30s))
      << status_.Text();
  EXPECT_EQ(program_.Run(WaitLine(30) + "alerts\n"), "ok\nok\n");  // no question
  EXPECT_EQ(program_.ReadDataFile("elsewhere"), UnsentArticle());
  EXPECT_FALSE(Exists("sent"));
  Finish();
}

TEST_F(ResendRecovery, ArticleWithoutItsEndLineIsRefusedWithAReason) {
  std::string cut = UnsentArticle();
  cut.resize(cut.size() - 3);  // without ".\r\n"
  program_.WriteDataFile(kNewArticleName, cut);
  Start({script::Expect(std::string("STAT ") + kMessageID, 30s),
         script::SendLine("430 no such article")});
  const std::string out =
      program_.Run(WaitLine(60) + "alerts\nalert \"Yes, Resend.\"\n" + WaitLine(30));
  EXPECT_NE(out.find("alert \"RePost/Recovery\""), std::string::npos) << out;
  ASSERT_TRUE(status_.WaitFor(
      "i: Re-send Failed: NewArticle is cut short or holds a lone \".\" line.", 10s))
      << status_.Text();
  EXPECT_EQ(program_.ReadDataFile(kNewArticleName), cut);
  Finish();
}

}  // namespace
