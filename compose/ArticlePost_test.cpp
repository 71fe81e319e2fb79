// Posting as a plain object over a connection to the scripted server: what goes on the wire,
// and which answers count as posted.
#include "compose/ArticlePost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nntp/ServerAddress.h"
#include "platform/storage/ScratchDirectory.h"
#include "tests/support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;

// Already in wire form: "..dotted" is the dot-stuffed form of ".dotted", and the lone dot ends the
// article. PostArticle must pass these bytes on unchanged, so the script below expects the doubled
// dot too.
const std::string kArticle =
    "Path: not-for-mail\r\nFrom: Ann <a@x>\r\nNewsgroups: local.test\r\nSubject: Hi\r\n\r\n"
    "..dotted\r\nbody\r\n.\r\n";

class ArticlePostTest : public ::testing::Test {
 protected:
  void Connect(const ScriptedServer& server) {
    ASSERT_TRUE(server.Listening());
    ASSERT_TRUE(connection_.Open(ServerAddress{"127.0.0.1", server.Port()}));
    connection_.SetTimeLimit(500ms);
  }

  // Declared before session_, which is built on it; members are made in this order and destroyed
  // in reverse.
  NewsConnection connection_;
  PlainSession session_{connection_};
};

// The script answers 340 before it expects the first header. The empty Expect stands for the blank
// line between headers and body, and the Expect of a lone dot for the end of the article.
TEST_F(ArticlePostTest, ArticleGoesOutWholeAfter340AndCountsOnlyWith240) {
  ScriptedServer server({script::Expect("POST"), script::SendLine("340 send article"),
                         script::Expect("Path: not-for-mail"), script::Expect("From: Ann <a@x>"),
                         script::Expect("Newsgroups: local.test"), script::Expect("Subject: Hi"),
                         script::Expect(""), script::Expect("..dotted"), script::Expect("body"),
                         script::Expect("."), script::SendLine("240 article posted ok")});
  Connect(server);
  const PostOutcome outcome = PostArticle(session_, kArticle);
  EXPECT_TRUE(outcome.Posted());
  EXPECT_EQ(outcome.line, "240 article posted ok");
  ASSERT_TRUE(server.WaitDone(5s));
  // The text after << is evaluated only when the check fails, so Errors()[0] is not read from an
  // empty list.
  EXPECT_TRUE(server.Errors().empty()) << server.Errors()[0];
}

// Covers three ways to fail, each at a different stage: POST refused, the article refused, and the
// connection closed after the article was asked for.
TEST_F(ArticlePostTest, RefusalsAreNotPosted) {
  struct Case {
    std::vector<ScriptStep> steps;
    PostOutcome::Stage stage;
    int code;
  };
  std::vector<Case> cases;
  cases.push_back({{script::Expect("POST"), script::SendLine("440 posting not allowed")},
                   PostOutcome::Stage::kNotAccepted, 440});
  // The line holds two numbers; the outcome's code must be the leading 441, not the 437 in the
  // server's text.
  cases.push_back({{script::Expect("POST"), script::SendLine("340 go"), script::Expect("Subject: x"),
                    script::Expect(""), script::Expect("."), script::SendLine("441 437 Bad \"From\" header")},
                   PostOutcome::Stage::kAnswered, 441});
  // The server hangs up after its 340 without reading the article or answering it. The code must
  // then be 999, the value PostArticle sets from kNoStatusCode, and not the 340 it got earlier.
  cases.push_back({{script::Expect("POST"), script::SendLine("340 go"), script::Close()},
                   PostOutcome::Stage::kNoAnswer, 999});
  for (Case& c : cases) {
    // Each case gets its own server, connection and session in place of the fixture's, since
    // PostArticle closes the connection in the last one and nothing may carry over.
    ScriptedServer server(c.steps);
    NewsConnection connection;
    PlainSession session(connection);
    ASSERT_TRUE(connection.Open(ServerAddress{"127.0.0.1", server.Port()}));
    connection.SetTimeLimit(500ms);
    const PostOutcome outcome = PostArticle(session, "Subject: x\r\n\r\n.\r\n");
    EXPECT_FALSE(outcome.Posted());
    EXPECT_EQ(outcome.stage, c.stage) << c.code;
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_FALSE(PostFailureText(outcome).empty());
  }
}

// The 20000 lines take 25 bytes each plus the digits of their number, 588890 bytes in all, so a
// single write may well not take the article and Send has to go on from where it stopped.
TEST_F(ArticlePostTest, LargeArticleIsSentWhole) {
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "line " + std::to_string(i) + " of a long article\r\n";
  const std::string article = "Subject: big\r\n\r\n" + body + ".\r\n";
  std::vector<ScriptStep> steps = {script::Expect("POST"), script::SendLine("340 go")};
  steps.push_back(script::Expect("Subject: big"));
  steps.push_back(script::Expect(""));
  // Each line carries its own number, so a lost, doubled or misplaced piece shows up as a mismatch
  // at that line.
  for (int i = 0; i < 20000; ++i) {
    steps.push_back(script::Expect("line " + std::to_string(i) + " of a long article"));
  }
  steps.push_back(script::Expect("."));
  steps.push_back(script::SendLine("240 ok"));
  ScriptedServer server(steps);
  Connect(server);
  EXPECT_TRUE(PostArticle(session_, article).Posted());
  ASSERT_TRUE(server.WaitDone(10s));
  EXPECT_TRUE(server.Errors().empty());
}

TEST(SentArchiveTest, MovesToTheFirstFreeNameAndNeverOverAnEntry) {
  ScratchDirectory dir;
  ASSERT_TRUE(dir.MakeDir("sent"));
  ASSERT_TRUE(dir.Write("sent/qxSent-0", "old"));
  // Nothing is made at "elsewhere", so this link dangles. A check that followed links would find
  // qxSent-1 free; the link itself has to count as an entry, which leaves qxSent-2 as the first
  // free name.
  ASSERT_TRUE(dir.MakeLink("sent/qxSent-1", dir.Sub("elsewhere")));
  ASSERT_TRUE(dir.Write("NewArticle", "new"));
  std::string name;
  ASSERT_TRUE(MoveToSentArchive(dir.Path(), dir.Sub("NewArticle"), &name));
  EXPECT_EQ(name, "qxSent-2");
  EXPECT_EQ(dir.Read("sent/qxSent-2"), "new");
  EXPECT_EQ(dir.Read("sent/qxSent-0"), "old");
  EXPECT_FALSE(dir.Exists("NewArticle"));
  // The file has already gone to the archive, so a second move has no source and must fail, here
  // without an `err` to write to.
  EXPECT_FALSE(MoveToSentArchive(dir.Path(), dir.Sub("NewArticle"), &name));
}

// A link planted at "sent" (to a directory outside the data directory), or a file there: the
// posted article is not filed through it, stays where it was, and the reason names the folder.
TEST(SentArchiveTest, ALinkOrAFileAtTheSentFolderIsRefused) {
  // The first round puts a link at "sent", the second a plain file.
  for (bool link : {true, false}) {
    ScratchDirectory dir;
    ASSERT_TRUE(dir.MakeDir("data"));
    ASSERT_TRUE(dir.MakeDir("outside"));
    ASSERT_TRUE(link ? dir.MakeLink("data/sent", dir.Sub("outside"))
                     : dir.Write("data/sent", "not a folder\n"));
    ASSERT_TRUE(dir.Write("data/NewArticle", "new"));
    std::string name, err;
    EXPECT_FALSE(MoveToSentArchive(dir.Sub("data"), dir.Sub("data/NewArticle"), &name, &err));
    EXPECT_NE(err.find("sent folder"), std::string::npos) << err;
    EXPECT_EQ(dir.Read("data/NewArticle"), "new");
    // In the link round this is where the article would land if the move went through the link.
    EXPECT_FALSE(dir.Exists("outside/qxSent-0"));
    if (!link) EXPECT_EQ(dir.Read("data/sent"), "not a folder\n");
  }
}

}  // namespace
