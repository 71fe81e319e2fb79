// The header fetch as a plain object: a connection, the group file store and a recording report,
// against the scripted server, with no window at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "index/GroupFileStore.h"
#include "index/HeaderFetch.h"
#include "nntp/ServerAddress.h"
#include "tests/support/PlantedPipe.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/ReconnectingSession.h"
#include "tests/support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;

class RecordingReport : public FetchReport {
 public:
  void Info(const char* text) override { lines.push_back(std::string("i: ") + text); }
  void ConnectionLost() override { lines.push_back("s< Lost Connection!"); }
  void Progress(int step) override { steps.push_back(step); }
  bool AskForLast500() override {
    ++asked;
    return answerLast500;
  }
  void SetEcho(bool on) override { echo.push_back(on); }
  void RecordsAppended(bool muchToCome) override {
    muchToComeAtEach.push_back(muchToCome);
    if (onAppended) onAppended();
  }

  std::vector<std::string> lines;
  std::vector<int> steps;
  std::vector<bool> echo;
  int asked = 0;
  std::vector<bool> muchToComeAtEach;  // one for each batch whose records were written
  std::function<void()> onAppended;
  bool answerLast500 = false;
};

std::string Over(unsigned long n, const std::string& subject) {
  return std::to_string(n) + "\t" + subject + "\ta@x\tDate\t<" + std::to_string(n) +
         "@x>\t\t100\t5\r\n";
}

std::string Record(unsigned long n, const std::string& subject, char flag = '1') {
  return subject + "\na@x\nDate\n<" + std::to_string(n) + "@x>\n" + flag + "\n0\n";
}

// The server's side of an update of a file whose last record is article 40: 41 is new.
std::vector<ScriptStep> UpdateAfter40() {
  return {
      script::Expect("GROUP local.test"), script::SendLine("211 3 40 42 local.test"),
      script::Expect("STAT <40@x>"),      script::SendLine("223 40 <40@x>"),
      script::Expect("XOVER 41-42"),      script::Send("224 ok\r\n" + Over(41, "new") + ".\r\n")};
}

class HeaderFetchPlainTest : public ::testing::Test {
 protected:
  void SetUp() override { mkdir(env_.DataDir().c_str(), 0700); }
  void Connect(const ScriptedServer& server) {
    ASSERT_TRUE(server.Listening());
    ASSERT_TRUE(connection_.Open(ServerAddress{"127.0.0.1", server.Port()}));
    connection_.SetTimeLimit(500ms);
  }
  // A fetch of local.test (or `group`) into QX00.ngf through the plain session (or `session`).
  FetchResult Fetch(FetchOptions options, NewsSession* session = nullptr,
                    const std::string& group = "local.test") {
    options.now = "260307 090500";
    GroupFileStore store(env_.DataDir());
    return HeaderFetch(session ? *session : session_, store, report_)
        .Run(group, "QX00.ngf", options);
  }

  ProgramHarness env_;
  NewsConnection connection_;
  PlainSession session_{connection_};
  RecordingReport report_;
};

TEST_F(HeaderFetchPlainTest, NewGroupAskedForTheLast500FetchesThemAndReports) {
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 2000 1001 3000 local.test"),
       script::Expect("XOVER 2501-2601"), script::Expect("XOVER 2602-2702"),
       script::Expect("XOVER 2703-2803"), script::Expect("XOVER 2804-2904"),
       script::Expect("XOVER 2905-3005"),
       script::Send("224 ok\r\n" + Over(2501, "first") + ".\r\n"), script::Send("224 ok\r\n.\r\n"),
       script::Send("224 ok\r\n.\r\n"), script::Send("224 ok\r\n.\r\n"),
       script::Send("224 ok\r\n" + Over(3000, "last") + ".\r\n")});
  Connect(server);
  report_.answerLast500 = true;
  FetchOptions options;
  options.newGroupFetch = 1;
  EXPECT_EQ(Fetch(options), FetchResult::kDone);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(report_.asked, 1);
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"),
            "260307 090500\n" + Record(2501, "first") + Record(3000, "last"));
  EXPECT_EQ(report_.lines, (std::vector<std::string>{"i: Newgroup, May take awhile",
                                                     "i: Fetching Headers - [XOVER]"}));
  ASSERT_FALSE(report_.steps.empty());
  EXPECT_EQ(report_.steps.front(), 0);
  EXPECT_GT(report_.steps.back(), 21);
  EXPECT_EQ(report_.echo, (std::vector<bool>{false, true}));
  // Each batch that brought records was in the file, and said so, before the next was read;
  // the empty ones said nothing. After the first batch most of the fetch was still to come.
  EXPECT_EQ(report_.muchToComeAtEach, (std::vector<bool>{true, false}));
}

// One HEAD per article: each record is in the file when the report hears of it, so that the
// threads fetched so far can be shown while the fetch goes on.
TEST_F(HeaderFetchPlainTest, HeadByHeadEachRecordIsInTheFileWhenTheReportHearsOfIt) {
  ScriptedServer server({script::Expect("GROUP local.test"),
                         script::SendLine("211 3 10 12 local.test"), script::Expect("HEAD 10"),
                         script::Send("221 10 <10@x>\r\nSubject: one\r\nFrom: a@x\r\nDate: Date\r\n"
                                      "Message-ID: <10@x>\r\n.\r\n"),
                         script::Expect("HEAD 11"), script::SendLine("423 no such article number"),
                         script::Expect("HEAD 12"),
                         script::Send("221 12 <12@x>\r\nSubject: two\r\nFrom: a@x\r\nDate: Date\r\n"
                                      "Message-ID: <12@x>\r\n.\r\n")});
  Connect(server);
  std::vector<std::string> seen;
  report_.onAppended = [&] { seen.push_back(env_.ReadDataFile("QX00.ngf").substr(14)); };
  FetchOptions options;
  options.useXover = false;
  EXPECT_EQ(Fetch(options), FetchResult::kDone);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(seen,
            (std::vector<std::string>{Record(10, "one"), Record(10, "one") + Record(12, "two")}));
  EXPECT_EQ(report_.muchToComeAtEach, (std::vector<bool>{true, false}));
}

TEST_F(HeaderFetchPlainTest, ExistingGroupIsMarkedReadAndContinuesAfterItsNewest) {
  env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(40, "old"));
  ScriptedServer server(UpdateAfter40());
  Connect(server);
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kDone);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"),
            "260101 120000\n" + Record(40, "old", '0') + Record(41, "new"));
}

// A memory of the newest article that cannot be written is said, and the records are in.
TEST_F(HeaderFetchPlainTest, NewestThatCannotBeRememberedIsReported) {
  env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(40, "old"));
  ASSERT_EQ(mkdir((env_.DataDir() + "/QX00.last").c_str(), 0755), 0);
  ScriptedServer server(UpdateAfter40());
  Connect(server);
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kDone);
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"),
            "260101 120000\n" + Record(40, "old", '0') + Record(41, "new"));
  ASSERT_FALSE(report_.lines.empty());
  EXPECT_EQ(report_.lines.back().rfind("i: QX00.last not written: ", 0), 0u)
      << report_.lines.back();
  EXPECT_NE(report_.lines.back().find("Is a directory"), std::string::npos) << report_.lines.back();
}

// The newest article of a fetch is remembered beside the group file: the next update checks it
// with one STAT and goes on after it, where INN (STAT by Message-ID answered with number 0) would
// otherwise need a search through the overview. The STAT goes out with the GROUP, and the XOVER
// after it before the STAT is answered: two round trips in all, one when nothing is new.
TEST_F(HeaderFetchPlainTest, SecondUpdateContinuesAfterTheRememberedNewestArticle) {
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 2 1 2 local.test"),
       script::Expect("XOVER 1-2"),
       script::Send("224 ok\r\n" + Over(1, "one") + Over(2, "two") + ".\r\n"),
       script::Expect("GROUP local.test"), script::Expect("STAT 2"),
       script::SendLine("211 3 1 3 local.test"), script::Expect("XOVER 3-4"),
       script::SendLine("223 2 <2@x>"), script::Send("224 ok\r\n" + Over(3, "three") + ".\r\n"),
       script::Expect("GROUP local.test"), script::Expect("STAT 3"),
       script::SendLine("211 3 1 3 local.test"), script::SendLine("223 3 <3@x>")});
  Connect(server);
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kDone);
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kDone);
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kDone);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"), "260307 090500\n" + Record(1, "one", '0') +
                                               Record(2, "two", '0') + Record(3, "three", '0'));
}

// A refused GROUP leaves the answer to the STAT sent with it: it is read, so that the next fetch
// takes the answers that are its own.
TEST_F(HeaderFetchPlainTest, RefusedGroupKeepsTheConnectionInStepWithTheCheckSentWithIt) {
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 2 1 2 local.test"),
       script::Expect("XOVER 1-2"),
       script::Send("224 ok\r\n" + Over(1, "one") + Over(2, "two") + ".\r\n"),
       script::Expect("GROUP local.test"), script::Expect("STAT 2"),
       script::SendLine("411 no such group"), script::SendLine("412 no group selected"),
       script::Expect("GROUP local.test"), script::Expect("STAT 2"),
       script::SendLine("211 2 1 2 local.test"), script::SendLine("223 2 <2@x>")});
  Connect(server);
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kDone);
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kRefused);
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kDone);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"),
            "260307 090500\n" + Record(1, "one", '0') + Record(2, "two", '0'));
}

// The server dropped the connection before answering the GROUP and STAT sent together: the
// session makes a new connection and sends GROUP again, and the check goes out there before the
// XOVER after it, so that each answer is read for its own command.
TEST_F(HeaderFetchPlainTest, CheckIsSentAgainBeforeTheXoverWhenGroupHadToBeSentAgain) {
  ScriptedServer server({script::Expect("GROUP local.test"),
                         script::SendLine("211 2 1 2 local.test"), script::Expect("XOVER 1-2"),
                         script::Send("224 ok\r\n" + Over(1, "one") + Over(2, "two") + ".\r\n"),
                         script::Expect("GROUP local.test"), script::Expect("STAT 2"),
                         script::Close(), script::Accept(), script::SendLine("200 again"),
                         script::Expect("GROUP local.test"),
                         script::SendLine("211 3 1 3 local.test"), script::Expect("STAT 2"),
                         script::Expect("XOVER 3-4"), script::SendLine("223 2 <2@x>"),
                         script::Send("224 ok\r\n" + Over(3, "three") + ".\r\n")});
  Connect(server);
  ReconnectingSession session(connection_, server.Port());
  EXPECT_EQ(Fetch(FetchOptions(), &session), FetchResult::kDone);
  EXPECT_EQ(Fetch(FetchOptions(), &session), FetchResult::kDone);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(session.reconnections, 1);
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"),
            "260307 090500\n" + Record(1, "one", '0') + Record(2, "two", '0') + Record(3, "three"));
}

// A group name from the Subscribed file that holds a line break cannot smuggle a second command
// in with the GROUP that goes out early.
TEST_F(HeaderFetchPlainTest, GroupNameCannotCarryASecondCommand) {
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("411 no such group")});
  Connect(server);
  EXPECT_EQ(Fetch(FetchOptions(), nullptr, "local.test\r\nQUIT"), FetchResult::kRefused);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_FALSE(server.WaitForLines(2, 300ms));
  EXPECT_EQ(server.Lines(), (std::vector<std::string>{"GROUP local.test"}));
}

// What is remembered is not trusted once the group file has been rewritten (a purge that dropped
// an expired record), or when the number now names another article (a renumbered server): the
// fetch searches as before, and the answer to the XOVER sent with the STAT is thrown away.
TEST_F(HeaderFetchPlainTest, RememberedNewestIsCheckedBeforeItIsTrusted) {
  for (bool renumbered : {false, true}) {
    SCOPED_TRACE(renumbered ? "number names another article" : "file purged");
    env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(1, "one", '0'));
    std::remove((env_.DataDir() + "/QX00.last").c_str());
    std::vector<ScriptStep> steps{
        script::Expect("GROUP local.test"), script::SendLine("211 2 1 2 local.test"),
        script::Expect("STAT <1@x>"),       script::SendLine("223 1 <1@x>"),
        script::Expect("XOVER 2-3"),        script::Send("224 ok\r\n" + Over(2, "two") + ".\r\n"),
        script::Expect("GROUP local.test")};
    if (renumbered) steps.push_back(script::Expect("STAT 2"));
    steps.push_back(script::SendLine("211 3 1 3 local.test"));
    if (renumbered) {
      steps.push_back(script::Expect("XOVER 3-4"));
      steps.push_back(script::SendLine("223 2 <other@x>"));
      steps.push_back(script::Send("224 ok\r\n" + Over(3, "not this one") + ".\r\n"));
    }
    steps.push_back(script::Expect("STAT <2@x>"));
    steps.push_back(script::SendLine("223 2 <2@x>"));
    steps.push_back(script::Expect("XOVER 3-4"));
    steps.push_back(script::Send("224 ok\r\n" + Over(3, "three") + ".\r\n"));
    ScriptedServer server(steps);
    Connect(server);
    EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kDone);
    const std::string kept = renumbered ? Record(1, "one", '0') : "";
    if (!renumbered) env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(2, "two"));
    EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kDone);
    EXPECT_TRUE(server.WaitDone(5s));
    EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
    EXPECT_EQ(env_.ReadDataFile("QX00.ngf"),
              "260101 120000\n" + kept + Record(2, "two", '0') + Record(3, "three"));
    connection_.Close();
  }
}

// A HEAD answer as a server sends it for the article `n`.
std::string Head(unsigned long n, const std::string& subject) {
  return "221 " + std::to_string(n) + " <" + std::to_string(n) + "@x>\r\nSubject: " + subject +
         "\r\nFrom: a@x\r\nDate: Date\r\nMessage-ID: <" + std::to_string(n) + "@x>\r\n.\r\n";
}

// The server still has the file's newest articles but its overview does not show them, so the
// fetch cannot tell where the file's records end and goes over the group from its first article:
// the articles the file holds are not appended again. The file's own newest, met again, is
// remembered, so that the next update goes on after it with one STAT.
TEST_F(HeaderFetchPlainTest, FetchFromTheGroupsFirstArticleAppendsNoRecordTwice) {
  env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(1, "one") + Record(2, "two"));
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 2 1 2 local.test"),
       script::Expect("STAT <2@x>"), script::SendLine("223 0 <2@x>"), script::Expect("XOVER 1-2"),
       script::Send("224 ok\r\n.\r\n"), script::Expect("STAT <1@x>"),
       script::SendLine("223 0 <1@x>"), script::Expect("XOVER 1-2"),
       script::Send("224 ok\r\n.\r\n"), script::Expect("STAT"), script::SendLine("223 1 <1@x>"),
       script::Expect("HEAD 1"), script::Send(Head(1, "one")), script::Expect("HEAD 2"),
       script::Send(Head(2, "two")),
       // The next update.
       script::Expect("GROUP local.test"), script::Expect("STAT 2"),
       script::SendLine("211 3 1 3 local.test"), script::SendLine("223 2 <2@x>"),
       script::Expect("HEAD 3"), script::Send(Head(3, "three"))});
  Connect(server);
  FetchOptions options;
  options.useXover = false;
  EXPECT_EQ(Fetch(options), FetchResult::kDone);
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"),
            "260101 120000\n" + Record(1, "one", '0') + Record(2, "two", '0'));
  EXPECT_EQ(Fetch(options), FetchResult::kDone);
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"),
            "260101 120000\n" + Record(1, "one", '0') + Record(2, "two", '0') + Record(3, "three"));
}

// A pipe or a link under the group file's name: the fetch says so and asks the server nothing.
TEST_F(HeaderFetchPlainTest, GroupFileThatIsNoPlainFileIsRefusedWithAStatusLine) {
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "pipe");
    const std::string path = env_.DataDir() + "/QX00.ngf";
    std::remove(path.c_str());
    std::unique_ptr<PlantedPipe> pipe;
    if (link) {
      env_.WriteDataFile("../outside", "260101 120000\n" + Record(1, "one"));
      ASSERT_EQ(symlink((env_.DataDir() + "/../outside").c_str(), path.c_str()), 0);
    } else {
      pipe = std::make_unique<PlantedPipe>(path);
      ASSERT_TRUE(pipe->Planted());
    }
    ScriptedServer server({script::Silence(100ms)});
    Connect(server);
    report_.lines.clear();
    FetchResult result = FetchResult::kDone;
    auto fetch = [&] { result = Fetch(FetchOptions()); };
    if (pipe) {
      EXPECT_TRUE(pipe->EndsWithoutWaiting(fetch));
    } else {
      fetch();
    }
    EXPECT_EQ(result, FetchResult::kNoGroupFile);
    EXPECT_EQ(report_.lines,
              (std::vector<std::string>{"i: QX00.ngf is not a plain file: left alone"}));
    EXPECT_TRUE(server.Lines().empty());
    if (link) {
      EXPECT_EQ(env_.ReadDataFile("../outside"), "260101 120000\n" + Record(1, "one"));
    }
    connection_.Close();
  }
}

TEST_F(HeaderFetchPlainTest, RefusedGroupLeavesTheRecordsOnlyMarkedRead) {
  env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(40, "old"));
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("411 no such group")});
  Connect(server);
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kRefused);
  EXPECT_EQ(env_.ReadDataFile("QX00.ngf"), "260101 120000\n" + Record(40, "old", '0'));
}

TEST_F(HeaderFetchPlainTest, GroupFileThatCannotBeMadeIsReported) {
  ScriptedServer server({script::Accept()});
  Connect(server);
  ASSERT_EQ(rmdir(env_.DataDir().c_str()), 0);  // nowhere to make it
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kNoGroupFile);
  ASSERT_EQ(report_.lines.size(), 1u);
  EXPECT_EQ(report_.lines[0].rfind("i: Group file not made: ", 0), 0u) << report_.lines[0];
}

TEST_F(HeaderFetchPlainTest, NothingHappensWithoutAConnection) {
  EXPECT_EQ(Fetch(FetchOptions()), FetchResult::kNotConnected);
  EXPECT_FALSE(GroupFileStore(env_.DataDir()).Exists("QX00.ngf"));
}

}  // namespace
