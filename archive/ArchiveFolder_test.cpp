// The archive folders as the writers open them: a link or a file planted at "kept" or "sent" is
// refused and nothing is written through it, a missing folder is made for the owner only, and a
// name that is taken in the folder is never replaced.
#include "archive/ArchiveFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "archive/ArchiveIndex.h"
#include "platform/storage/ScratchDirectory.h"

namespace {

class ArchiveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    ASSERT_TRUE(scratch_.MakeDir("data"));
    ASSERT_TRUE(scratch_.MakeDir("elsewhere"));
    ASSERT_TRUE(scratch_.Write("data/Currentarticle", "From: A <a@example.org> \n. \nbody \n"));
  }
  std::string Data() const { return scratch_.Sub("data"); }
  // What the directory outside the data directory holds, one name a line.
  std::string Outside() const {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.Sub("elsewhere"))) {
      names += entry.path().filename().string() + "\n";
    }
    return names;
  }

  ScratchDirectory scratch_;
};

// A link to a directory outside, a link to nothing and a plain file at the folder's name: the
// article is neither moved nor indexed through it, the reason names the folder, and what is
// planted there stays as it was.
TEST_F(ArchiveFolderTest, ALinkOrAFileAtTheFolderIsRefused) {
  struct Case {
    int which;
    const char* plant;  // "link", "dangling" or "file"
  };
  for (Case c : {Case{kKeptArchive, "link"}, Case{kSentArchive, "link"},
                 Case{kKeptArchive, "dangling"}, Case{kSentArchive, "file"}}) {
    SCOPED_TRACE(std::string(ArchiveFolderName(c.which)) + " " + c.plant);
    const std::string folder = std::string("data/") + ArchiveFolderName(c.which);
    const std::string plant = c.plant;
    if (plant == "link") ASSERT_TRUE(scratch_.MakeLink(folder, scratch_.Sub("elsewhere")));
    if (plant == "dangling") ASSERT_TRUE(scratch_.MakeLink(folder, scratch_.Sub("nothing")));
    if (plant == "file") ASSERT_TRUE(scratch_.Write(folder, "a file\n"));

    ArchiveFolder opened(Data(), c.which, true);
    EXPECT_FALSE(opened.IsOpen());
    EXPECT_FALSE(opened.Missing());
    EXPECT_NE(opened.Refusal().find(ArchiveFolderName(c.which)), std::string::npos)
        << opened.Refusal();
    std::string name, err;
    EXPECT_FALSE(opened.MoveIn(scratch_.Sub("data/Currentarticle"), "qxKept-", &name, &err));
    EXPECT_EQ(err, opened.Refusal());
    EXPECT_FALSE(opened.AppendTo(kArchiveIndexName, "S\nA\nqxKept-0\n", nullptr));
    EXPECT_FALSE(opened.Replace(kArchiveIndexName, "S\nA\nqxKept-0\n", 0644, nullptr));

    ArchiveStore store(Data(), c.which);
    EXPECT_FALSE(store.Rebuild(&err));
    EXPECT_FALSE(store.Add("S", "A", "qxKept-0", &err));
    std::string bytes;
    EXPECT_FALSE(store.ReadListedIndex(&bytes));

    EXPECT_EQ(Outside(), "");
    EXPECT_FALSE(scratch_.Exists("nothing"));
    EXPECT_TRUE(scratch_.Exists("data/Currentarticle"));
    if (plant == "file") EXPECT_EQ(scratch_.Read(folder), "a file\n");
    ASSERT_EQ(unlink(scratch_.Sub(folder).c_str()), 0);
  }
}

TEST_F(ArchiveFolderTest, AMissingFolderIsMadeForTheOwnerOnly) {
  ArchiveFolder notMade(Data(), kKeptArchive, false);
  EXPECT_FALSE(notMade.IsOpen());
  EXPECT_TRUE(notMade.Missing());
  EXPECT_FALSE(scratch_.Exists("data/kept"));

  ArchiveFolder kept(Data(), kKeptArchive, true);
  ASSERT_TRUE(kept.IsOpen()) << kept.Refusal();
  EXPECT_EQ(kept.Refusal(), "");
  struct stat st;
  ASSERT_EQ(lstat(scratch_.Sub("data/kept").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
}

// The move is what refuses a taken name: a file, a link to nothing and a directory planted at
// the first names all stay as they were, and the article takes the first name after them.
TEST_F(ArchiveFolderTest, MoveInNeverReplacesAPlantedName) {
  ASSERT_TRUE(scratch_.MakeDir("data/kept"));
  ASSERT_TRUE(scratch_.Write("data/kept/qxKept-0", "an older kept article"));
  ASSERT_TRUE(scratch_.MakeLink("data/kept/qxKept-1", scratch_.Sub("elsewhere/gone")));
  ASSERT_TRUE(scratch_.MakeDir("data/kept/qxKept-2"));
  ArchiveFolder kept(Data(), kKeptArchive, true);
  ASSERT_TRUE(kept.IsOpen());
  std::string name, err;
  ASSERT_TRUE(kept.MoveIn(scratch_.Sub("data/Currentarticle"), "qxKept-", &name, &err)) << err;
  EXPECT_EQ(name, "qxKept-3");
  EXPECT_EQ(scratch_.Read("data/kept/qxKept-3"), "From: A <a@example.org> \n. \nbody \n");
  EXPECT_EQ(scratch_.Read("data/kept/qxKept-0"), "an older kept article");
  struct stat st;
  ASSERT_EQ(lstat(scratch_.Sub("data/kept/qxKept-1").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Outside(), "");
  ASSERT_EQ(lstat(scratch_.Sub("data/kept/qxKept-2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_FALSE(scratch_.Exists("data/Currentarticle"));

  // Nothing left to move: no name is taken.
  EXPECT_FALSE(kept.MoveIn(scratch_.Sub("data/Currentarticle"), "qxKept-", &name, &err));
  EXPECT_FALSE(scratch_.Exists("data/kept/qxKept-4"));
}

// The index is replaced in the folder itself: a link at "index" is replaced, never followed,
// and no temporary file is left behind.
TEST_F(ArchiveFolderTest, ReplaceAndAppendStayInTheFolder) {
  ASSERT_TRUE(scratch_.MakeDir("data/sent"));
  ASSERT_TRUE(scratch_.Write("elsewhere/target", "outside\n"));
  ASSERT_TRUE(scratch_.MakeLink("data/sent/index", scratch_.Sub("elsewhere/target")));
  ArchiveFolder sent(Data(), kSentArchive, false);
  ASSERT_TRUE(sent.IsOpen());
  EXPECT_FALSE(sent.AppendTo(kArchiveIndexName, "S\nA\nqxSent-0\n", nullptr));
  std::string err;
  ASSERT_TRUE(sent.Replace(kArchiveIndexName, "S\nA\nqxSent-0\n", 0644, &err)) << err;
  ASSERT_TRUE(sent.AppendTo(kArchiveIndexName, "T\nB\nqxSent-1\n", &err)) << err;
  EXPECT_EQ(scratch_.Read("data/sent/index"), "S\nA\nqxSent-0\nT\nB\nqxSent-1\n");
  EXPECT_EQ(scratch_.Read("elsewhere/target"), "outside\n");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.Sub("data/sent"))) {
    EXPECT_EQ(entry.path().filename(), "index");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
