/*
 * Exercises BEntry on real files: what it reports about files, links and missing names, and what
 * renaming, moving and removing do to both the disk and the object. Each test gets its own scratch
 * directory with one file of known contents in it. Those contents work as a marker, since reading
 * a name back shows which file now stands there. Failure cases also check that output arguments
 * are left alone or emptied as the method concerned does it.
 */
#include "platform/storage/Entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/storage/Directory.h"
#include "platform/storage/Path.h"
#include "platform/storage/ScratchDirectory.h"
#include "platform/storage/StorageDefs.h"

namespace {

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    // The text is 19 characters and a newline, which is the 20 that GetSize has to report.
    ASSERT_TRUE(scratch_.Write("Killfile", "spammer@example.com\n"));
  }
  ScratchDirectory scratch_;
};

TEST_F(EntryTest, DescribesAFile) {
  BEntry entry(scratch_.Sub("Killfile").c_str());
  ASSERT_EQ(entry.InitCheck(), B_OK);
  EXPECT_TRUE(entry.Exists());
  EXPECT_TRUE(entry.IsFile());
  EXPECT_FALSE(entry.IsDirectory());
  EXPECT_FALSE(entry.IsSymLink());
  // The starting value is one no file can have, so a size that was never written cannot pass.
  off_t size = -1;
  ASSERT_EQ(entry.GetSize(&size), B_OK);
  EXPECT_EQ(size, 20);

  char name[B_FILE_NAME_LENGTH];
  ASSERT_EQ(entry.GetName(name), B_OK);
  EXPECT_STREQ(name, "Killfile");
  entry_ref ref;
  ASSERT_EQ(entry.GetRef(&ref), B_OK);
  EXPECT_EQ(ref.path, scratch_.Sub("Killfile"));
  BPath path;
  ASSERT_EQ(entry.GetPath(&path), B_OK);
  EXPECT_EQ(std::string(path.Path()), scratch_.Sub("Killfile"));
  BEntry parent;
  ASSERT_EQ(entry.GetParent(&parent), B_OK);
  EXPECT_TRUE(parent.IsDirectory());
}

// Links are described, renamed and removed as themselves, so that a link planted in the data
// directory never redirects an operation to its target.
TEST_F(EntryTest, SymbolicLinkIsTheLinkUnlessTraversed) {
  ASSERT_TRUE(scratch_.MakeLink("link", "Killfile"));
  BEntry link(scratch_.Sub("link").c_str());
  ASSERT_EQ(link.InitCheck(), B_OK);
  EXPECT_TRUE(link.IsSymLink());
  EXPECT_FALSE(link.IsFile());
  off_t size = -1;
  ASSERT_EQ(link.GetSize(&size), B_OK);
  // The size of a link is the length of the target text it stores, 8 for "Killfile", not the 20
  // bytes of the file.
  EXPECT_EQ(size, static_cast<off_t>(strlen("Killfile")));

  BEntry followed(scratch_.Sub("link").c_str(), true);
  ASSERT_EQ(followed.InitCheck(), B_OK);
  EXPECT_TRUE(followed.IsFile());
  EXPECT_FALSE(followed.IsSymLink());
  char name[B_FILE_NAME_LENGTH];
  ASSERT_EQ(followed.GetName(name), B_OK);
  // Following the link replaces the path itself, so the name is now the target's.
  EXPECT_STREQ(name, "Killfile");

  ASSERT_EQ(link.Remove(), B_OK);
  EXPECT_FALSE(scratch_.Exists("link"));
  // Removing the link has to leave the file it pointed to untouched.
  EXPECT_EQ(scratch_.Read("Killfile"), "spammer@example.com\n");

  ASSERT_TRUE(scratch_.MakeLink("dangling", "nowhere"));
  BEntry dangling(scratch_.Sub("dangling").c_str());
  EXPECT_TRUE(dangling.Exists());
  EXPECT_TRUE(dangling.IsSymLink());
  // The same dangling link is a valid entry when not followed, as just shown, and fails to set up
  // when it is.
  EXPECT_EQ(BEntry(scratch_.Sub("dangling").c_str(), true).InitCheck(), B_ENTRY_NOT_FOUND);
}

// One file travels through the whole test, from "Ftemp" to "Killfile", "Killfile.old",
// "kept/Killfile.old", "kept/qxKept-0" and back to "Killfile", and `temp` must follow it. Each
// step starts from the path the step before left in the object, so their order matters.
TEST_F(EntryTest, RenameRespectsClobber) {
  ASSERT_TRUE(scratch_.Write("Ftemp", "new kills\n"));
  BEntry temp(scratch_.Sub("Ftemp").c_str());

  // Without clobber an existing file is left alone.
  EXPECT_EQ(temp.Rename("Killfile"), B_FILE_EXISTS);
  EXPECT_EQ(scratch_.Read("Killfile"), "spammer@example.com\n");
  // The refusal has to leave the source in place as well as the target.
  EXPECT_EQ(scratch_.Read("Ftemp"), "new kills\n");

  ASSERT_EQ(temp.Rename("Killfile", true), B_OK);
  EXPECT_EQ(scratch_.Read("Killfile"), "new kills\n");
  EXPECT_FALSE(scratch_.Exists("Ftemp"));
  char name[B_FILE_NAME_LENGTH];
  ASSERT_EQ(temp.GetName(name), B_OK);
  EXPECT_STREQ(name, "Killfile");

  // A free name, relative to the entry's own directory; the object follows the file.
  ASSERT_EQ(temp.Rename("Killfile.old"), B_OK);
  EXPECT_EQ(scratch_.Read("Killfile.old"), "new kills\n");
  EXPECT_TRUE(temp.IsFile());

  ASSERT_TRUE(scratch_.MakeDir("kept"));
  BDirectory kept(scratch_.Sub("kept").c_str());
  // With no name given, the entry keeps its present one in the new directory.
  ASSERT_EQ(temp.MoveTo(&kept), B_OK);
  EXPECT_EQ(scratch_.Read("kept/Killfile.old"), "new kills\n");
  // Moving within the directory it is already in amounts to a rename.
  ASSERT_EQ(temp.MoveTo(&kept, "qxKept-0"), B_OK);
  EXPECT_EQ(scratch_.Read("kept/qxKept-0"), "new kills\n");
  // An absolute path ignores the entry's own directory. "Killfile" has been free since the file
  // became "Killfile.old", so no clobber is needed.
  EXPECT_EQ(temp.Rename(scratch_.Sub("Killfile").c_str()), B_OK);
  EXPECT_EQ(scratch_.Read("Killfile"), "new kills\n");
}

TEST_F(EntryTest, RemovesFilesAndEmptyDirectories) {
  ASSERT_TRUE(scratch_.MakeDir("sent"));
  ASSERT_TRUE(scratch_.Write("sent/qxSent-0", "article"));
  BEntry sent(scratch_.Sub("sent").c_str());
  // The failed removal leaves the object set, so the same one can try again once the directory is
  // empty.
  EXPECT_EQ(sent.Remove(), B_DIRECTORY_NOT_EMPTY);
  ASSERT_EQ(BEntry(scratch_.Sub("sent/qxSent-0").c_str()).Remove(), B_OK);
  ASSERT_EQ(sent.Remove(), B_OK);
  EXPECT_FALSE(scratch_.Exists("sent"));
  EXPECT_FALSE(sent.Exists());
  // Remove does not unset the object, so a second call looks for the name and finds nothing,
  // rather than giving B_NO_INIT.
  EXPECT_EQ(sent.Remove(), B_ENTRY_NOT_FOUND);
}

TEST_F(EntryTest, MissingEntriesGiveResults) {
  // A missing name in an existing directory is a valid entry that does not exist.
  BEntry missing(scratch_.Sub("Filterfile").c_str());
  ASSERT_EQ(missing.InitCheck(), B_OK);
  EXPECT_FALSE(missing.Exists());
  EXPECT_FALSE(missing.IsFile());
  // An arbitrary value that must survive the failed call below.
  off_t size = 7;
  EXPECT_EQ(missing.GetSize(&size), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(missing.Remove(), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(missing.Rename("Other"), B_ENTRY_NOT_FOUND);

  // Without the directory there is no entry at all.
  BEntry nowhere(scratch_.Sub("orvik/Subscribed").c_str());
  EXPECT_EQ(nowhere.InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_FALSE(nowhere.Exists());
  // Calls on an entry that failed to set up give B_NO_INIT, not the reason InitCheck holds.
  EXPECT_EQ(nowhere.GetSize(&size), B_NO_INIT);
  EXPECT_EQ(nowhere.Remove(), B_NO_INIT);
  EXPECT_EQ(nowhere.Rename("x", true), B_NO_INIT);
  // Filled beforehand to show that GetName empties the buffer even when it fails.
  char name[B_FILE_NAME_LENGTH] = "stale";
  EXPECT_EQ(nowhere.GetName(name), B_NO_INIT);
  EXPECT_STREQ(name, "");
  // "Killfile" exists but is a file, so it cannot hold an entry.
  EXPECT_EQ(BEntry(scratch_.Sub("Killfile/inside").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
  EXPECT_EQ(BEntry(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);
  EXPECT_FALSE(BEntry().Exists());
}

}  // namespace
