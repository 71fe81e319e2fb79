/*
 * Runs BDirectory and create_directory against real files and checks what comes back, both from
 * the objects themselves and from the disk through scratch_ and stat. gtest builds a new fixture
 * for each test, so every test starts from the same small tree and none relies on what another
 * left behind. Within a test the steps do build on one another: a listing keeps its place between
 * calls, and entries made early are looked up later.
 */
#include "platform/storage/Directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/ScratchDirectory.h"
#include "platform/storage/StorageDefs.h"

namespace {

class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here ends SetUp, and gtest then skips the test body, so no test runs on a
    // half-built tree.
    ASSERT_FALSE(scratch_.Path().empty());
    ASSERT_TRUE(scratch_.Write("Subscribed", "comp.lang.c++\n"));
    ASSERT_TRUE(scratch_.MakeDir("sent"));
    ASSERT_TRUE(scratch_.Write("sent/index", ""));
    ASSERT_TRUE(scratch_.MakeLink("link", "Subscribed"));
    ASSERT_TRUE(scratch_.MakeLink("dangling", "nowhere"));
    dir_.SetTo(scratch_.Path().c_str());
    ASSERT_EQ(dir_.InitCheck(), B_OK);
  }
  // Members are destroyed in reverse order, so dir_ goes before the scratch directory it was set
  // on.
  ScratchDirectory scratch_;
  BDirectory dir_;
};

// The path is a std::string rather than a literal because some rows are put together at run time
// from the scratch path.
struct ContainsCase {
  std::string path;
  int32_t nodeFlags;
  bool expect;
};

TEST_F(DirectoryTest, ContainsByKindOfNode) {
  // Dots are resolved before the path is judged: "sent/../Subscribed" ends up inside and counts.
  // With a scratch path ending in "/abc", the computed row reads "../abc", which is the directory
  // itself, and a directory does not contain itself.
  const ContainsCase cases[] = {
      {"Subscribed", B_FILE_NODE, true},
      {"Subscribed", B_DIRECTORY_NODE, false},
      {"Subscribed", B_ANY_NODE, true},
      {"sent", B_DIRECTORY_NODE, true},
      {"sent", B_FILE_NODE, false},
      {"sent", B_FILE_NODE | B_DIRECTORY_NODE, true},
      {"sent/index", B_FILE_NODE, true},
      {"link", B_SYMLINK_NODE, true},
      {"link", B_FILE_NODE, false},  // the link, not the file it names
      {"link", B_ANY_NODE, true},
      {"dangling", B_SYMLINK_NODE, true},
      {"dangling", B_FILE_NODE, false},
      {"Killfile", B_ANY_NODE, false},
      {"sent/../Subscribed", B_FILE_NODE, true},
      {"../" + scratch_.Path().substr(scratch_.Path().rfind('/') + 1), B_ANY_NODE, false},
      {"..", B_DIRECTORY_NODE, false},
      {scratch_.Sub("sent/index"), B_FILE_NODE, true},
      {"/etc", B_ANY_NODE, false},
      {"", B_ANY_NODE, false},
  };
  for (const ContainsCase& c : cases) {
    // All rows share one EXPECT line, so the trace is what tells which row failed.
    SCOPED_TRACE(c.path + " flags " + std::to_string(c.nodeFlags));
    EXPECT_EQ(dir_.Contains(c.path.c_str(), c.nodeFlags), c.expect);
  }
  // The cast picks the const char* overload; a bare nullptr would fit the BEntry one equally well
  // and not compile.
  EXPECT_FALSE(dir_.Contains(static_cast<const char*>(nullptr)));
  BEntry inside(scratch_.Sub("sent/index").c_str());
  EXPECT_TRUE(dir_.Contains(&inside, B_FILE_NODE));
  BEntry outside("/tmp");
  // The default flags accept any kind of node, so it is the place of the entry that decides here.
  EXPECT_FALSE(dir_.Contains(&outside));
}

TEST_F(DirectoryTest, ListsEachEntryOnceWithoutDots) {
  const std::set<std::string> expected = {"Subscribed", "sent", "link", "dangling"};
  EXPECT_EQ(dir_.CountEntries(), 4);

  std::set<std::string> names;
  BEntry entry;
  int rounds = 0;
  // The limit of 100 rounds ends the loop even if the listing never reports its end, turning a
  // hang into a failed comparison.
  while (dir_.GetNextEntry(&entry) == B_OK && ++rounds < 100) {
    char name[B_FILE_NAME_LENGTH];
    ASSERT_EQ(entry.GetName(name), B_OK);
    // The set would hide a repeated name in the final comparison, so the insert itself has to
    // succeed each time.
    EXPECT_TRUE(names.insert(name).second) << name;
    if (std::string(name) == "link") {
      EXPECT_TRUE(entry.IsSymLink());
    }
  }
  EXPECT_EQ(names, expected);
  // Asking again after the end gives the same answer, and the entry from the last round is no
  // longer set.
  EXPECT_EQ(dir_.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(entry.InitCheck(), B_NO_INIT);

  // Counting does not disturb a listing in progress; Rewind starts it over.
  ASSERT_EQ(dir_.Rewind(), B_OK);
  entry_ref ref;
  // Taking one ref first puts the listing midway, so a count that moved its position would make
  // names go missing below.
  ASSERT_EQ(dir_.GetNextRef(&ref), B_OK);
  EXPECT_EQ(dir_.CountEntries(), 4);
  std::set<std::string> refNames = {ref.Name()};
  rounds = 0;
  while (dir_.GetNextRef(&ref) == B_OK && ++rounds < 100) refNames.insert(ref.Name());
  EXPECT_EQ(refNames, expected);

  // Traversing follows the good link and hands back the dangling one as it is.
  ASSERT_EQ(dir_.Rewind(), B_OK);
  std::set<std::string> traversed;
  rounds = 0;
  while (dir_.GetNextEntry(&entry, true) == B_OK && ++rounds < 100) {
    char name[B_FILE_NAME_LENGTH];
    ASSERT_EQ(entry.GetName(name), B_OK);
    traversed.insert(name);
  }
  // Four entries give three names, since "link" is followed to "Subscribed", which is also listed
  // itself. Repeats are therefore not checked in this loop.
  EXPECT_EQ(traversed, (std::set<std::string>{"Subscribed", "sent", "dangling"}));

  BDirectory empty(scratch_.Sub("sent").c_str());
  // This removes the one file in "sent" after the object was set, so the count must come from the
  // disk as it is now.
  ASSERT_TRUE(BEntry(scratch_.Sub("sent/index").c_str()).Remove() == B_OK);
  EXPECT_EQ(empty.CountEntries(), 0);
  EXPECT_EQ(empty.GetNextRef(&ref), B_ENTRY_NOT_FOUND);
}

TEST_F(DirectoryTest, CreatesFilesAndDirectoriesRelativeToItself) {
  BFile file;
  // The refused call must also leave the contents alone, while the same call without the flag
  // empties the file.
  EXPECT_EQ(dir_.CreateFile("Subscribed", &file, true), B_FILE_EXISTS);
  EXPECT_EQ(scratch_.Read("Subscribed"), "comp.lang.c++\n");
  ASSERT_EQ(dir_.CreateFile("Subscribed", &file), B_OK);
  EXPECT_EQ(scratch_.Read("Subscribed"), "");
  ASSERT_EQ(file.Write("alt.test\n", 9), 9);
  // The file is still open here; Write hands its bytes straight to the kernel, so another reader
  // sees them at once.
  EXPECT_EQ(scratch_.Read("Subscribed"), "alt.test\n");

  BDirectory kept;
  ASSERT_EQ(dir_.CreateDirectory("kept", &kept), B_OK);
  EXPECT_EQ(dir_.CreateDirectory("kept", nullptr), B_FILE_EXISTS);
  // "attached" does not exist, and this method makes a single level, unlike create_directory.
  EXPECT_EQ(dir_.CreateDirectory("attached/deeper", nullptr), B_ENTRY_NOT_FOUND);
  ASSERT_EQ(kept.CreateFile("index", nullptr, true), B_OK);
  EXPECT_TRUE(scratch_.Exists("kept/index"));
  EXPECT_TRUE(dir_.Contains("kept/index", B_FILE_NODE));

  BEntry found;
  ASSERT_EQ(dir_.FindEntry("kept/index", &found), B_OK);
  EXPECT_TRUE(found.IsFile());
  // `found` still holds the hit from above, which shows that a failed lookup clears it.
  EXPECT_EQ(dir_.FindEntry("kept/missing", &found), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(found.InitCheck(), B_NO_INIT);
  ASSERT_EQ(dir_.FindEntry("link", &found, true), B_OK);
  EXPECT_TRUE(found.IsFile());

  BDirectory sub(&dir_, "sent");
  EXPECT_EQ(sub.InitCheck(), B_OK);
  EXPECT_TRUE(sub.Contains("index"));
}

TEST_F(DirectoryTest, SetUpFailuresGiveResults) {
  EXPECT_EQ(BDirectory(scratch_.Sub("orvik").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(BDirectory(scratch_.Sub("Subscribed").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
  EXPECT_EQ(BDirectory(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);

  BDirectory missing(scratch_.Sub("orvik").c_str());
  BEntry entry;
  entry_ref ref;
  EXPECT_FALSE(missing.Contains("Subscribed"));
  EXPECT_EQ(missing.CountEntries(), 0);
  // The object failed with B_ENTRY_NOT_FOUND, yet later calls answer B_NO_INIT; the reason itself
  // stays with InitCheck.
  EXPECT_EQ(missing.GetNextEntry(&entry), B_NO_INIT);
  EXPECT_EQ(missing.GetNextRef(&ref), B_NO_INIT);
  EXPECT_EQ(missing.Rewind(), B_NO_INIT);
  EXPECT_EQ(missing.FindEntry("Subscribed", &entry), B_NO_INIT);
  EXPECT_EQ(missing.CreateFile("Subscribed", nullptr), B_NO_INIT);
  EXPECT_EQ(missing.CreateDirectory("sent", nullptr), B_NO_INIT);
  EXPECT_FALSE(scratch_.Exists("orvik"));
}

TEST_F(DirectoryTest, CreateDirectoryMakesEveryLevel) {
  std::string deep = scratch_.Sub("orvik/kept/knitted");
  ASSERT_EQ(create_directory(deep.c_str(), 0700), B_OK);
  struct stat st;
  ASSERT_EQ(stat(deep.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  ASSERT_EQ(stat(scratch_.Sub("orvik").c_str(), &st), 0);
  // The topmost new level is checked because the mode applies to each level made. A umask such as
  // 022 takes nothing from 0700, so the comparison can be exact.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(create_directory(deep.c_str(), 0700), B_OK);
  EXPECT_EQ(create_directory((scratch_.Path() + "/").c_str(), 0700), B_OK);
  // A file blocks the way first as a middle component and then, in the next check, as the last
  // one.
  EXPECT_EQ(create_directory(scratch_.Sub("Subscribed/inner").c_str(), 0700), B_NOT_A_DIRECTORY);
  EXPECT_EQ(create_directory(scratch_.Sub("Subscribed").c_str(), 0700), B_NOT_A_DIRECTORY);
  EXPECT_EQ(create_directory(nullptr, 0700), B_BAD_VALUE);
}

}  // namespace
