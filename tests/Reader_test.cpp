// Reading articles posted to INN through the reader window: plain text with a dot-stuffed line,
// folded headers (fed), quoted-printable UTF-8, base64 ISO-8859-1 and RFC 2047 headers, walked with
// Next and Prev; each row read is marked in the group file; an article the server no longer
// has leaves nothing of the one before it to keep; Keep files the article shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "config/SettingsFile.h"
#include "tests/support/GroupFiles.h"
#include "tests/support/InnPosting.h"
#include "tests/support/InnServer.h"
#include "tests/support/PrintedControls.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/StatusHistory.h"
#include "tests/support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

// The fixture makes sure INN is up before each test but does not start the program: a test has to
// write the settings and the subscription into the data directory first and then call Start
// itself.
class ReaderScenario : public ::testing::Test {
 protected:
  void SetUp() override { StartInn(); }

  std::string Print() { return program_.Run("print Orvik-Reader\n"); }
  // The wait is part of the same script, so by the time Click returns the window can be printed
  // and the group file read without racing the article's fetch.
  std::string Click(const std::string& button) {
    return program_.Run("click Orvik-Reader " + button + "\n" + WaitLine(30));
  }
  // The read flags of the group file's records, in order.
  std::string Flags() { return ReadFlagsOf(program_.ReadDataFile("QX00.ngf")); }

  ProgramHarness program_;
  // Must stay declared after program_: members are initialised in declaration order, and this one
  // asks program_ for its display.
  StatusHistory status_{program_.Display()};
};

TEST_F(ReaderScenario, ArticlesPostedToInnAreReadThroughTheReaderWindow) {
  const std::string group = NewInnGroupName("reader");
  // What follows the last dot of the group name goes into every Message-ID, so that a later run
  // does not offer INN an ID it already knows and would refuse as a duplicate.
  const std::string run = group.substr(group.rfind('.') + 1);
  const std::string make = "timeout 60 " ORVIK_SOURCE_DIR "/tests/support/inn/inn-make-group.sh " +
                           group + " y >/dev/null";
  // timeout ends a hanging script with a non-zero status, so a stuck server fails the test here
  // and not in some later wait.
  ASSERT_EQ(std::system(make.c_str()), 0);
  auto id = [&](const std::string& name) { return "<" + name + "." + run + "@orvik.test>"; };
  // Ends after the last header line without the blank line, so a caller can still add the MIME
  // headers; each caller supplies the empty line that starts the body. With `reply` set, the
  // article refers to the root and joins its thread.
  auto head = [&](const std::string& from, const std::string& subject, const std::string& name,
                  bool reply) {
    return "From: " + from + "\nNewsgroups: " + group + "\nSubject: " + subject +
           "\nMessage-ID: " + id(name) + "\n" + (reply ? "References: " + id("root") + "\n" : "");
  };
  const std::string mime = "MIME-Version: 1.0\nContent-Type: text/plain; charset=";
  PostToInn({head("Ann Lee <ann@example.com>", "Reading test", "root", false) +
             "\nHello readers.\n.hidden behind a dot\n> a quoted line\n"});
  // Fed as a peer would: its folded header lines reach the readers as written, where a posting
  // would have them unfolded.
  FeedInn(group,
          {{"bob@example.com (Bob Stone)", "Re: Reading\n test, folded",
            "folded." + run + "@orvik.test", id("root") + "\n\t<older." + run + "@orvik.test>"}});
  // The order of posting matters: after the root and the folded one come qp, b64, words and
  // expired, and both the Next clicks and the positions in Flags() follow it. In the first body
  // the "=" at the line end is a soft break, so "K=C3=B6ln=" and " und mehr" become one line.
  PostToInn({
      head("Cy <cy@example.com>", "Re: Reading test", "qp", true) + mime +
          "UTF-8\nContent-Transfer-Encoding: quoted-printable\n\n"
          "Gr=C3=BC=C3=9Fe aus K=C3=B6ln=\n und mehr\n",
      head("Di <di@example.com>", "Re: Reading test", "b64", true) + mime +
          "ISO-8859-1\nContent-Transfer-Encoding: base64\n\nQ2Fm6SBjcuhtZSBicvts6WUK\n",
      head("=?ISO-8859-1?Q?J=F6rg_M=FCller?= <joerg@example.com>",
           "=?UTF-8?Q?Re:_Caf=C3=A9_=E2=98=95?=", "words", true) +
          "\nEncoded words.\n",
      head("Eve <eve@example.com>", "Re: Reading test", "expired", true) + "\nGone soon.\n",
  });

  SettingsRecord settings;
  settings.NewsServer = "127.0.0.1";
  // With this value the first fetch takes all the articles without a question that the script
  // would have to answer.
  settings.NewGroupFetch = 3;
  program_.WriteDataFile(".orvikConfig", FormatSettingsFile(settings));
  // Names QX00.ngf as the group's file, which is why the flags are read from it and the record is
  // altered in it below.
  program_.WriteDataFile("Subscribed", "1\n" + group + " y\nQX00.ngf\n");
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(status_.WaitFor("i: Network - Ready", 30s)) << status_.Text();
  // Every command and every wait answers with one "ok", so five script lines give five replies.
  ASSERT_EQ(program_.Run(WaitLine(60) + "select Orvik \"Subscribed Groups\" 0\n" + WaitLine(30) +
                         "menu Orvik Group \"Update Group\"\n" + WaitLine(120)),
            "ok\nok\nok\nok\nok\n");
  // One flag for each of the six articles: 1 is unread, and reading turns it to 0.
  ASSERT_EQ(Flags(), "111111");
  // The last article is one the server no longer has by the time it is read.
  std::string file = program_.ReadDataFile("QX00.ngf");
  size_t expired = file.find(id("expired"));
  ASSERT_NE(expired, std::string::npos);
  // "never" was not posted, so INN has no article for this record. Nothing refers to the expired
  // article, so the first match is the record's own ID. This has to happen before the thread is
  // opened below.
  file.replace(expired, id("expired").size(), id("never"));
  program_.WriteDataFile("QX00.ngf", file);

  ASSERT_EQ(program_.Run("invoke Orvik \"Thread View\" 0\n" + WaitLine(30) +
                         "select Orvik \"Thread View\" 0\ninvoke Orvik \"Thread View\" 0\n" +
                         WaitLine(30)),
            "ok\nok\nok\nok\nok\n");
  std::string shown = Print();
  ASSERT_NE(shown.find("window \"Orvik-Reader\""), std::string::npos) << shown;
  EXPECT_EQ(Flags(), "011111");
  // The print gives a control one line, with its line ends written as backslash and n; hence the
  // doubled backslashes in the expected texts.
  EXPECT_NE(ControlLine(shown, "textcontrol \"Subject\"").find("text=\"Reading test\""),
            std::string::npos)
      << shown;
  EXPECT_NE(ControlLine(shown, "textcontrol \"Name\"").find("text=\"Ann Lee \""), std::string::npos)
      << shown;
  EXPECT_NE(ControlLine(shown, "textview \"Header\"").find("From: Ann Lee <ann@example.com>"),
            std::string::npos)
      << shown;
  EXPECT_NE(ControlLine(shown, "textview \"Body\"")
                .find("text=\"Hello readers.\\n.hidden behind a dot\\n> a quoted line\\n\""),
            std::string::npos)
      << shown;
  std::string article = program_.ReadDataFile("Currentarticle");
  // In Currentarticle each line ends with a blank before the newline, a line of a lone dot divides
  // header and body, and a line of two blanks closes the article. The body's own dot line has lost
  // its stuffing here too.
  EXPECT_NE(article.find("\n. \nHello readers. \n.hidden behind a dot \n> a quoted line \n  \n"),
            std::string::npos)
      << article;
  EXPECT_NE(article.find("From: Ann Lee <ann@example.com> \n"), std::string::npos) << article;
  // The root is the first article, so there is nothing for Prev to go back to.
  EXPECT_NE(ControlLine(shown, "button \"PButton\"").find("disabled"), std::string::npos);

  Click("NButton");
  shown = Print();
  EXPECT_EQ(Flags(), "001111");
  // At a glance the header view leaves References out; "h" shows every header line, and keeps
  // them shown for the articles after.
  EXPECT_EQ(ControlLine(shown, "textview \"Header\"").find("References:"), std::string::npos)
      << shown;
  ASSERT_EQ(program_.Run("press Orvik-Reader h\n"), "ok\n");
  shown = Print();
  // The header view keeps the fold as fed, while the Subject control further down joins both lines
  // into "Re: Reading test, folded".
  EXPECT_NE(ControlLine(shown, "textview \"Header\"")
                .find("\\nSubject: Re: Reading \\n test, folded \\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(ControlLine(shown, "textview \"Header\"")
                .find("\\nReferences: " + id("root") + " \\n\\t<older." + run + "@orvik.test> \\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(ControlLine(shown, "textcontrol \"Subject\"").find("text=\"Re: Reading test, folded\""),
            std::string::npos)
      << shown;
  EXPECT_NE(ControlLine(shown, "textview \"Body\"")
                .find("text=\"Body of folded." + run + "@orvik.test\\n\""),
            std::string::npos)
      << shown;

  Click("NButton");
  EXPECT_NE(ControlLine(Print(), "textview \"Body\"").find("text=\"Grüße aus Köln und mehr\\n\""),
            std::string::npos);
  // The accented letters are single bytes in ISO-8859-1, so the expected text appears only if the
  // charset is converted after the base64 is undone.
  Click("NButton");
  EXPECT_NE(ControlLine(Print(), "textview \"Body\"").find("text=\"Café crème brûlée\\n\""),
            std::string::npos);
  Click("NButton");
  shown = Print();
  EXPECT_NE(ControlLine(shown, "textcontrol \"Subject\"").find("text=\"Re: Café ☕\""),
            std::string::npos)
      << shown;
  EXPECT_NE(ControlLine(shown, "textcontrol \"Name\"").find("text=\"Jörg Müller"),
            std::string::npos)
      << shown;
  EXPECT_NE(ControlLine(shown, "textview \"Header\"")
                .find("From: Jörg Müller <joerg@example.com> \\nNewsgroups: "),
            std::string::npos)
      << shown;
  // What is stored keeps the server's bytes.
  EXPECT_NE(program_.ReadDataFile("Currentarticle")
                .find("Subject: =?UTF-8?Q?Re:_Caf=C3=A9_=E2=98=95?= \n"),
            std::string::npos);
  // Three more clicks, three more flags: 001111 has become 000001, with only the altered record
  // unread.
  EXPECT_EQ(Flags(), "000001");

  // Taken before the next click, to prove that the failed fetch leaves the file alone and, later,
  // that Keep files exactly these bytes.
  const std::string wordsArticle = program_.ReadDataFile("Currentarticle");
  Click("NButton");
  shown = Print();
  // The row counts as read although no article came.
  EXPECT_EQ(Flags(), "000000");
  EXPECT_NE(ControlLine(shown, "textview \"Body\"")
                .find("text=\"Sorry, Article No Longer Available...\""),
            std::string::npos)
      << shown;
  // Each entry is completed to the start of a button's printed line; KButton is matched together
  // with its label, as the clicks on KButton@Keep also name it. NButton is disabled because this
  // is the last row, and PButton is left out since it must still work for the step back.
  for (const char* button :
       {"KButton\" label=\"Keep", "BButton", "FButton", "MButton", "XButton", "NButton"}) {
    EXPECT_NE(ControlLine(shown, std::string("button \"") + button).find(" disabled"),
              std::string::npos)
        << button << "\n"
        << shown;
  }
  // The article before it is still in Currentarticle, and Keep will not take it for this one.
  EXPECT_EQ(program_.ReadDataFile("Currentarticle"), wordsArticle);
  // A click on the disabled button has to be answered with an error, not quietly accepted.
  EXPECT_NE(program_.Run("click Orvik-Reader KButton@Keep\n").find("error"), std::string::npos);

  Click("PButton");
  EXPECT_NE(ControlLine(Print(), "textcontrol \"Subject\"").find("text=\"Re: Café ☕\""),
            std::string::npos);
  // Back on an article that was really fetched, the same click is accepted, and the first article
  // kept gets the number 0.
  EXPECT_EQ(program_.Run("click Orvik-Reader KButton@Keep\n" + WaitLine(30)), "ok\nok\n");
  EXPECT_EQ(program_.ReadDataFile("kept/qxKept-0"), wordsArticle);
  EXPECT_NE(program_.ReadDataFile("kept/index").find("qxKept-0"), std::string::npos);
  EXPECT_EQ(program_.Run("close Orvik-Reader\n" + WaitLine(30)), "ok\nok\n");
  EXPECT_EQ(program_.Run("windows\n").find("Orvik-Reader"), std::string::npos);
}

}  // namespace
