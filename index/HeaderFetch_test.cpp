// The header fetch against a scripted server: the records written, the commands sent, and what
// happens when the server refuses, forgets or breaks off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/OrvikWin.h"
#include "index/DateStamp.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SessionFixture.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// One overview line as a server sends it.
std::string Over(unsigned long n, const std::string& subject, const std::string& from,
                 const std::string& refs = "") {
  return std::to_string(n) + "\t" + subject + "\t" + from + "\tDate " + std::to_string(n) +
         "\t<" + std::to_string(n) + "@x>\t" + refs + "\t100\t5\r\n";
}

// The record the file holds for Over(n, subject, ...) with the author `author`.
std::string Record(unsigned long n, const std::string& subject, const std::string& author,
                   const std::string& refs = "0", char flag = '1') {
  return subject + "\n" + author + "\nDate " + std::to_string(n) + "\n<" + std::to_string(n) +
         "@x>\n" + flag + "\n" + refs + "\n";
}

ScriptStep Overview(const std::string& lines) {
  return script::Send("224 Overview information follows\r\n" + lines + ".\r\n");
}

class HeaderFetchTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    mkdir(env_.DataDir().c_str(), 0700);
    window_->SetCurrentGroup("local.test", "QX00.ngf");
    window_->Session().clock = &clock_;
    window_->UseXover = true;
    SetNewGroupFetch(3);
  }
  void SetNewGroupFetch(int choice) {
    window_->Session().settings.Update(
        [choice](SettingsRecord& settings) { settings.NewGroupFetch = choice; });
  }
  void Connect(const ScriptedServer& server) {
    ASSERT_TRUE(server.Listening());
    UseServer(server.Address());
    ASSERT_TRUE(window_->GetaSocket());
  }
  std::string GroupFile() { return env_.ReadDataFile("QX00.ngf"); }
  void Finish(const ScriptedServer& server) {
    EXPECT_TRUE(server.WaitDone(5s));
    EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
    EXPECT_TRUE(window_->EchoCommands.load());
  }

  FixedClock clock_{2026, 3, 7, 9, 5, 0};
};

TEST_F(HeaderFetchTest, NewGroupByXoverWritesEveryRecordByteForByte) {
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 3 1 4 local.test"),
       script::Expect("XOVER 1-4"),
       Overview(Over(1, "Kernel panic", "Ann Lee <ann@example.com>") +
                Over(2, "Re: Kernel panic", "bob@example.com (Bob)", "<1@x>") +
                Over(4, "Re: Kernel panic", "\"Cy\" <cy@example.com>", "<1@x> <2@x>"))});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(GroupFile(), "260307 090500\n" + Record(1, "Kernel panic", "Ann Lee ") +
                             Record(2, "Re: Kernel panic", "Bob", "<1@x>") +
                             Record(4, "Re: Kernel panic", "Cy", "<1@x> <2@x>"));
  EXPECT_TRUE(status_->Contains("i: Newgroup, May take awhile")) << status_->Text();
  EXPECT_TRUE(status_->Contains("i: Fetching Headers - [XOVER]")) << status_->Text();
  EXPECT_TRUE(status_->Contains("i: Header fetch completed")) << status_->Text();
  // The fetch's commands are not echoed.
  EXPECT_FALSE(status_->AnyLineHolds("c> XOVER")) << status_->Text();
}

// The answer to the second batch is refused: the third batch's answer, already asked for, is
// not used, and the fetch goes on from the refused batch's first number + 1.
TEST_F(HeaderFetchTest, RefusedBatchMovesOnByOneNumber) {
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 300 1 251 local.test"),
       script::Expect("XOVER 1-101"), script::Expect("XOVER 102-202"),
       script::Expect("XOVER 203-303"), Overview(Over(1, "one", "a@x") + Over(3, "three", "a@x")),
       script::SendLine("503 overview not available"), Overview(Over(250, "unused", "a@x")),
       script::Expect("XOVER 103-203"), Overview(Over(150, "mid", "a@x")),
       script::Expect("XOVER 204-304"), Overview(Over(251, "last", "a@x"))});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(GroupFile(), "260307 090500\n" + Record(1, "one", "a@x") +
                             Record(3, "three", "a@x") + Record(150, "mid", "a@x") +
                             Record(251, "last", "a@x"));
}

// Answers far beyond the old 184,000-byte buffer are read whole, and nothing of them is left
// over to garble the answer to the next command.
TEST_F(HeaderFetchTest, LargeAnswerIsReadWholeAndLeavesNothingBehind) {
  std::string big;
  std::string expected = "260307 090500\n";
  std::string subject(4000, 's');
  for (unsigned long n = 1; n <= 101; ++n) {
    std::string refs;
    for (int i = 0; i < 40; ++i) refs += "<ref" + std::to_string(i) + "@example.com> ";
    big += Over(n, subject, "a@x", refs);
    expected += Record(n, subject.substr(0, 255), "a@x", refs);
  }
  expected += Record(150, "after", "a@x");
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 250 1 250 local.test"),
       script::Expect("XOVER 1-101"), script::Expect("XOVER 102-202"),
       script::Expect("XOVER 203-303"), Overview(big), Overview(Over(150, "after", "a@x")),
       Overview("")});
  ASSERT_GT(big.size(), 184000u * 2);
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  std::string file = GroupFile();
  EXPECT_EQ(file.size(), expected.size());
  EXPECT_TRUE(file == expected);  // (too long to print)
  EXPECT_EQ(window_->News.Buffered(), 0u);
}

// An existing group whose two newest articles have expired: the third newest answers, so the
// fetch goes on three numbers after it. Slots of the missing older records are never sent.
TEST_F(HeaderFetchTest, ExpiredNewestArticlesWalkBackOverTheRecentIDs) {
  std::string old = "260101 120000\n" + Record(38, "a", "a@x") + Record(39, "b", "a@x") +
                    Record(40, "c", "a@x");
  env_.WriteDataFile("QX00.ngf", old);
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 60 37 60 local.test"),
       script::Expect("STAT <40@x>"), script::SendLine("430 no such article"),
       script::Expect("STAT <39@x>"), script::SendLine("430 no such article"),
       script::Expect("STAT <38@x>"), script::SendLine("223 38 <38@x> status"),
       script::Expect("XOVER 41-60"), Overview(Over(41, "d", "a@x"))});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(server.Lines(),
            (Lines{"GROUP local.test", "STAT <40@x>", "STAT <39@x>", "STAT <38@x>", "XOVER 41-60"}));
  // Old records are read now; the stamp of an existing group stays.
  EXPECT_EQ(GroupFile(), "260101 120000\n" + Record(38, "a", "a@x", "0", '0') +
                             Record(39, "b", "a@x", "0", '0') + Record(40, "c", "a@x", "0", '0') +
                             Record(41, "d", "a@x"));
}

// A crash in the middle of an append left the file ending inside a record. The fragment goes
// before anything is appended: appended after it, every later record would be shifted by some
// lines and the group would be fetched again and doubled at every update.
TEST_F(HeaderFetchTest, RecordTornByACrashIsCutBeforeTheNextOnesAreAppended) {
  const std::string whole = "260101 120000\n" + Record(40, "c", "a@x");
  env_.WriteDataFile("QX00.ngf", whole + "d\na@x\nDate 41\n<41@");
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 2 40 41 local.test"),
       script::Expect("STAT <40@x>"), script::SendLine("223 40 <40@x> status"),
       script::Expect("XOVER 41-42"), Overview(Over(41, "d", "a@x"))});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(GroupFile(),
            "260101 120000\n" + Record(40, "c", "a@x", "0", '0') + Record(41, "d", "a@x"));
}

// Servers of today answer a STAT by Message-ID with the number 0; taken as it stands, the fetch
// would start again at 1 and index the whole group a second time. The number is found in the
// overview instead, newest first.
TEST_F(HeaderFetchTest, StatWithoutArticleNumberLooksTheNumberUp) {
  env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(40, "c", "a@x"));
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 300 1 300 local.test"),
       script::Expect("STAT <40@x>"), script::SendLine("223 0 <40@x> status"),
       script::Expect("XOVER 200-300"), Overview(Over(250, "z", "a@x")),
       script::Expect("XOVER 99-199"), Overview(Over(150, "y", "a@x")),
       script::Expect("XOVER 1-98"), Overview(Over(39, "b", "a@x") + Over(40, "c", "a@x")),
       script::Expect("XOVER 41-141"), script::Expect("XOVER 142-242"),
       script::Expect("XOVER 243-343"), Overview(Over(41, "d", "a@x")), Overview(""),
       Overview("")});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(GroupFile(),
            "260101 120000\n" + Record(40, "c", "a@x", "0", '0') + Record(41, "d", "a@x"));
}

TEST_F(HeaderFetchTest, NoRecentIDOnTheServerContinuesFromABareStat) {
  env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(5, "a", "a@x", "0", '1'));
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 3 20 22 local.test"),
       script::Expect("STAT <5@x>"), script::SendLine("430 no such article"),
       script::Expect("STAT"), script::SendLine("223 20 <20@x> first article"),
       script::Expect("XOVER 20-22"), Overview(Over(21, "x", "a@x"))});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(GroupFile(), "260101 120000\n" + Record(5, "a", "a@x", "0", '0') +
                             Record(21, "x", "a@x"));
}

// MODE READER refused: the connection fetches one HEAD per article, skipping missing ones.
TEST_F(HeaderFetchTest, ModeReaderRefusedFetchesOneHeadPerArticle) {
  ScriptedServer server(
      {script::SendLine("200 scripted"), script::Expect("MODE READER"),
       script::SendLine("500 what?"), script::Expect("GROUP local.test"),
       script::SendLine("211 2 10 12 local.test"), script::Expect("HEAD 10"),
       script::Send("221 10 <10@x> head\r\nPath: x\r\nFrom: Ann Lee <ann@x>\r\n"
                    "Subject: Hello\r\nReferences: <0@x>\r\n <9@x>\r\nDate: Date 10\r\n.\r\n"),
       script::Expect("HEAD 11"), script::SendLine("423 no such article number"),
       script::Expect("HEAD 12"),
       script::Send("221 12 <12@x>\r\nSubject: Re: Hello\r\nFrom: bob@x\r\nDate: Date 12\r\n"
                    "\r\n.\r\n")});
  UseServer(server.Address());
  ASSERT_TRUE(window_->ReIntConnect());
  ASSERT_FALSE(window_->UseXover.load());
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(GroupFile(), "260307 090500\n" + Record(10, "Hello", "Ann Lee ", "<0@x><9@x>") +
                             Record(12, "Re: Hello", "bob@x"));
  EXPECT_TRUE(status_->Contains("i: Fetching Headers - [HEAD]")) << status_->Text();
  EXPECT_TRUE(status_->Contains("i: Header fetch completed")) << status_->Text();
}

// The server breaks off in the middle of a record: no half record reaches the file, the fetch
// ends at once, and the connection is given up so that no later command reads the rest.
TEST_F(HeaderFetchTest, AnswerEndingMidRecordEndsTheFetch) {
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 300 1 300 local.test"),
       script::Expect("XOVER 1-101"),
       script::Send("224 Overview follows\r\n" + Over(1, "whole", "a@x") + "2\tcut in the mid"),
       script::Close()});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(GroupFile(), "260307 090500\n");
  EXPECT_EQ(Socket, -1);
  EXPECT_TRUE(status_->Contains("s< Lost Connection!")) << status_->Text();
  EXPECT_FALSE(status_->Contains("i: Header fetch completed")) << status_->Text();
}

struct NewGroupCase {
  int newGroupFetch;
  const char* answer;  // queued for the question, or ""
  const char* firstCommand;
};

class NewGroupChoiceTest : public HeaderFetchTest,
                           public ::testing::WithParamInterface<NewGroupCase> {};

TEST_P(NewGroupChoiceTest, LastFiveHundredOrAll) {
  SetNewGroupFetch(GetParam().newGroupFetch);
  if (*GetParam().answer) env_.Display().QueueAlertAnswer(GetParam().answer);
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 2000 1001 3000 local.test"),
       script::Expect(GetParam().firstCommand), script::SendLine("503 not now"),
       script::Close()});
  Connect(server);
  // Only the first command matters here; the server then hangs up, which ends the fetch.
  window_->GetGroup(window_->CurrentGroupName().c_str());
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Errors().empty()) << server.Errors().front();
  bool asked = !env_.Display().Alerts().empty();
  EXPECT_EQ(asked, GetParam().newGroupFetch == 1);
  if (asked) {
    EXPECT_EQ(env_.Display().Alerts()[0].title, "Warning");
    EXPECT_EQ(env_.Display().Alerts()[0].text, "Get ALL articles or just the last 500?");
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, NewGroupChoiceTest,
                         ::testing::Values(NewGroupCase{1, "Get 500", "XOVER 2501-2601"},
                                           NewGroupCase{1, "Get All.", "XOVER 1001-1101"},
                                           NewGroupCase{2, "", "XOVER 2501-2601"},
                                           NewGroupCase{3, "", "XOVER 1001-1101"}));

TEST_F(HeaderFetchTest, BadStampLineFetchesNothing) {
  env_.WriteDataFile("QX00.ngf", "not a group file\n");
  ScriptedServer server({script::Silence(200ms)});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  EXPECT_TRUE(server.WaitDone(5s));
  EXPECT_TRUE(server.Lines().empty());
  EXPECT_EQ(GroupFile(), "not a group file\n");
}

}  // namespace

namespace {

// GROUP replies with numbers no server can mean (RFC 3977: 1 to 2^63 - 1, the first at most
// the last + 1) are a failed fetch: taken as they stand they planned one XOVER of 2^63 numbers
// and a loop over all of them.
class HostileGroupReplyTest : public HeaderFetchTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileGroupReplyTest, IsRefusedBeforeAnyHeaderIsAskedFor) {
  ScriptedServer server({script::Expect("GROUP local.test"), script::SendLine(GetParam())});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(server.Lines(), (Lines{"GROUP local.test"}));
  EXPECT_EQ(GroupFile(), "990101 010000\n");
}

INSTANTIATE_TEST_SUITE_P(Numbers, HostileGroupReplyTest,
                         ::testing::Values("211 3 1 9223372036854775808 local.test",
                                           "211 3 18446744073709551615 18446744073709551615 x",
                                           "211 3 9223372036854775808 1 local.test",
                                           "211 3 10 5 local.test"));

// INN answers STAT by Message-ID with the number 0, and the number is then searched for in the
// overview from the group's end. A group whose last number is huge made that search endless;
// it is bounded for the whole fetch, after which the bare STAT decides.
TEST_F(HeaderFetchTest, SearchForTheNewestIndexedArticleIsBounded) {
  env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(40, "c", "a@x"));
  std::vector<ScriptStep> steps{script::Expect("GROUP local.test"),
                                script::SendLine("211 5 1 9223372036854775807 local.test"),
                                script::Expect("STAT <40@x>"), script::SendLine("223 0 <40@x>")};
  for (int i = 0; i < 32; ++i) {
    steps.push_back(script::ExpectAny());
    steps.push_back(Overview(""));
  }
  steps.push_back(script::Expect("STAT"));
  steps.push_back(script::SendLine("412 no group selected"));
  ScriptedServer server(steps);
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  Lines lines = server.Lines();
  ASSERT_EQ(lines.size(), 35u);
  EXPECT_EQ(lines[2], "XOVER 9223372036854775707-9223372036854775807");
  EXPECT_EQ(lines.back(), "STAT");
}

}  // namespace

namespace {

// The search sends its batches in windows that grow, without waiting between them: the server
// here answers the second and third batches only once both have arrived.
TEST_F(HeaderFetchTest, SearchForTheNewestIndexedArticleSendsWindowsOfBatches) {
  env_.WriteDataFile("QX00.ngf", "260101 120000\n" + Record(500, "c", "a@x"));
  ScriptedServer server(
      {script::Expect("GROUP local.test"), script::SendLine("211 5 1 760 local.test"),
       script::Expect("STAT <500@x>"), script::SendLine("223 0 <500@x>"),
       script::Expect("XOVER 660-760"), Overview(""), script::Expect("XOVER 559-659"),
       script::Expect("XOVER 458-558"), Overview(""), Overview(Over(500, "c", "a@x")),
       script::Expect("XOVER 501-601"), script::Expect("XOVER 602-702"),
       script::Expect("XOVER 703-803"), Overview(""), Overview(""), Overview("")});
  Connect(server);
  window_->GetGroup(window_->CurrentGroupName().c_str());
  Finish(server);
  EXPECT_EQ(GroupFile(), "260101 120000\n" + Record(500, "c", "a@x", "0", '0'));
}

}  // namespace
