// The sent and kept archives through the whole program: the Kept and Sent buttons list the
// archive files as the reader's Keep and the posting code leave them, invoking a row opens the
// archive viewer on that article, and the two rebuild menu items ask before they rebuild.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/ProgramHarness.h"

namespace {

// A kept article as the reader stores it (each CR of the wire a blank, the headers' end the line
// "." and blank, the closing line two blanks).
std::string KeptArticle(const std::string& from, const std::string& subject,
                        const std::string& body) {
  return "Path: news.example!not-for-mail \nFrom: " + from + " \nNewsgroups: comp.os.linux \n" +
         "Subject: " + subject + " \nDate: Mon, 2 Feb 2026 10:00:00 +0000 \n" +
         "Message-ID: <k1@example.org> \n. \n" + body + "  \n";
}

// A sent article as the posting code files it: the article as posted, CR LF lines.
std::string SentArticle(const std::string& subject, const std::string& body) {
  return "From: me@example.org (Me Myself)\r\nNewsgroups: alt.test\r\nSubject: " + subject +
         "\r\nDate: Tue, 3 Feb 2026 11:00:00 +0000\r\n\r\n" + body + ".\r\n";
}

class ArchiveScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    // The archive directories as the writers make them.
    program_.WriteDataFile(".orvikConfig", "");
    for (const char* folder : {"/kept", "/sent"})
      mkdir((program_.DataDir() + folder).c_str(), 0777);
    program_.WriteDataFile("kept/qxKept-0",
                           KeptArticle("Jane Doe <jane@example.org>", "Kernel news",
                                       "First line \n \nAfter an empty line \n"));
    program_.WriteDataFile(
        "kept/qxKept-1",
        KeptArticle("\"Bob\" <bob@example.org>",
                    "Re: =?UTF-8?Q?Caf=C3=A9?= talk that goes on well past the cut", "Reply \n"));
    program_.WriteDataFile("sent/qxSent-0",
                           SentArticle("My first post", "Hello group.\r\n\r\nSecond.\r\n"));
    ASSERT_TRUE(program_.Start());
  }

  // The row lines of the thread list.
  std::string Rows() { return program_.Run("rows Orvik \"Thread View\"\n"); }
  std::string Viewer() { return program_.Run("print Orvik-Reader\n"); }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  ProgramHarness program_;
};

TEST_F(ArchiveScenario, KeptButtonListsTheArchiveAndARowOpensItsArticle) {
  // No index yet: the view makes one from the files.
  ASSERT_EQ(program_.Run("click Orvik KpButton\n"), "ok\n");
  std::string status = program_.Run("status\n");
  EXPECT_TRUE(Has(status, "i: View: Kept Articles.")) << status;
  std::string rows = Rows();
  EXPECT_TRUE(Has(rows, "\"Kernel news  1 Jane Doe  ")) << rows;
  // Decoded for the row, cut to 39 characters and ">"; the author without its quotes.
  EXPECT_TRUE(Has(rows, "\"Re: Café talk that goes on well past th> 1 Bob  \"")) << rows;
  std::string main = program_.Run("print Orvik\n");
  EXPECT_TRUE(Has(main, "button \"MVButton\" label=\"Messages\" frame=508,385,588,409 disabled"))
      << main;
  EXPECT_TRUE(
      Has(main, "button \"NArt_butn\" label=\"New Article\" frame=264,385,344,409 disabled"))
      << main;
  const std::string index = program_.ReadDataFile("kept/index");
  EXPECT_TRUE(Has(index, "Kernel news \nJane Doe \n"));

  // The row of qxKept-0, wherever the directory listed it.
  const int row = index.find("qxKept-0") < index.find("qxKept-1") ? 0 : 1;
  ASSERT_EQ(program_.Run("invoke Orvik \"Thread View\" " + std::to_string(row) + "\n"), "ok\n");
  std::string viewer = Viewer();
  EXPECT_TRUE(Has(viewer, "window \"Orvik-Reader\"")) << viewer;
  EXPECT_TRUE(Has(viewer, "\"Name\" label=\"Author\" text=\"Jane Doe <jane@example.org>\""))
      << viewer;
  EXPECT_TRUE(Has(viewer, "\"Subject\" label=\"Subject\" text=\"Kernel news\"")) << viewer;
  EXPECT_TRUE(Has(viewer, "\"Group\" label=\"Group\" text=\"comp.os.linux\"")) << viewer;
  EXPECT_TRUE(Has(viewer, "\"Sentdate\" label=\"Date\" text=\"Mon, 2 Feb 2026 10:00:00 +0000\""))
      << viewer;
  EXPECT_TRUE(Has(viewer, "textview \"Body\" text=\"First line\\n\\nAfter an empty line\\n\""))
      << viewer;
  ASSERT_EQ(program_.Run("click Orvik-Reader QButton\n"), "ok\n");
  EXPECT_FALSE(Has(program_.Run("windows\n"), "Orvik-Reader"));

  // The other row: its subject decoded in the field.
  ASSERT_EQ(program_.Run("invoke Orvik \"Thread View\" " + std::to_string(1 - row) + "\n"), "ok\n");
  viewer = Viewer();
  EXPECT_TRUE(Has(viewer, "text=\"Re: Café talk that goes on well past the cut\"")) << viewer;
  program_.Run("click Orvik-Reader QButton\n");
}

TEST_F(ArchiveScenario, SentButtonListsPostsAndTheViewerShowsTheBodyAfterTheEmptyLine) {
  ASSERT_EQ(program_.Run("click Orvik MaButton@Sent\n"), "ok\n");
  EXPECT_TRUE(Has(program_.Run("status\n"), "i: View: Sent Articles."));
  std::string rows = Rows();
  EXPECT_TRUE(Has(rows, "row 0: \"My first post 1 Me Myself  \"")) << rows;
  ASSERT_EQ(program_.Run("invoke Orvik \"Thread View\" 0\n"), "ok\n");
  std::string viewer = Viewer();
  EXPECT_TRUE(Has(viewer, "text=\"me@example.org (Me Myself)\"")) << viewer;
  EXPECT_TRUE(Has(viewer, "textview \"Body\" text=\"Hello group.\\n\\nSecond.\\n\"")) << viewer;
  program_.Run("click Orvik-Reader QButton\n");
}

// An index line that names a file outside the archive directory, or a link planted in it,
// opens a viewer with empty fields; the file is never read.
TEST_F(ArchiveScenario, IndexLinesNamingOtherFilesShowNothing) {
  program_.WriteDataFile("Killfile", "From: Secret <secret@example.org>\nSubject: secret\n");
  ASSERT_EQ(symlink((program_.DataDir() + "/Killfile").c_str(),
                    (program_.DataDir() + "/kept/qxKept-5").c_str()),
            0);
  program_.WriteDataFile("kept/index",
                         "Outside\nX\n../Killfile\nLinked\nY\nqxKept-5\nAbsolute\nZ\n" +
                             program_.DataDir() + "/Killfile\n");
  ASSERT_EQ(program_.Run("click Orvik KpButton\n"), "ok\n");
  for (int row = 0; row < 3; ++row) {
    ASSERT_EQ(program_.Run("invoke Orvik \"Thread View\" " + std::to_string(row) + "\n"), "ok\n");
    std::string viewer = Viewer();
    EXPECT_TRUE(Has(viewer, "window \"Orvik-Reader\"")) << viewer;
    EXPECT_FALSE(Has(viewer, "ecret")) << row << viewer;
    EXPECT_TRUE(Has(viewer, "textview \"Body\" text=\"\"")) << viewer;
    program_.Run("click Orvik-Reader QButton\n");
  }
}

// UUDecode saves the archived article's file once; ROT13 opens a new tool at every press.
TEST_F(ArchiveScenario, ViewerDecodesItsArticleOnceAndOpensRot13Tools) {
  // 14 bytes: the encoded line's length character is ".", as a dot-stuffed line would begin.
  program_.WriteDataFile("kept/index", "Binary\nBob\nqxKept-3\n");
  program_.WriteDataFile("kept/qxKept-3",
                         KeptArticle("Bob <bob@example.org>", "Binary",
                                     "begin 644 hi.txt \n.2&5L;&\\L('=O<FQD(0H  \n` \nend \n"));
  ASSERT_EQ(program_.Run("click Orvik KpButton\ninvoke Orvik \"Thread View\" 0\n"), "ok\nok\n");
  std::string out = program_.Run("alert No!\nclick Orvik-Reader BButton\nprint Orvik-Reader\n");
  EXPECT_TRUE(Has(out, "button \"BButton\" label=\"UUDecode\" frame=10,376,100,400 disabled"))
      << out;
  EXPECT_EQ(program_.ReadDataFile("attached/hi.txt"), "Hello, world!\n");
  EXPECT_TRUE(Has(program_.Run("alerts\n"), "hi.txt")) << program_.Run("alerts\n");

  out = program_.Run("click Orvik-Reader KButton\nclick Orvik-Reader KButton\nwindows\n");
  size_t first = out.find("window \"Orvik-ROT13 Tool\"");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find("window \"Orvik-ROT13 Tool\"", first + 1), std::string::npos) << out;
}

TEST_F(ArchiveScenario, RebuildMenusAskFirstAndRefreshTheShownList) {
  ASSERT_EQ(program_.Run("click Orvik KpButton\n"), "ok\n");
  program_.WriteDataFile("kept/qxKept-2",
                         KeptArticle("Carl <carl@example.org>", "Filed by hand", "Text \n"));
  const std::string before = program_.ReadDataFile("kept/index");

  std::string out = program_.Run("alert No!\nmenu Orvik Group \"Rebuild Kept Index\"\nalerts\n");
  EXPECT_TRUE(Has(out,
                  "alert \"Warning\" text=\"Are you sure you wish to rebuild Kept index? "
                  "Current index will be destroyed.\" buttons=\"Yes, Rebuild.\",\"No!\" "
                  "answer=\"No!\""))
      << out;
  EXPECT_EQ(program_.ReadDataFile("kept/index"), before);
  EXPECT_FALSE(Has(Rows(), "Filed by hand"));

  // Escape chooses "Yes, Rebuild.".
  out = program_.Run("alert \"<escape>\"\nmenu Orvik Group \"Rebuild Kept Index\"\n");
  EXPECT_EQ(out, "ok\nok\n");
  EXPECT_TRUE(Has(program_.ReadDataFile("kept/index"), "Filed by hand \nCarl \nqxKept-2\n"));
  EXPECT_TRUE(Has(Rows(), "Filed by hand  1 Carl")) << Rows();

  // The sent index: made anew, the kept list left as it is.
  program_.WriteDataFile("sent/index", "Stale\nOld\nqxSent-9\n");
  out = program_.Run("alert \"Yes, Rebuild.\"\nmenu Orvik Group \"Rebuild Sent Index\"\nalerts\n");
  EXPECT_TRUE(Has(out, "rebuild Sent index?")) << out;
  EXPECT_EQ(program_.ReadDataFile("sent/index"), "My first post\nMe Myself\nqxSent-0\n");
  EXPECT_TRUE(Has(Rows(), "Filed by hand"));
}

// An index left empty or cut short lists no rows although the articles are there: the view
// rebuilds it from the directory, as for a missing one.
TEST_F(ArchiveScenario, AnEmptyOrCutIndexIsRebuiltWhenTheArchiveIsShown) {
  for (const char* cut : {"", "Kernel news \nJane Doe \nqxKe", "Kernel news \nJane Doe \n"}) {
    SCOPED_TRACE(cut);
    program_.WriteDataFile("kept/index", cut);
    ASSERT_EQ(program_.Run("click Orvik KpButton\n"), "ok\n");
    const std::string rows = Rows();
    EXPECT_TRUE(Has(rows, "\"Kernel news  1 Jane Doe  ")) << rows;
    EXPECT_TRUE(Has(rows, "Café talk")) << rows;
    EXPECT_TRUE(Has(program_.ReadDataFile("kept/index"), "Kernel news \nJane Doe \nqxKept-0\n"));
  }
}

// A link planted at "sent" or "kept" is neither listed, indexed nor knitted into: the status
// panel says so and the directory it points to gets nothing.
TEST_F(ArchiveScenario, ALinkAtAnArchiveFolderIsRefusedOnTheStatusPanel) {
  struct Case {
    const char* folder;
    const char* button;
    const char* listed;  // a row its articles would show
    const char* rebuild;
  };
  for (Case c : {Case{"sent", "MaButton@Sent", "My first post", "Rebuild Sent Index"},
                 Case{"kept", "KpButton", "Kernel news", "Rebuild Kept Index"}}) {
    SCOPED_TRACE(c.folder);
    const std::string folder = program_.DataDir() + "/" + c.folder;
    const std::string outside = program_.DataDir() + "/../outside-" + c.folder;
    ASSERT_EQ(rename(folder.c_str(), outside.c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), folder.c_str()), 0);
    ASSERT_EQ(program_.Run(std::string("click Orvik ") + c.button + "\n"), "ok\n");
    EXPECT_FALSE(Has(Rows(), c.listed)) << Rows();
    const std::string status = program_.Run("status\n");
    EXPECT_TRUE(Has(status, std::string("The ") + c.folder + " folder is a link or no folder"))
        << status;
    ASSERT_EQ(program_.Run(std::string("alert \"Yes, Rebuild.\"\nmenu Orvik Group \"") +
                           c.rebuild + "\"\nmenu Orvik Tools \"Knit k* Files\"\n"),
              "ok\nok\nok\n");
    EXPECT_EQ(access((outside + "/index").c_str(), F_OK), -1);
    // Knit joins into "kept" alone.
    EXPECT_EQ(access((outside + "/knitted").c_str(), F_OK), -1);
    unlink((program_.DataDir() + "/kept/knitted").c_str());
  }
}

}  // namespace
