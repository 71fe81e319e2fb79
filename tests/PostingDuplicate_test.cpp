// A refusal as a duplicate (a server that has seen the Message-ID before). Articles of the same
// author within one second once shared their Message-ID and met it; each posting now has one of
// its own. The whole program posts to the scripted server, which takes the first article and
// refuses the second: the refusal is shown, the second article stays in NewArticle and its
// window with the user's text, and posting it again at once goes out with a new Message-ID.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "compose/NewArticle.h"
#include "config/SettingsFile.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

// POST and a new article from the main window in misc.test with `subject` and a one-line `body`
// (no organization, no references, no X-No-Archive), line by line, then `answer`.
void AddPosting(std::vector<ScriptStep>* steps, const std::string& subject, const std::string& body,
                const std::string& answer) {
  for (ScriptStep step :
       {script::Expect("POST", 30s), script::SendLine("340 send article to be posted"),
        script::Expect("Path: not-for-mail"), script::Expect("From: Ann Poster <ann@example.org>"),
        script::Expect("Newsgroups: misc.test"), script::Expect("Subject: " + subject),
        script::Expect("Date: *"), script::Expect("Lines: 1"),
        script::Expect("Distribution: world"), script::Expect("Message-ID: <*"),
        script::Expect("X-Newsreader: *"), script::Expect(""), script::Expect(body),
        script::Expect("."), script::SendLine(answer)}) {
    steps->push_back(step);
  }
}

// The Message-ID lines the server received, in order.
std::vector<std::string> MessageIDs(const ScriptedServer& server) {
  std::vector<std::string> ids;
  for (const std::string& line : server.Lines()) {
    if (line.compare(0, 12, "Message-ID: ") == 0) ids.push_back(line.substr(12));
  }
  return ids;
}

TEST(PostingDuplicateScenario, RefusedDuplicateKeepsTheTextAndPostsAgainWithANewMessageID) {
  std::vector<ScriptStep> steps = script::ProgramStartup("200 news.example.com ready");
  AddPosting(&steps, "First", "One.", "240 article posted ok");
  AddPosting(&steps, "Second", "Two.", "441 435 Duplicate");
  AddPosting(&steps, "Second", "Two.", "240 article posted ok");
  steps.push_back(script::Expect("QUIT", 30s));
  steps.push_back(script::SendLine("205 bye"));
  ScriptedServer server(steps);
  ASSERT_TRUE(server.Listening());

  ProgramHarness program;
  StatusHistory status{program.Display()};
  SettingsRecord settings;
  settings.NewsServer = server.Address();
  settings.NewGroupFetch = 3;
  settings.FromLine = "Ann Poster <ann@example.org>";
  program.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  program.WriteDataFile("Subscribed", "1\nmisc.test y\nQX00.ngf\n");
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(status.WaitFor("i: Network - Ready", 30s)) << status.Text();
  ASSERT_EQ(program.Run(WaitLine(60)), "ok\n");
  ASSERT_EQ(program.Run("select Orvik \"Subscribed Groups\" 0\n"), "ok\n");
  const auto post = [&](const std::string& subject, const std::string& body) {
    return program.Run("click Orvik NArt_butn\ntype Orvk-Poster Subject " + subject +
                       "\nclick Orvk-Poster \"EG@Switch to Group(s) Editable\"\n"
                       "type Orvk-Poster where misc.test\ntype Orvk-Poster Body \"" +
                       body + "\"\nclick Orvk-Poster FButton\n" + WaitLine(30) + "alerts\n");
  };

  std::string out = post("First", "One.");
  EXPECT_EQ(out.find("alert "), std::string::npos) << out;
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_EQ(program.Run("windows\n").find("Orvk-Poster"), std::string::npos);
  EXPECT_FALSE(program.ReadDataFile("sent/qxSent-0").empty());

  out = post("Second", "Two.");
  EXPECT_NE(out.find("The server refused the article: 441 435 Duplicate"), std::string::npos)
      << out;
  out = program.Run("alert Done\nprint Orvk-Poster\n");
  EXPECT_NE(out.find("text=\"Two.\""), std::string::npos) << out;
  EXPECT_NE(out.find("text=\"Second\""), std::string::npos) << out;
  EXPECT_NE(program.ReadDataFile(kNewArticleName).find("\r\nSubject: Second\r\n"),
            std::string::npos);
  EXPECT_TRUE(program.ReadDataFile("sent/qxSent-1").empty());
  ASSERT_EQ(MessageIDs(server).size(), 2u);

  // The same window posts again at once, under a new Message-ID.
  out = program.Run("click Orvk-Poster FButton\n" + WaitLine(30) + "windows\n");
  EXPECT_EQ(out.find("Orvk-Poster"), std::string::npos) << out;
  EXPECT_NE(program.ReadDataFile("sent/qxSent-1").find("\r\nSubject: Second\r\n"),
            std::string::npos);
  EXPECT_EQ(access((program.DataDir() + "/" + kNewArticleName).c_str(), F_OK), -1);
  const std::vector<std::string> ids = MessageIDs(server);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_NE(ids[1], ids[0]);
  EXPECT_NE(ids[2], ids[1]);

  EXPECT_TRUE(program.Quit());
  EXPECT_TRUE(server.WaitDone(10s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
}

}  // namespace
