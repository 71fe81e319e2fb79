// The archive index files: the author and subject a rebuild finds in an article file, the record
// lines, and the directory walk that lists only plain article files.
#include "archive/ArchiveIndex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/ScratchDirectory.h"

namespace {

// A kept article as the reader stores it: each CR of the wire a blank, headers and body apart by
// the line "." and blank, the closing line two blanks.
std::string KeptArticle(const std::string& from, const std::string& subject,
                        const std::string& body = "Hello there \n") {
  return "Path: news.example!not-for-mail \nFrom: " + from + " \nNewsgroups: comp.os.linux \n" +
         "Subject: " + subject + " \nDate: Mon, 2 Feb 2026 10:00:00 +0000 \n. \n" + body + "  \n";
}

// A sent article as posted: CR LF lines, an empty line after the headers, the closing dot line.
std::string SentArticle(const std::string& from, const std::string& subject) {
  return "From: " + from + "\r\nNewsgroups: comp.os.linux\r\nSubject: " + subject +
         "\r\n\r\nMy reply.\r\n.\r\n";
}

TEST(ArchiveAuthorTest, FromValueForms) {
  struct Case {
    const char* value;  // with the line's last character, a blank or a CR
    const char* author;
  };
  for (Case c : std::initializer_list<Case>{
           {"Jane Doe <jane@example.org> ", "Jane Doe "},
           {"Jane Doe <jane@example.org>\r", "Jane Doe "},
           {"jane@example.org (Jane Doe) ", "Jane Doe"},
           {"\"Jane Doe\" <jane@example.org> ", "Jane Doe"},
           {"\"Jane Doe <jane@example.org> ", "Jane Doe "},
           {"jane@example.org ", ""},
           {"<jane@example.org> Jane ", " Jane "},
           {"(Jane) jane@example.org ", "Jane"},
           {"(Jane jane@example.org ", "Jane jane@example.org "},
           {"jane@example.org () ", ""},
           {"jane@example.org ) ", ""},
           {"", ""},
           {">", ""},
           {")", ""},
           // A ")" before the "(" closes nothing: the author is empty, never a range backwards.
           {"a) b (c ", ""},
           {"x)(y ", ""},
       }) {
    EXPECT_EQ(AuthorFromValue(c.value), c.author) << c.value;
  }
}

TEST(ArchiveEntryTest, SubjectAndAuthorOfStoredArticles) {
  std::string subject, author;
  ASSERT_TRUE(
      ArchiveEntryOf(KeptArticle("Jane Doe <jane@example.org>", "Kept one"), &subject, &author));
  EXPECT_EQ(subject, "Kept one ");
  EXPECT_EQ(author, "Jane Doe ");

  ASSERT_TRUE(
      ArchiveEntryOf(SentArticle("me@example.org (Me Myself)", "Re: Sent one"), &subject, &author));
  EXPECT_EQ(subject, "Re: Sent one");
  EXPECT_EQ(author, "Me Myself");

  ASSERT_TRUE(ArchiveEntryOf("Newsgroups: a.b\nbody\n", &subject, &author));
  EXPECT_EQ(subject, "?");
  EXPECT_EQ(author, "?");
}

// Names inside other headers, or in the middle of a line, are not the header: an
// "X-Original-From:" before the real From used to give the wrong author.
TEST(ArchiveEntryTest, HeaderNamesCountOnlyAtTheStartOfALine) {
  std::string subject, author;
  ASSERT_TRUE(
      ArchiveEntryOf("X-Original-From: Other <o@example.org> \n"
                     "X-Subject: not this \nFrom: Real <r@example.org> \n"
                     "Subject: this \n. \nbody \n  \n",
                     &subject, &author));
  EXPECT_EQ(author, "Real ");
  EXPECT_EQ(subject, "this ");
}

// A Subject line ending in LF once ran on to the next CR, taking the following header lines
// (and their LFs, which shifted every record after it) into the index.
TEST(ArchiveEntryTest, SubjectEndsAtTheFirstCrOrLf) {
  std::string subject, author;
  ASSERT_TRUE(ArchiveEntryOf("Subject: Hello\nFrom: A <a@example.org>\r\n\r\n", &subject, &author));
  EXPECT_EQ(subject, "Hello");
  ASSERT_TRUE(ArchiveEntryOf("Subject: Hello\r\nFrom: A <a@example.org>\n", &subject, &author));
  EXPECT_EQ(subject, "Hello");
}

// Field scans near the end of the file: nothing is read past its last byte (the sanitizer
// build checks), and a From or Subject line without its end leaves the file out.
TEST(ArchiveEntryTest, FieldsAtTheEndOfTheFile) {
  struct Case {
    std::string text;
    bool listed;
    const char* subject;
    const char* author;
  };
  for (const Case& c : std::vector<Case>{
           {"From:", false, "", ""},
           {"From: ", false, "", ""},
           {"From: a@example.org", false, "", ""},
           {"From: A <a@example.org>\nSubject:", false, "", ""},
           {"From: A <a@example.org>\nSubject: x", false, "", ""},
           {"From: A <a@example.org>\nSubject: x\r", true, "x", "A "},
           {"From: A <a@example.org>\nSubject: x\n", true, "x", "A "},
           {"Subject: x\n", true, "x", "?"},
           {"From: A <a@example.org>\n", true, "?", "A "},
           {"", true, "?", "?"},
       }) {
    // The exact bytes, nothing after them, so that a read past the end is a sanitizer error.
    std::vector<char> bytes(c.text.begin(), c.text.end());
    std::string subject, author;
    ASSERT_EQ(ArchiveEntryOf(std::string_view(bytes.data(), bytes.size()), &subject, &author),
              c.listed)
        << c.text;
    if (!c.listed) continue;
    EXPECT_EQ(subject, c.subject) << c.text;
    EXPECT_EQ(author, c.author) << c.text;
  }
}

// Texts handed in by the reader and the posting code with a CR or LF in them broke the index
// into records of the wrong lines.
TEST(ArchiveRecordTest, TextsLoseCrAndLfAndAreCut) {
  EXPECT_EQ(FormatArchiveRecord("Two\r\nlines", "Jane\n", "qxKept-3"),
            "Twolines\nJane\nqxKept-3\n");
  EXPECT_EQ(ParseArchiveIndex(FormatArchiveRecord("a\nb\nc", "d\re", "qxSent-0")).size(), 1u);

  std::string subject = FormatArchiveRecord(std::string(300, 's'), "", "f").substr(0, 256);
  EXPECT_EQ(subject, std::string(255, 's') + "\n");
  // A cut in the middle of a UTF-8 sequence ("é" is two bytes at 254 and 255) keeps it out.
  std::string accented = std::string(254, 'a') + "\xC3\xA9" + "zz";
  EXPECT_EQ(FormatArchiveRecord(accented, "", "f").substr(0, 255), std::string(254, 'a') + "\n");
}

TEST(ArchiveRecordTest, IndexRecordsAndFileNames) {
  const std::string index = FormatArchiveRecord("First", "Ann ", "qxKept-0") +
                            FormatArchiveRecord("Re: Second", "", "qxKept-1") + "Torn\nBob\n";
  std::vector<ArchiveRecord> records = ParseArchiveIndex(index);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].subject, "First");
  EXPECT_EQ(records[0].author, "Ann ");
  EXPECT_EQ(records[1].author, "");
  EXPECT_EQ(records[1].fileName, "qxKept-1");

  std::string name;
  ASSERT_TRUE(ArchiveFileNameAt(index, 0, &name));
  EXPECT_EQ(name, "qxKept-0");
  ASSERT_TRUE(ArchiveFileNameAt(index, 1, &name));
  EXPECT_EQ(name, "qxKept-1");
  EXPECT_FALSE(ArchiveFileNameAt(index, 2, &name));
  // A third line without its LF is a record torn by an interrupted append: never used.
  EXPECT_FALSE(ArchiveFileNameAt("Subject\nAuthor\nqxKept-12", 0, &name));
  // Fewer than ten bytes are no index at all.
  EXPECT_TRUE(ParseArchiveIndex("a\nb\nc\n").empty());
  EXPECT_FALSE(ArchiveFileNameAt("a\nb\nc\n", 0, &name));
}

TEST(ArchiveRecordTest, EntryNames) {
  for (const char* name : {"qxKept-0", "qxSent-12", "knitted", "..x", "a b"}) {
    EXPECT_TRUE(IsArchiveEntryName(name)) << name;
  }
  for (std::string name :
       {std::string(""), std::string("."), std::string(".."), std::string("index"),
        std::string("../Killfile"), std::string("a/b"), std::string("/etc/passwd"),
        std::string("qx\r"), std::string("q\nx"), std::string("q\0x", 3)}) {
    EXPECT_FALSE(IsArchiveEntryName(name)) << name;
  }
}

// A data directory with a kept archive in it.
class ArchiveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    ASSERT_TRUE(scratch_.MakeDir("kept"));
  }
  ArchiveStore Kept() const { return ArchiveStore(scratch_.Path(), kKeptArchive); }
  std::string Index() const { return scratch_.Read("kept/index"); }
  // The file names of the index, sorted: the directory's order is the file system's.
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (const ArchiveRecord& r : ParseArchiveIndex(Index())) names.push_back(r.fileName);
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDirectory scratch_;
};

TEST_F(ArchiveStoreTest, RebuildListsOnlyPlainArticleFiles) {
  ASSERT_TRUE(scratch_.Write("kept/qxKept-0", KeptArticle("A <a@example.org>", "Zero")));
  ASSERT_TRUE(scratch_.Write("kept/qxKept-1", KeptArticle("b@example.org (B)", "One")));
  ASSERT_TRUE(scratch_.Write("kept/index", "Stale\nOld\nqxKept-9\n"));
  ASSERT_TRUE(scratch_.MakeDir("kept/qxKept-2"));
  ASSERT_TRUE(scratch_.Write("outside", KeptArticle("Secret <s@example.org>", "Secret")));
  ASSERT_TRUE(scratch_.MakeLink("kept/qxKept-3", scratch_.Sub("outside")));
  ASSERT_TRUE(scratch_.Write("kept/qx\nKept-4", KeptArticle("C <c@example.org>", "Four")));
  ASSERT_TRUE(scratch_.Write("kept/qxKept-5\r", KeptArticle("C <c@example.org>", "Five")));
  ASSERT_EQ(mkfifo(scratch_.Sub("kept/qxKept-6").c_str(), 0644), 0);
  ASSERT_TRUE(scratch_.Write("kept/.index.tmp-4242-1-7", KeptArticle("T <t@example.org>", "Tmp")));
  ASSERT_TRUE(scratch_.Write("kept/qxKept-7", "From: Torn <t@example.org>"));

  std::string err;
  ASSERT_TRUE(Kept().Rebuild(&err)) << err;
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"qxKept-0", "qxKept-1"}));
  for (const ArchiveRecord& r : ParseArchiveIndex(Index())) {
    const std::string listed = r.subject + "|" + r.author;
    EXPECT_EQ(listed, r.fileName == "qxKept-0" ? "Zero |A " : "One |B") << r.fileName;
  }
}

TEST_F(ArchiveStoreTest, RebuildOfAnEmptyOrMissingDirectory) {
  std::string err;
  ASSERT_TRUE(Kept().Rebuild(&err)) << err;
  EXPECT_EQ(Index(), "");
  ArchiveStore sent(scratch_.Path(), kSentArchive);
  EXPECT_FALSE(sent.Rebuild(&err));
  EXPECT_FALSE(scratch_.Exists("sent"));
}

TEST_F(ArchiveStoreTest, AddListsTheNewArticleExactlyOnce) {
  ASSERT_TRUE(scratch_.Write("kept/qxKept-0", KeptArticle("A <a@example.org>", "Zero")));
  ASSERT_TRUE(scratch_.Write("kept/qxKept-1", KeptArticle("B <b@example.org>", "One")));
  std::string err;
  // No index yet: the rebuild lists both, the new one among them.
  ASSERT_TRUE(Kept().Add("One", "B", "qxKept-1", &err)) << err;
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"qxKept-0", "qxKept-1"}));

  ASSERT_TRUE(scratch_.Write("kept/qxKept-2", KeptArticle("C <c@example.org>", "Two")));
  ASSERT_TRUE(Kept().Add("Two\r\n", "Carl\n", "qxKept-2", &err)) << err;
  std::vector<ArchiveRecord> records = ParseArchiveIndex(Index());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].subject, "Two");
  EXPECT_EQ(records[2].author, "Carl");
  EXPECT_EQ(records[2].fileName, "qxKept-2");

  EXPECT_FALSE(Kept().Add("x", "y", "../Killfile", &err));
  EXPECT_EQ(ParseArchiveIndex(Index()).size(), 3u);
}

// An index left empty or cut (a crash, a full disk, an editor) is rebuilt from the articles
// before it is listed or added to: listed as it stands it showed no rows, and a record appended
// after a cut one was glued onto it, every record after it out of step.
TEST_F(ArchiveStoreTest, AnEmptyOrCutIndexIsRebuiltBeforeItIsListedOrAddedTo) {
  const std::string whole = FormatArchiveRecord("Zero ", "A ", "qxKept-0");
  for (const std::string& cut :
       {std::string(""), std::string("\n"), std::string("Zero \nA \n"),
        whole.substr(0, whole.size() - 1), whole + "One \nB \nqxKept-1", whole + "One \n"}) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(IsWholeArchiveIndex(cut));
    ASSERT_TRUE(scratch_.Write("kept/qxKept-0", KeptArticle("A <a@example.org>", "Zero")));
    ASSERT_TRUE(scratch_.Write("kept/qxKept-1", KeptArticle("B <b@example.org>", "One")));
    ASSERT_TRUE(scratch_.Write("kept/index", cut));
    std::string listed;
    ASSERT_TRUE(Kept().ReadListedIndex(&listed));
    EXPECT_EQ(listed, Index());
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"qxKept-0", "qxKept-1"}));

    ASSERT_TRUE(scratch_.Write("kept/index", cut));
    ASSERT_TRUE(scratch_.Write("kept/qxKept-2", KeptArticle("C <c@example.org>", "Two")));
    std::string err;
    ASSERT_TRUE(Kept().Add("Two ", "C ", "qxKept-2", &err)) << err;
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"qxKept-0", "qxKept-1", "qxKept-2"}));
    EXPECT_TRUE(IsWholeArchiveIndex(Index())) << Index();
    ASSERT_EQ(unlink(scratch_.Sub("kept/qxKept-2").c_str()), 0);
  }
  // A whole index is listed and added to as it stands, even when it no longer names every file.
  ASSERT_TRUE(scratch_.Write("kept/index", whole));
  EXPECT_TRUE(IsWholeArchiveIndex(whole));
  std::string listed;
  ASSERT_TRUE(Kept().ReadListedIndex(&listed));
  EXPECT_EQ(listed, whole);
  ASSERT_TRUE(Kept().Add("One ", "B ", "qxKept-1", nullptr));
  EXPECT_EQ(Index(), whole + FormatArchiveRecord("One ", "B ", "qxKept-1"));
}

// The reader's Keep and a posting file articles from their own threads while the user may
// rebuild: an append that fell between a rebuild's listing and its rename would be lost.
TEST_F(ArchiveStoreTest, AppendsFromSeveralThreadsSurviveRebuilds) {
  constexpr int kThreads = 4, kPerThread = 50, kMostRebuilds = 5000;
  std::string err;
  ASSERT_TRUE(Kept().Rebuild(&err)) << err;
  std::atomic<int> writing{kThreads};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([this, t, &writing] {
      for (int i = 0; i < kPerThread; ++i) {
        const std::string name = "qxKept-" + std::to_string(t * kPerThread + i);
        if (!scratch_.Write("kept/" + name, KeptArticle("W <w@example.org>", name))) break;
        Kept().Add(name, "W", name, nullptr);
      }
      --writing;
    });
  }
  // Rebuilds for as long as the writers file articles.
  for (int r = 0; r < kMostRebuilds && writing > 0; ++r) Kept().Rebuild(nullptr);
  for (std::thread& writer : writers) writer.join();

  // Every article is listed (one filed during a rebuild's walk may be listed twice), and the
  // index is whole records only.
  std::vector<std::string> names = ListedNames();
  names.erase(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kPerThread));
  const std::string index = Index();
  EXPECT_EQ(static_cast<size_t>(std::count(index.begin(), index.end(), '\n')),
            3 * ParseArchiveIndex(index).size());
}

// An index that is a link to another file is replaced, never written through.
TEST_F(ArchiveStoreTest, AnIndexLinkIsReplacedNotWrittenThrough) {
  ASSERT_TRUE(scratch_.Write("Killfile", "keep me\n"));
  ASSERT_TRUE(scratch_.MakeLink("kept/index", scratch_.Sub("Killfile")));
  ASSERT_TRUE(scratch_.Write("kept/qxKept-0", KeptArticle("A <a@example.org>", "Zero")));
  EXPECT_FALSE(Kept().HasIndex());
  std::string err;
  ASSERT_TRUE(Kept().Add("Zero", "A", "qxKept-0", &err)) << err;
  EXPECT_EQ(scratch_.Read("Killfile"), "keep me\n");
  struct stat st;
  ASSERT_EQ(lstat(scratch_.Sub("kept/index").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ListedNames(), std::vector<std::string>{"qxKept-0"});
}

// The file an index line names is opened only as a plain entry of the archive directory: an
// index edited to name "../Killfile", or a link planted in the directory, shows nothing.
TEST_F(ArchiveStoreTest, ArticlesAreReadOnlyAsPlainEntries) {
  ASSERT_TRUE(scratch_.Write("Killfile", "secret\n"));
  ASSERT_TRUE(scratch_.Write("kept/qxKept-0", "From: A <a@example.org> \n"));
  ASSERT_TRUE(scratch_.MakeLink("kept/qxKept-1", scratch_.Sub("Killfile")));
  ASSERT_TRUE(scratch_.MakeLink("kept/qxKept-2", "../Killfile"));
  ASSERT_EQ(mkfifo(scratch_.Sub("kept/qxKept-3").c_str(), 0644), 0);
  ASSERT_TRUE(scratch_.MakeDir("kept/sub"));
  ASSERT_TRUE(scratch_.Write("kept/sub/qxKept-4", "From: nested\n"));

  const std::string absolute = scratch_.Sub("Killfile");
  std::string bytes;
  EXPECT_TRUE(Kept().ReadArticle("qxKept-0", &bytes));
  EXPECT_EQ(bytes, "From: A <a@example.org> \n");
  for (const char* name : {"../Killfile", "qxKept-1", "qxKept-2", "qxKept-3", "sub", "sub/qxKept-4",
                           "..", "", absolute.c_str()}) {
    EXPECT_FALSE(Kept().ReadArticle(name, &bytes)) << name;
    EXPECT_EQ(bytes, "") << name;
  }
}

}  // namespace
