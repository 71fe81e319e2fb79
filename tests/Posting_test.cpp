// Posting to INN as a user does: a new article from the main window and a follow-up from the
// reader window, read back from the server with ARTICLE and compared with the file sent; INN's
// refusals leave the article in NewArticle and the window open; an article left unsent is
// offered again at start-up and goes out with a new Message-ID.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <string>
#include <vector>

#include "archive/ArchiveIndex.h"
#include "compose/MessageID.h"
#include "compose/NewArticle.h"
#include "config/SettingsFile.h"
#include "nntp/NewsConnection.h"
#include "nntp/ServerAddress.h"
#include "tests/support/InnPosting.h"
#include "tests/support/InnServer.h"
#include "tests/support/PostingTurn.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

// The article INN serves for `messageID`, its lines with CR LF, dot-stuffing undone; empty when
// it has none.
std::string InnArticle(const std::string& messageID) {
  NewsConnection connection;
  if (!connection.Open(ServerAddress{"127.0.0.1", 119})) return "";
  PlainSession session(connection);
  NewsConnection::Exchange exchange(connection);
  if (exchange.ReadStatusLine() <= 2 || !session.Command("MODE READER")) return "";
  if (!session.Command(("ARTICLE " + messageID).c_str()) || session.LastStatus() != 220) return "";
  std::string block;
  exchange.ReadBlock(&block);
  return block;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::string HeaderOf(const std::string& article, const std::string& name) {
  for (const std::string& line : LinesOf(article)) {
    if (line.empty()) break;
    if (line.compare(0, name.size(), name) == 0) return line.substr(name.size());
  }
  return "";
}

// Every header line we sent (but Path, which the server extends) is in the served article in
// the same order, and the bodies are the same.
void ExpectServedAsSent(const std::string& sent, const std::string& served) {
  ASSERT_FALSE(served.empty());
  const std::vector<std::string> ours = LinesOf(sent);
  const std::vector<std::string> theirs = LinesOf(served);
  size_t at = 0;
  size_t i = 0;
  for (; i < ours.size() && !ours[i].empty(); ++i) {
    if (ours[i].compare(0, 6, "Path: ") == 0) continue;
    while (at < theirs.size() && theirs[at] != ours[i]) ++at;
    EXPECT_LT(at, theirs.size()) << "header not served: " << ours[i] << "\n" << served;
  }
  const std::string sentBody = sent.substr(sent.find("\r\n\r\n") + 4);
  const std::string servedBody = served.substr(served.find("\r\n\r\n") + 4);
  std::string unstuffed;
  for (const std::string& line : LinesOf(sentBody.substr(0, sentBody.size() - 3))) {
    unstuffed += (line.compare(0, 2, "..") == 0 ? line.substr(1) : line) + "\r\n";
  }
  EXPECT_EQ(servedBody, unstuffed);
}

class PostingScenario : public ::testing::Test {
 protected:
  // A Message-ID is made of the second it was posted in and the From line: tests post one at a
  // time, each in a second of its own, and with a From line of its own.
  PostingTurn turn_;
  void SetUp() override {
    StartInn();
    // A group of its own for every test: the names of one second are alike otherwise.
    static int tests = 0;
    group_ = NewInnGroupName("post" + std::to_string(++tests));
    run_ = group_.substr(group_.rfind('.') + 1);
    from_ = "Ann Poster <ann." + run_ + "@example.org>";
    const std::string make = "timeout 60 " ORVIK_SOURCE_DIR
                             "/tests/support/inn/inn-make-group.sh " + group_ + " y >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }
  void StartProgram(const std::string& fromLine) {
    SettingsRecord settings;
    settings.NewsServer = "127.0.0.1";
    settings.NewGroupFetch = 3;
    settings.FromLine = fromLine;
    settings.RealName = "Ann Poster";
    settings.EmailAddress = "ann@example.org";
    settings.Organization = "Orvik Tests";
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    program_.WriteDataFile("Subscribed", "1\n" + group_ + " y\nQX00.ngf\n");
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(status_.WaitFor("i: Network - Ready", 30s)) << status_.Text();
    ASSERT_EQ(program_.Run(WaitLine(60) + "select Orvik \"Subscribed Groups\" 0\n"), "ok\nok\n");
  }
  std::string OpenNewArticle(const std::string& subject, const std::string& body) {
    return program_.Run("click Orvik NArt_butn\ntype Orvk-Poster Subject \"" + subject +
                        "\"\ntype Orvk-Poster Body \"" + body + "\"\n");
  }
  // A NewArticle as a posting that never reached the server leaves it, and the settings.
  ArticleFields LeaveUnsent(const std::string& from, const std::string& subject,
                            const std::string& messageID) {
    ArticleFields f;
    f.from = from;
    f.newsgroups = group_;
    f.subject = subject;
    f.date = FormatArticleDate(SystemPostingClock().Now().utc);
    f.lines = 1;
    f.messageID = messageID;
    f.body = "Left behind.";
    program_.WriteDataFile(kNewArticleName, FormatNewArticle(f));
    SettingsRecord settings;
    settings.NewsServer = "127.0.0.1";
    settings.FromLine = from;
    program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
    return f;
  }
  bool Exists(const std::string& name) {
    return access((program_.DataDir() + "/" + name).c_str(), F_OK) == 0;
  }


  std::string group_, run_, from_;
  ProgramHarness program_;
  StatusHistory status_{program_.Display()};
};

TEST_F(PostingScenario, NewArticleIsServedAsSentAndFiledInTheSentArchive) {
  StartProgram(from_);
  std::string out = OpenNewArticle("Posting test " + run_, "Hello group.\\n.a dot line\\n\\nbye");
  out += program_.Run("click Orvk-Poster XNO\nclick Orvk-Poster FButton\n" + WaitLine(30) +
                      "windows\n");
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_EQ(out.find("Orvk-Poster"), std::string::npos) << out;
  EXPECT_FALSE(Exists(kNewArticleName));
  const std::string sent = program_.ReadDataFile("sent/qxSent-0");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.substr(0, 20), "Path: not-for-mail\r\n");
  EXPECT_NE(sent.find("\r\nNewsgroups: " + group_ + "\r\n"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\r\nOrganization: Orvik Tests\r\nLines: 4\r\nDistribution: world\r\n"),
            std::string::npos) << sent;
  EXPECT_NE(sent.find("\r\nX-No-Archive: yes\r\n"), std::string::npos);
  EXPECT_NE(sent.find("\r\n\r\nHello group.\r\n..a dot line\r\n\r\nbye\r\n.\r\n"),
            std::string::npos) << sent;
  ExpectServedAsSent(sent, InnArticle(HeaderOf(sent, "Message-ID: ")));
  EXPECT_EQ(program_.ReadDataFile("sent/index"),
            FormatArchiveRecord("Posting test " + run_, "Ann Poster ", "qxSent-0"));
  EXPECT_TRUE(status_.Contains("c> POST")) << status_.Text();
  EXPECT_TRUE(program_.Quit());
}

// A link planted at the sent folder: the posted article is not filed through it (the status
// panel says so), nothing lands where the link points, and NewArticle is not left to be resent.
TEST_F(PostingScenario, LinkAtTheSentFolderIsNotFiledThrough) {
  const std::string outside = program_.DataDir() + "/../elsewhere";
  ASSERT_TRUE(mkdir(program_.DataDir().c_str(), 0700) == 0 || errno == EEXIST);
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  ASSERT_EQ(symlink(outside.c_str(), (program_.DataDir() + "/sent").c_str()), 0);
  StartProgram(from_);
  std::string out = OpenNewArticle("Linked sent " + run_, "Hello group.");
  out += program_.Run("click Orvk-Poster FButton\n" + WaitLine(30));
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_TRUE(status_.AnyLineHolds("The sent folder is a link or no folder")) << status_.Text();
  EXPECT_FALSE(Exists(kNewArticleName));
  EXPECT_EQ(access((outside + "/qxSent-0").c_str(), F_OK), -1);
  EXPECT_EQ(access((outside + "/index").c_str(), F_OK), -1);
  EXPECT_TRUE(program_.Quit());
}

// A follow-up from the reader window quotes the article, answers "Re: " and carries its
// References and Message-ID separated by blanks; the reader is hidden meanwhile and shown again.
TEST_F(PostingScenario, FollowUpFromTheReaderQuotesAndReferencesTheArticle) {
  const std::string root = "<root." + run_ + "@orvik.test>";
  const std::string parent = "<parent." + run_ + "@orvik.test>";
  PostToInn({"From: Bob <bob@example.org>\nNewsgroups: " + group_ + "\nSubject: RE: Question " +
             run_ + "\nMessage-ID: " + parent + "\nReferences: " + root +
             "\n\nWhat do you think?\n" + std::string(70, 'w') + " and more words here\n"});
  StartProgram(from_);
  ASSERT_EQ(program_.Run("menu Orvik Group \"Update Group\"\n" + WaitLine(120) +
                         "invoke Orvik \"Thread View\" 0\n" + WaitLine(30) +
                         "select Orvik \"Thread View\" 0\ninvoke Orvik \"Thread View\" 0\n" +
                         WaitLine(30) + "click Orvik-Reader FButton\n"),
            "ok\nok\nok\nok\nok\nok\nok\nok\n");
  std::string out = program_.Run("windows\nprint Orvk-Poster\n");
  EXPECT_NE(out.find("window \"Orvik-Reader\" id="), std::string::npos) << out;
  EXPECT_NE(out.find("hidden"), std::string::npos) << out;
  EXPECT_NE(out.find("text=\"Re: Question " + run_ + "\""), std::string::npos) << out;
  EXPECT_NE(out.find("text=\"" + group_ + "\""), std::string::npos) << out;
  EXPECT_NE(out.find(" wrote:\\n\\n>What do you think?\\n>" + std::string(70, 'w') +
                     " and\\n> more words here\\n> \\n"),
            std::string::npos)
      << out;
  out = program_.Run("click Orvk-Poster FButton\n" + WaitLine(30) + "windows\nalerts\n");
  EXPECT_EQ(out.find("Orvk-Poster"), std::string::npos) << out;
  EXPECT_EQ(out.find("hidden"), std::string::npos) << out;
  const std::string sent = program_.ReadDataFile("sent/qxSent-0");
  EXPECT_EQ(HeaderOf(sent, "References: "), root + " " + parent) << sent;
  EXPECT_EQ(HeaderOf(sent, "Subject: "), "Re: Question " + run_);
  ExpectServedAsSent(sent, InnArticle(HeaderOf(sent, "Message-ID: ")));
  EXPECT_TRUE(program_.Quit());
}

// A binary is uuencoded behind the text and its lines counted by the Lines rule; a stale
// encoding is never posted, and a file that is too large posts nothing.
TEST_F(PostingScenario, BinaryIsPostedUuencoded) {
  StartProgram(from_);
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i * 7);
  program_.WriteDataFile("picture.bin", bytes);
  program_.WriteDataFile("big.bin", std::string(7900 * 48, 'x'));
  program_.WriteDataFile("BBinary", "\nbegin 664 stale\n");
  std::string out = OpenNewArticle("Binary " + run_, "A file.");
  out += program_.Run("click Orvk-Poster BButton\nfile " + program_.DataDir() + "/big.bin\n" +
                      WaitLine(30) + "alerts\nalert Done\nwindows\n");
  EXPECT_NE(out.find("too large"), std::string::npos) << out;
  EXPECT_NE(out.find("window \"Orvk-Poster\""), std::string::npos) << out;
  EXPECT_FALSE(Exists("BBinary"));
  EXPECT_FALSE(Exists(kNewArticleName));
  out = program_.Run("click Orvk-Poster BButton\nfile " + program_.DataDir() + "/picture.bin\n" +
                     WaitLine(30) + "windows\n");
  EXPECT_EQ(out.find("Orvk-"), std::string::npos) << out;
  const std::string sent = program_.ReadDataFile("sent/qxSent-0");
  // The lines sent: the text's, the begin line, three data lines, the zero-count line and end
  // (once counted as 100 / 48 + 1 + 5 for the binary, two too many).
  const std::string body = sent.substr(sent.find("\r\n\r\n") + 4);
  EXPECT_EQ(HeaderOf(sent, "Lines: "), std::to_string(LinesOf(body).size() - 1));
  EXPECT_EQ(HeaderOf(sent, "Lines: "), "7");
  EXPECT_NE(sent.find("\r\n\r\nA file.\r\nbegin 664 picture.bin\r\nP"), std::string::npos)
      << sent;
  EXPECT_EQ(sent.find("stale"), std::string::npos);
  EXPECT_NE(sent.find("\r\n '\r\nend\r\n.\r\n"), std::string::npos) << sent;
  EXPECT_FALSE(Exists("BBinary"));
  ExpectServedAsSent(sent, InnArticle(HeaderOf(sent, "Message-ID: ")));
  EXPECT_TRUE(program_.Quit());
}

// What the server refuses stays in NewArticle, and the window keeps the user's text.
TEST_F(PostingScenario, RefusedArticleStaysWithTheWindowOpen) {
  struct Case {
    std::string from;
    std::string groups;
  } cases[] = {
      {"Ann <>", ""},  // INN wants an address in From
      {from_, "orvik.no-such-group." + std::string("x")},
  };
  StartProgram(cases[0].from);
  std::string out = OpenNewArticle("Refused " + run_, "Not for the server.");
  out += program_.Run("click Orvk-Poster FButton\n" + WaitLine(30) + "alerts\nalert Done\n" +
                      "print Orvk-Poster\n");
  EXPECT_NE(out.find("alert \"Posting\""), std::string::npos) << out;
  EXPECT_NE(out.find("The server refused the article: 441"), std::string::npos) << out;
  EXPECT_NE(out.find("text=\"Not for the server.\""), std::string::npos) << out;
  EXPECT_NE(out.find("button \"FButton\" label=\"Post this article now!\""), std::string::npos);
  EXPECT_TRUE(Exists(kNewArticleName));
  EXPECT_FALSE(Exists("sent"));
  const std::string kept = program_.ReadDataFile(kNewArticleName);
  EXPECT_NE(kept.find("\r\nSubject: Refused " + run_ + "\r\n"), std::string::npos);

  // The same window again, to a group the server does not carry: its own earlier attempt is
  // replaced without a question.
  out = program_.Run("click Orvk-Poster \"EG@Switch to Group(s) Editable\"\n"
                     "type Orvk-Poster where " + cases[1].groups + "\n"
                     "click Orvk-Poster FButton\n" + WaitLine(30) + "alerts\nalert Done\n"
                     "windows\n");
  EXPECT_NE(out.find("window \"Orvk-Poster\""), std::string::npos) << out;
  EXPECT_EQ(out.find("alert \"Unsent article\""), std::string::npos) << out;
  EXPECT_NE(program_.ReadDataFile(kNewArticleName).find("\r\nNewsgroups: " + cases[1].groups),
            std::string::npos);
  EXPECT_FALSE(Exists("sent"));
  EXPECT_TRUE(program_.Quit());
}

TEST_F(PostingScenario, TooManyGroupsAreRefusedBeforeAnythingIsWritten) {
  StartProgram(from_);
  std::string out = OpenNewArticle("Crossposted " + run_, "x");
  out += program_.Run("click Orvk-Poster \"EG@Switch to Group(s) Editable\"\n"
                      "type Orvk-Poster where a.a,b.b,c.c,d.d,e.e,f.f,g.g\n"
                      "click Orvk-Poster FButton\nalerts\nalert \"Cancel Post\"\nwindows\n");
  EXPECT_NE(out.find("alert \"CrossPosting\""), std::string::npos) << out;
  EXPECT_NE(out.find("window \"Orvk-Poster\""), std::string::npos) << out;
  EXPECT_FALSE(Exists(kNewArticleName));
  EXPECT_TRUE(program_.Quit());
}

// A NUL typed into the Subject once ended it silently; a Subject longer than a header line
// may be went out as one line. The first is refused with its reason and nothing written; the
// second is folded and the server shows it whole.
TEST_F(PostingScenario, NulIsRefusedAndALongSubjectIsFolded) {
  StartProgram(from_);
  std::string out = OpenNewArticle("Nul " + run_, "Body.");
  out += program_.Run("type Orvk-Poster Subject \"Nul" + std::string(1, '\0') + "cut " + run_ +
                      "\"\nclick Orvk-Poster FButton\n" + WaitLine(30) + "alerts\nalert Done\n" +
                      "windows\n");
  EXPECT_NE(out.find("the Subject holds a NUL character"), std::string::npos) << out;
  EXPECT_NE(out.find("window \"Orvk-Poster\""), std::string::npos) << out;
  EXPECT_FALSE(Exists(kNewArticleName));

  std::string subject = "Long " + run_;
  for (int i = 0; subject.size() < 1500; ++i) subject += " word" + std::to_string(i);
  out = program_.Run("type Orvk-Poster Subject \"" + subject + "\"\nclick Orvk-Poster FButton\n" +
                     WaitLine(30) + "windows\n");
  EXPECT_EQ(out.find("Orvk-Poster"), std::string::npos) << out;
  const std::string sent = program_.ReadDataFile("sent/qxSent-0");
  ASSERT_FALSE(sent.empty());
  for (const std::string& line : LinesOf(sent.substr(0, sent.find("\r\n\r\n")))) {
    EXPECT_LE(line.size(), 998u) << line;
  }
  // The overview line holds the Subject unfolded.
  const std::vector<std::string> overview = InnOverview(group_);
  ASSERT_EQ(overview.size(), 1u);
  EXPECT_EQ(OverviewFields(overview[0])[1], subject);
  EXPECT_TRUE(program_.Quit());
}

// An article left unsent goes out at the next start with a new Message-ID, and is listed in
// the sent index at once (made by a rebuild here, which lists the From line's name part).
TEST_F(PostingScenario, UnsentArticleIsResentWithANewMessageID) {
  const ArticleFields f =
      LeaveUnsent(from_, "Resent " + run_, "<old." + run_ + "@orvik.test>");
  ASSERT_TRUE(program_.Start());
  std::string out = program_.Run(WaitLine(60) + "alerts\nalert \"Yes, Resend.\"\n" + WaitLine(60));
  EXPECT_NE(out.find("alert \"RePost/Recovery\""), std::string::npos) << out;
  ASSERT_TRUE(status_.WaitFor("i: Article Sent.", 30s)) << status_.Text();
  EXPECT_FALSE(Exists(kNewArticleName));
  const std::string sent = program_.ReadDataFile("sent/qxSent-0");
  const std::string id = HeaderOf(sent, "Message-ID: ");
  EXPECT_NE(id, f.messageID);
  EXPECT_EQ(id.substr(0, 4), "<QX.");
  ExpectServedAsSent(sent, InnArticle(id));
  EXPECT_EQ(InnArticle(f.messageID), "");
  EXPECT_EQ(program_.ReadDataFile("sent/index"),
            FormatArchiveRecord(f.subject, "Ann Poster ", "qxSent-0"));
  EXPECT_TRUE(program_.Quit());
}

TEST_F(PostingScenario, RefusedResendKeepsTheArticleWithItsNewMessageID) {
  const ArticleFields f = LeaveUnsent("Ann <>", "Refused resend " + run_,
                                      "<old2." + run_ + "@orvik.test>");
  ASSERT_TRUE(program_.Start());
  program_.Run(WaitLine(60) + "alert \"Yes, Resend.\"\n" + WaitLine(60));
  ASSERT_TRUE(status_.WaitFor("i: Re-send Failed", 30s)) << status_.Text();
  EXPECT_FALSE(status_.Contains("i: Article Sent."));
  const std::string kept = program_.ReadDataFile(kNewArticleName);
  EXPECT_EQ(kept.find(f.messageID), std::string::npos);
  EXPECT_NE(HeaderOf(kept, "Message-ID: ").substr(0, 4), "<old");
  EXPECT_FALSE(Exists("sent"));
  EXPECT_TRUE(program_.Quit());
}

}  // namespace
